#pragma once
// The manifest: a magazine file described entry by entry, in file order.
//
//   # a comment                  skipped, like blank lines
//   =Marker= FILE [END]          a section: the marker line, every line of the
//                                section source FILE (a path relative to the
//                                manifest), then the line "=End="
//   text "LINE" [END]            a line outside the sections
//   tail "BYTES"                 bytes as they are, without a line end: the
//                                Ctrl-Z that ends the text and what follows it
//
// Every line ends in CR LF; END, where given, is "cr" (a lone CR) or "none"
// (no line end) and applies to the entry's last line, for a section its
// "=End=". Quoted strings hold code page 437 characters in source form, with
// the escapes \" \\ and \xHH (any byte). Markers and quoted strings are
// written in UTF-8 like the section sources; the manifest's lines end in LF.
#include <string>
#include <string_view>
#include <vector>

#include "files/MagazineText.h"

namespace kelmar {

struct ManifestEntry {
  enum class Kind { kSection, kText, kTail };
  Kind kind = Kind::kText;
  std::string bytes;            // Section: its marker; Text: the line; Tail: the bytes
  std::string path;             // Section: its source, relative to the manifest
  LineEnd end = LineEnd::kCrLf;  // Section: how its "=End=" ends; Text: how the line ends
  int line = 0;                 // where the entry stands in the manifest, for messages
  std::string note;             // written as a comment above the entry
};

// Reads a manifest. Throws SourceError at the file, line and column of the
// first thing it cannot take.
std::vector<ManifestEntry> ParseManifest(std::string_view text, const std::string& fileName);

// Whether a file reads as a manifest rather than as a magazine file, by its
// first line that is neither blank nor a comment: a manifest when that line
// ends in LF alone (a magazine's lines end in CR LF, a lone LF being a byte
// of the line) or is a manifest entry by itself. Whatever follows does not
// count, so that a manifest with a fault further on is still read, and its
// fault reported, as a manifest's.
bool ReadsAsManifest(std::string_view text);

// Whether a file reads as a manifest rather than as a section source, whose
// lines end in LF too: a manifest when its first line that is neither blank
// nor a comment is a manifest entry by itself.
bool OpensAsManifest(std::string_view text);

// The comment that opens a written manifest, explaining its form.
std::string_view ManifestHeader();

// One entry in the form that ParseManifest reads back, its note above it, with
// its LF. A section's source path starts after the marker, padded to
// markerWidth, so that the paths of a manifest line up.
std::string FormatManifestEntry(const ManifestEntry& entry, std::size_t markerWidth);

}  // namespace kelmar
