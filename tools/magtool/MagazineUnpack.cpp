/*
 * Walks the split lines once and turns them into manifest entries in file order. A marker line
 * starts a search for the next kEndMarker line; if a source can hold what lies between, the
 * stretch becomes one section entry and one source, and otherwise each of its lines becomes a text
 * entry. The bytes from the Ctrl-Z on follow as tail entries, and the finished list is formatted
 * last.
 */
#include "tools/magtool/MagazineUnpack.h"

#include <algorithm>
#include <optional>
#include <set>

#include "shell/MagazineFiles.h"
#include "tools/magtool/MagazineLines.h"
#include "tools/magtool/Manifest.h"
#include "tools/magtool/SourceText.h"

namespace kelmar {
namespace {

constexpr std::size_t kTailChunk = 64;

// A line that can open a section: "=", a name of printable ASCII, "=".
bool IsMarker(const std::string& text) {
  if (text.size() < 3 || text.front() != '=' || text.back() != '=' || text == kEndMarker) return false;
  // Bytes from 80h up fail here whether char is signed (they are negative) or unsigned (they are
  // above 7Fh).
  return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// A file name for a section's source, from its marker, unique in this magazine.
std::string SourcePathFor(const std::string& marker, std::set<std::string>& used) {
  std::string base;
  for (char c : marker.substr(1, marker.size() - 2)) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    base += keep ? c : '_';
  }
  std::string name = base;
  // Different markers can fold to one base: "=A.B=" and then "=a_b=" give a_b.txt and a_b-2.txt.
  // The insert also claims the name, so the loop stops at the first free one.
  for (int n = 2; !used.insert(name).second; ++n) name = base + "-" + std::to_string(n);
  return "sections/" + name + ".txt";
}

// Why the section from line `first` to its "=End=" at `end` cannot be held by
// a source and a section entry; nothing when it can.
std::optional<std::string> WhyNotASource(const std::vector<MagazineLine>& lines, std::size_t first,
                                         std::optional<std::size_t> end) {
  if (!end) return "no line \"=End=\" follows it";
  for (std::size_t i = first; i < *end; ++i) {
    if (lines[i].end != LineEnd::CrLf) {
      return "its line " + std::to_string(i - first + 1) + " ends in a lone CR";
    }
    if (i > first && lines[i].text.find('\0') != std::string::npos) {
      return "its body holds byte 00h, which a source cannot tell from a space";
    }
  }
  return std::nullopt;
}

ManifestEntry TextEntry(const MagazineLine& line) {
  ManifestEntry entry;
  entry.kind = ManifestEntry::Kind::Text;
  entry.bytes = line.text;
  entry.end = line.end;
  return entry;
}

}  // namespace

UnpackedMagazine UnpackMagazine(std::string_view magazine) {
  MagazineLines split = SplitMagazine(magazine);
  const std::vector<MagazineLine>& lines = split.lines;
  UnpackedMagazine out;
  std::vector<ManifestEntry> entries;
  std::set<std::string> used;

  for (std::size_t i = 0; i < lines.size();) {
    if (!IsMarker(lines[i].text)) {
      entries.push_back(TextEntry(lines[i++]));
      continue;
    }
    std::optional<std::size_t> end;
    for (std::size_t j = i + 1; j < lines.size() && !end; ++j) {
      if (lines[j].text == kEndMarker) end = j;
    }
    if (auto why = WhyNotASource(lines, i, end)) {
      // Without an end line after i no later marker can have one either, so the whole rest goes
      // out as text.
      std::size_t last = end ? *end : lines.size() - 1;
      for (std::size_t j = i; j <= last; ++j) {
        entries.push_back(TextEntry(lines[j]));
        if (j == i) entries.back().note = lines[i].text + " stays here line by line: " + *why;
      }
      i = last + 1;
      continue;
    }
    ManifestEntry entry;
    entry.kind = ManifestEntry::Kind::Section;
    entry.bytes = lines[i].text;
    entry.path = SourcePathFor(lines[i].text, used);
    // Only the end line's own end is kept, since WhyNotASource has turned away sections with
    // another end than CR LF before it.
    entry.end = lines[*end].end;
    SourceFile source{entry.path, {}};
    for (std::size_t j = i + 1; j < *end; ++j) source.text += EncodeSourceLine(lines[j].text) + "\n";
    out.sources.push_back(std::move(source));
    entries.push_back(std::move(entry));
    i = *end + 1;
  }

  std::string_view tail = split.tail;
  while (!tail.empty()) {
    std::size_t lf = tail.find('\n');
    // A piece stops after an LF or at kTailChunk bytes, whichever comes first: 100 bytes without
    // an LF give 64 and 36. The npos test matters, as npos + 1 wraps to 0 and a zero length would
    // never shorten the tail.
    std::size_t length = std::min(lf == std::string_view::npos ? tail.size() : lf + 1, kTailChunk);
    ManifestEntry entry;
    entry.kind = ManifestEntry::Kind::Tail;
    entry.bytes = std::string(tail.substr(0, length));
    entries.push_back(std::move(entry));
    tail.remove_prefix(length);
  }

  out.manifest = FormatManifest(entries);
  return out;
}

}  // namespace kelmar
