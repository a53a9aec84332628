#include "magtool/MagazineUnpack.h"

#include <algorithm>
#include <optional>
#include <set>

#include "shell/MagazineFiles.h"
#include "files/MagazineText.h"
#include "magtool/Manifest.h"
#include "magtool/SourceText.h"

namespace kelmar {

namespace {

constexpr std::size_t kTailChunk = 64;

// A marker that names a source of its own: one of printable ASCII.
bool IsMarker(std::string_view text) {
  return IsSectionMarker(text) && std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// A file name for a section's source, from its marker, unique in this magazine.
std::string SourcePathFor(std::string_view marker, std::set<std::string>& used) {
  std::string base;
  for (char c : marker.substr(1, marker.size() - 2)) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    base += keep ? c : '_';
  }
  std::string name = base;
  for (int n = 2; !used.insert(name).second; ++n) name = base + "-" + std::to_string(n);
  return "sections/" + name + ".txt";
}

// A section that a source can hold: its body's lines, as a text to take them
// from, and how its "=End=" ends.
struct SourceSection {
  std::string_view body;
  LineEnd end;
};

// The section that opens with the marker line just taken, when a source and
// a section entry can hold it. `rest` is the text after the marker line.
// Nothing when it cannot: no line "=End=" follows, or a line before it ends
// in a lone CR (the marker's own included), or its body holds byte 00h, which
// a source cannot tell from a space; `why` then says which.
std::optional<SourceSection> SectionAt(const TextLine& marker, std::string_view rest,
                                       std::string& why) {
  why.clear();
  if (marker.end != LineEnd::kCrLf) why = "its line 1 ends in a lone CR";
  std::string_view text = rest;
  for (int number = 2; !text.empty(); ++number) {
    const std::size_t at = rest.size() - text.size();
    TextLine line = TakeLine(text);
    if (line.text == kEndMarker) {
      if (!why.empty()) return std::nullopt;
      return SourceSection{rest.substr(0, at), line.end};
    }
    if (!why.empty()) continue;
    if (line.end != LineEnd::kCrLf) {
      why = "its line " + std::to_string(number) + " ends in a lone CR";
    } else if (line.text.find('\0') != std::string_view::npos) {
      why = "its body holds byte 00h, which a source cannot tell from a space";
    }
  }
  why = "no line \"=End=\" follows it";
  return std::nullopt;
}

ManifestEntry TextEntry(const TextLine& line) {
  ManifestEntry entry;
  entry.kind = ManifestEntry::Kind::kText;
  entry.bytes = std::string(line.text);
  entry.end = line.end;
  return entry;
}

// Goes through the magazine entry by entry; `emit` gets each entry, and for a
// section the text of its body's lines.
template <class Emit>
void ForEachEntry(std::string_view magazine, Emit&& emit) {
  std::set<std::string> used;
  std::string why;
  std::string_view text = MagazineText(magazine);
  while (!text.empty()) {
    TextLine line = TakeLine(text);
    if (!IsMarker(line.text)) {
      emit(TextEntry(line), std::string_view());
      continue;
    }
    if (auto section = SectionAt(line, text, why)) {
      ManifestEntry entry;
      entry.kind = ManifestEntry::Kind::kSection;
      entry.bytes = std::string(line.text);
      entry.path = SourcePathFor(line.text, used);
      entry.end = section->end;
      emit(entry, section->body);
      text.remove_prefix(section->body.size());
      TakeLine(text);  // its "=End="
      continue;
    }
    // The marker and every line up to its "=End=" (or the end) stay text.
    ManifestEntry first = TextEntry(line);
    first.note = std::string(line.text) + " stays here line by line: " + why;
    emit(first, std::string_view());
    while (!text.empty()) {
      TextLine next = TakeLine(text);
      emit(TextEntry(next), std::string_view());
      if (next.text == kEndMarker) break;
    }
  }
  std::string_view tail = MagazineTail(magazine);
  while (!tail.empty()) {
    std::size_t lf = tail.find('\n');
    std::size_t length = std::min(lf == std::string_view::npos ? tail.size() : lf + 1, kTailChunk);
    ManifestEntry entry;
    entry.kind = ManifestEntry::Kind::kTail;
    entry.bytes = std::string(tail.substr(0, length));
    emit(entry, std::string_view());
    tail.remove_prefix(length);
  }
}

// Collects an unpacking in memory.
class HeldOutput : public UnpackOutput {
 public:
  void Manifest(std::string_view text) override { held_.manifest += text; }
  void BeginSource(const std::string& name) override { held_.sources.push_back({name, {}}); }
  void Source(std::string_view text) override { held_.sources.back().text += text; }
  UnpackedMagazine Take() { return std::move(held_); }

 private:
  UnpackedMagazine held_;
};

}  // namespace

void UnpackMagazine(std::string_view magazine, UnpackOutput& out) {
  // A first pass finds the widest marker, so that the source paths line up.
  std::size_t marker_width = 0;
  ForEachEntry(magazine, [&](const ManifestEntry& entry, std::string_view) {
    if (entry.kind == ManifestEntry::Kind::kSection) marker_width = std::max(marker_width, entry.bytes.size());
  });
  out.Manifest(ManifestHeader());
  ForEachEntry(magazine, [&](const ManifestEntry& entry, std::string_view body) {
    out.Manifest(FormatManifestEntry(entry, marker_width));
    if (entry.kind != ManifestEntry::Kind::kSection) return;
    out.BeginSource(entry.path);
    while (!body.empty()) out.Source(EncodeSourceLine(TakeLine(body).text) + "\n");
  });
}

UnpackedMagazine UnpackMagazine(std::string_view magazine) {
  HeldOutput held;
  UnpackMagazine(magazine, held);
  return held.Take();
}

}  // namespace kelmar
