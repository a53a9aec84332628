/*
 * Builds a magazine's bytes by going through the manifest's entries in order: text and tail
 * entries are copied as they stand, and a section entry is expanded into its marker, its source's
 * decoded lines and "=End=". Each source is read and checked before any byte of its section is
 * added. A fault leaves as an exception, so the caller gets the whole file or none, though
 * `origins` may already hold earlier lines.
 */
#include "magtool/MagazinePack.h"

#include <stdexcept>
#include <vector>

#include "shell/MagazineFiles.h"
#include "files/MagazineText.h"
#include "magtool/Manifest.h"
#include "magtool/SourceError.h"
#include "magtool/SourceText.h"

namespace kelmar {
namespace {

// Checks that a section's source lines come out as body lines in the magazine.
void CheckBody(const std::vector<std::string>& lines, const std::string& name) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    int lineNumber = static_cast<int>(i) + 1;
    if (line == kEndMarker) {
      throw SourceError(name, lineNumber, 1, "a line \"=End=\" would end the section here");
    }
    // Each byte came from one character, so a byte's index is its column.
    if (auto at = line.find('\r'); at != std::string::npos) {
      throw SourceError(name, lineNumber, static_cast<int>(at) + 1,
                        "'\u266A' stands for byte 0Dh, which ends a line in the magazine");
    }
    // Tested after 0Dh, so a line that holds both bytes is blamed for the 0Dh even where 1Ah comes
    // first.
    if (auto at = line.find('\x1A'); at != std::string::npos) {
      throw SourceError(name, lineNumber, static_cast<int>(at) + 1,
                        "'\u2192' stands for byte 1Ah (Ctrl-Z), which ends the magazine's text");
    }
  }
}

}  // namespace

std::string PackMagazine(std::string_view manifest, const std::string& manifestName,
                         const SourceReader& readSource, std::vector<LineOrigin>* origins) {
  std::string out;
  auto from = [&](const std::string& file, int line) {
    if (origins) origins->push_back({file, line});
  };
  for (const ManifestEntry& entry : ParseManifest(manifest, manifestName)) {
    switch (entry.kind) {
      case ManifestEntry::Kind::kSection: {
        SourceFile source;
        try {
          source = readSource(entry.path);
        } catch (const std::runtime_error& error) {
          throw SourceError(manifestName, entry.line, 1,
                            "cannot read " + entry.path + ": " + error.what());
        }
        std::vector<std::string> body = DecodeSourceLines(source.text, source.name);
        CheckBody(body, source.name);
        out += entry.bytes;
        out += LineEndBytes(LineEnd::kCrLf);
        from(manifestName, entry.line);
        for (std::size_t i = 0; i < body.size(); ++i) {
          out += body[i];
          out += LineEndBytes(LineEnd::kCrLf);
          from(source.name, static_cast<int>(i) + 1);
        }
        from(manifestName, entry.line);
        out += kEndMarker;
        out += LineEndBytes(entry.end);
        break;
      }
      case ManifestEntry::Kind::kText:
        from(manifestName, entry.line);
        out += entry.bytes;
        out += LineEndBytes(entry.end);
        break;
      case ManifestEntry::Kind::kTail:
        // A tail starts at the Ctrl-Z, past the last line, so it gets neither a line end nor an
        // origin.
        out += entry.bytes;
        break;
    }
  }
  return out;
}

}  // namespace kelmar
