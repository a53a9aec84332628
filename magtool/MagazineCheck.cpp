/*
 * Checks a whole magazine against what the reader will do with it and returns the findings in the
 * order of its lines. CheckManifest packs the sources first and then goes the same way as
 * CheckMagazine, with a list of origins that leads each packed line back to its source. Checker
 * lays out the sections, works out which markers the reader asks for, then checks those markers
 * and the body of each section. Until the end it speaks only of line indexes from 0; Place turns
 * them into a file and a line number.
 */
#include "magtool/MagazineCheck.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <variant>

#include "files/Line.h"
#include "shell/ArticleMenu.h"
#include "shell/MagazineContents.h"
#include "shell/MagazineFiles.h"
#include "files/MagazineText.h"
#include "magtool/ArticlePadding.h"
#include "magtool/PagerGhosts.h"
#include "magtool/PlaceList.h"
#include "process/QuotedBytes.h"
#include "magtool/SourceError.h"

namespace kelmar {

namespace {

constexpr std::size_t kArtRows = 24;

// "=end=", "=End= " and the like: body text that its author meant as the end.
bool LooksLikeEnd(std::string_view text) {
  // Compares without spaces and without regard to case, so "= END =" is caught too. The exact
  // marker is excluded, since that one does end the section.
  std::string trimmed;
  for (char c : text) {
    if (c != ' ') trimmed += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return trimmed == "=end=" && text != kEndMarker;
}

// One section as laid out in the text. Its body runs from first + 1 up to but not including end;
// without an end it runs to the last line.
struct Section {
  std::string marker;
  std::size_t first;                 // index of the marker line
  std::optional<std::size_t> end;    // index of its "=End="
};

// Holds the state of one check: the lines, the sections, where the contents name each marker, and
// the faults so far. Run is meant to be called once, since the helpers only ever add to that
// state.
class Checker {
 public:
  Checker(std::string_view bytes, const std::string& name, const std::vector<LineOrigin>* origins)
      : name_(name), origins_(origins) {
    lines_ = MagazineLines(bytes);
    // Origins are matched to lines by index alone. If the counts differ no pairing can be relied
    // on, so the findings fall back to places in the packed magazine.
    if (origins_ && origins_->size() != lines_.size()) origins_ = nullptr;
    // Text shorter than the bytes means that a Ctrl-Z ended it early. CheckAsked uses this to
    // explain an "=End=" that seems to be there but lies beyond that byte.
    ctrl_z_ = MagazineText(bytes).size() < bytes.size();
    text_end_ = MagazineText(bytes).size();
  }

  std::vector<Finding> Run() {
    FindSections();
    // Must come before the CheckAsked calls, because it also fills named_at_, from which they take
    // the place of a missing article.
    const std::vector<std::string> asked = AskedMarkers();
    const std::set<std::string> asked_set(asked.begin(), asked.end());
    for (const std::string& marker : asked) CheckAsked(marker);
    for (const Section& section : sections_) {
      if (!asked_set.count(section.marker)) {
        Add(section.first, 1, Severity::kWarning,
            "nobody asks for the section " + EscapeBytes(section.marker) + ": the reader never shows it");
      }
      CheckBody(section);
    }
    // Sorted while faults still carry indexes into the magazine. Once placed they hold source
    // files and lines, which no longer tell the magazine's order. Faults at one place keep the
    // order in which they were found.
    std::stable_sort(found_.begin(), found_.end(), [](const Found& a, const Found& b) {
      return a.index != b.index ? a.index < b.index : a.column < b.column;
    });
    std::vector<Finding> findings;
    for (const Found& found : found_) findings.push_back(Place(found));
    return findings;
  }

 private:
  // The sections as an author laid them out: from a marker line to the
  // next "=End=", read from the top.
  void FindSections() {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (!IsSectionMarker(lines_[i])) continue;
      Section section{std::string(lines_[i]), i, std::nullopt};
      for (std::size_t j = i + 1; j < lines_.size(); ++j) {
        if (lines_[j] == kEndMarker) {
          section.end = j;
          break;
        }
      }
      sections_.push_back(section);
      // With no "=End=" left, all further lines belong to this section and there is nothing more
      // to lay out.
      if (!section.end) break;
      // Goes on after the "=End=", so a marker line inside a body does not open a section of its
      // own.
      i = *section.end;
    }
  }

  // The lines of the section that the reader extracts for the marker.
  std::optional<std::pair<std::size_t, std::size_t>> BodyOf(std::string_view marker) const {
    const std::optional<kelmar::SectionPlace> place = FindSection(lines_, marker);
    if (!place) return std::nullopt;
    return std::make_pair(place->first, place->end);
  }

  std::vector<std::string> AskedMarkers() {
    // The three screens are asked for whatever the contents say; the menu's sections follow them.
    std::vector<std::string> asked{kCoverMarker, kBackgroundMarker, kGoodbyeMarker};
    MenuTable table = BuiltInMenuTable();
    if (auto body = BodyOf(kContentsMarker)) {
      asked.emplace_back(kContentsMarker);
      std::vector<Line> contents;
      // Takes up to one line more than the menu has entries, so that ParseContents can object to a
      // surplus one.
      for (std::size_t i = body->first; i < body->second && contents.size() <= kMenuEntries; ++i) {
        contents.emplace_back(lines_[i]);
      }
      // Done before the parsing, so that titles are checked even when the contents turn out
      // malformed.
      CheckTitles(body->first, contents);
      auto parsed = ParseContents(contents);
      if (const auto* own = std::get_if<MenuTable>(&parsed)) {
        table = *own;
        // Where each marker is named first, for a missing one's finding.
        for (std::size_t k = 0; k < table.size(); ++k) {
          const std::size_t bar = contents[k].View().find('|');
          // Points at the byte after the bar: in "News|=News=" the bar has index 4 and the marker
          // starts at column 6. try_emplace keeps the first place when two entries name the same
          // marker.
          named_at_.try_emplace(table[k].marker, body->first + k, static_cast<int>(bar) + 2);
        }
      } else {
        const auto& problem = std::get<ContentsProblem>(parsed);
        Add(body->first + static_cast<std::size_t>(problem.line) - 1, problem.column, Severity::kError,
            problem.message + "; the reader shows its built-in contents instead");
      }
    }
    for (const MenuEntry& entry : table) {
      // Two entries may lead to one section; it is asked for once, so its faults are not reported
      // twice.
      if (!entry.marker.empty() && std::find(asked.begin(), asked.end(), entry.marker) == asked.end()) {
        asked.push_back(entry.marker);
      }
    }
    return asked;
  }

  // A title is written as it stands, so its bytes act as a line's would.
  void CheckTitles(std::size_t first, const std::vector<Line>& contents) {
    for (std::size_t k = 0; k < contents.size() && k < kMenuEntries; ++k) {
      const std::string_view text = contents[k].View();
      // On a line without a bar find gives npos, and substr then takes the whole line as the
      // title.
      for (const LineFault& fault : FindActingBytes(text.substr(0, text.find('|')))) {
        Add(first + k, fault.column, fault.severity, fault.message);
      }
    }
  }

  void CheckAsked(const std::string& marker) {
    const std::string shown = EscapeBytes(marker);
    const bool screen = marker == kCoverMarker || marker == kBackgroundMarker || marker == kGoodbyeMarker;
    std::vector<std::size_t> at;
    // Looks at all lines, not at sections_, so that a marker standing inside another section's
    // body is found as well.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i] == marker) at.push_back(i);
    }
    if (at.empty()) {
      if (marker == kContentsMarker) return;
      const std::size_t last = lines_.empty() ? 0 : lines_.size() - 1;
      if (screen) {
        Add(last, 1, Severity::kError, "the reader asks for " + shown + ", which the magazine lacks");
        return;
      }
      // An article: at the contents line that names it, or, named by the
      // reader's built-in contents, at the end, where nothing else is.
      const auto named = named_at_.find(marker);
      const bool own = named != named_at_.end();
      Add(own ? named->second.first : last, own ? named->second.second : 1, Severity::kWarning,
          std::string(own ? "the contents ask for " : "the reader's built-in contents ask for ") + shown +
              ", which the magazine lacks: it shows a one-line note instead");
      return;
    }
    for (std::size_t k = 1; k < at.size(); ++k) {
      Add(at[k], 1, Severity::kError,
          shown + " again: the reader only ever reaches the first, on line " + std::to_string(Number(at[0])) +
              " of " + name_);
    }
    auto body = BodyOf(marker);
    // A body that reaches the end of the lines was closed by no "=End=".
    if (body->second == lines_.size()) {
      Add(at[0], 1, Severity::kError,
          "no \"=End=\" follows " + shown +
              (ctrl_z_ ? ": the text ends at the Ctrl-Z at byte " + std::to_string(text_end_)
                       : ": the section runs to the end of the file"));
    }
    const bool art = screen;
    if (art && body->second - body->first > kArtRows) {
      // Placed at the first line too many: with 26 lines the finding stands at the 25th, index 24
      // of the body.
      Add(body->first + kArtRows, 1, Severity::kError,
          shown + " has " + std::to_string(body->second - body->first) +
              " lines; a screen has 24 rows before the screen scrolls");
    }
  }

  void CheckBody(const Section& section) {
    // The contents are menu entries, not text to page through; CheckTitles has seen to their
    // titles.
    if (section.marker == kContentsMarker) return;
    const LineUse use = section.marker == kBackgroundMarker ? LineUse::kPainted : LineUse::kPaged;
    const std::size_t end = section.end.value_or(lines_.size());
    for (std::size_t i = section.first + 1; i < end; ++i) {
      if (LooksLikeEnd(lines_[i])) {
        Add(i, 1, Severity::kWarning, "this is not \"=End=\" to the reader: the section goes on");
      }
      for (const LineFault& fault : FindLineFaults(lines_[i], use)) {
        Add(i, fault.column, fault.severity, fault.message);
      }
    }
    if (IsArticle(section.marker)) CheckGhosts(section.first + 1, end);
  }

  // The lines of an article that can leave old text behind in the pager,
  // in one finding at the first of them.
  void CheckGhosts(std::size_t first, std::size_t end) {
    std::vector<std::string_view> body;
    // Only what the reader keeps of a line matters to the pager, so each line is cut before the
    // search.
    for (std::size_t i = first; i < end; ++i) body.push_back(KeptOfLine(lines_[i]));
    const std::vector<GhostLine> ghosts = FindGhostLines(body);
    if (ghosts.empty()) return;
    PlaceList numbers;
    for (const GhostLine& ghost : ghosts) numbers.Add(std::to_string(ghost.index + 1));
    const std::size_t at = first + ghosts.front().index;
    Add(at, ghosts.front().column, Severity::kWarning,
        "the pager can leave old text standing after " + numbers.Text("line", "lines") +
            ", which end before lines that stand on their rows when the page moves; " + PadHint(at));
  }

  // What pads the lines of an article: for a manifest's source, the pad
  // command on it; for a packed magazine, on its sources.
  std::string PadHint(std::size_t index) const {
    // Names the source of the line given, here the first ghost line, as the file to pad.
    if (origins_ && index < origins_->size()) {
      return "\"kelmar-mag pad " + EscapeBytes((*origins_)[index].file) + "\" pads them to column 79";
    }
    return "\"kelmar-mag pad\" pads them to column 79 in the sources (\"kelmar-mag unpack " + EscapeBytes(name_) +
           " DIR\", then pad and pack DIR/sections.list)";
  }

  int Number(std::size_t index) const { return static_cast<int>(index) + 1; }

  // The section that holds a line, and the line's number in it, for places
  // in a packed magazine.
  std::string SectionPlace(std::size_t index) const {
    for (const Section& section : sections_) {
      if (index > section.first && index < section.end.value_or(lines_.size())) {
        return EscapeBytes(section.marker) + " line " + std::to_string(index - section.first) + ": ";
      }
    }
    return "";
  }

  // A fault at a line of the magazine, placed once all are found.
  struct Found {
    std::size_t index;
    int column;
    Severity severity;
    std::string message;
  };

  void Add(std::size_t index, int column, Severity severity, const std::string& message) {
    found_.push_back({index, column, severity, message});
  }

  Finding Place(const Found& found) const {
    // With origins the finding names the source file and its line. Without them it names the
    // magazine and its line, and the message gains the section so that the author can find the
    // text in the sources.
    if (origins_ && found.index < origins_->size()) {
      const LineOrigin& origin = (*origins_)[found.index];
      return {origin.file, origin.line, found.column, found.severity, found.message};
    }
    return {name_, Number(found.index), found.column, found.severity, SectionPlace(found.index) + found.message};
  }

  std::string name_;
  // Not owned, and null when there are no usable origins; the list must outlive the Checker.
  const std::vector<LineOrigin>* origins_;
  // Views into text held elsewhere, so the caller's bytes must stay in place while the check runs.
  std::vector<std::string_view> lines_;
  std::vector<Section> sections_;
  std::map<std::string, std::pair<std::size_t, int>> named_at_;  // marker -> its contents line and column
  std::vector<Found> found_;
  bool ctrl_z_ = false;
  std::size_t text_end_ = 0;
};

}  // namespace

std::string FormatFinding(const Finding& finding) {
  return finding.file + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column) + ": " +
         (finding.severity == Severity::kError ? "error: " : "warning: ") + finding.message;
}

std::vector<Finding> CheckMagazine(std::string_view bytes, const std::string& name,
                                   const std::vector<LineOrigin>* origins) {
  return Checker(bytes, name, origins).Run();
}

std::vector<Finding> CheckManifest(std::string_view manifest, const std::string& manifestName,
                                   const SourceReader& readSource) {
  std::vector<LineOrigin> origins;
  std::string packed;
  try {
    packed = PackMagazine(manifest, manifestName, readSource, &origins);
  } catch (const SourceError& error) {
    // Sources that cannot be packed leave no magazine to check, so the packing error is the only
    // finding.
    return {{error.File(), error.Line(), error.Column(), Severity::kError, error.Message()}};
  }
  // origins was filled by the packing, one entry for each line, and lives until the check is done.
  return CheckMagazine(packed, manifestName, &origins);
}

bool HasErrors(const std::vector<Finding>& findings) {
  // Warnings alone do not count, and neither does an empty list.
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.severity == Severity::kError; });
}

}  // namespace kelmar
