#pragma once
// Copies one section of the magazine into the section file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/FileName.h"
#include "files/Line.h"
#include "files/TextFile.h"
#include "shell/MagazineFiles.h"

namespace kelmar {

// The extraction's files and the line last read, kept for the whole run.
class SectionFiles {
 public:
  explicit SectionFiles(std::string magazine_name = kMagazineFileName,
                        std::string section_name = kSectionFileName);

  // The section file as the pager and the painter open it: once the first
  // extraction has made it, only while its name still holds that file.
  FileName SectionName() const { return {section_.Name(), made_}; }
  const std::string& MagazineName() const { return magazine_.Name(); }
  // Whether any section looked for so far was there.
  bool FoundAnySection() const { return found_any_; }

  // The lines of the section that the marker opens, up to "=End=" or at
  // most `most` of them, read from the magazine without writing anything;
  // nothing when the magazine holds no such section.
  std::optional<std::vector<Line>> ReadSection(const Line& marker, std::size_t most);

 private:
  friend void ExtractSection(SectionFiles& files, const Line& marker);

  TextFile magazine_;
  TextFile section_;
  Line current_line_;
  std::optional<FileIdentity> made_;
  bool found_any_ = false;
};

// Reads the magazine from its first line to the line that equals the
// marker, then copies every following line up to the first line that is
// exactly "=End=" into the section file, which is emptied first. On return
// both files are closed. A section without "=End=" ends at the end of the
// text. A marker the magazine does not hold gives a section file of one line
// that says so, in the magazine's own colour codes, so the reader can show
// it and go on.
void ExtractSection(SectionFiles& files, const Line& marker);

// The line written for a marker that the magazine does not hold: it names
// the magazine by its file's name (the rest of the path would not fit a
// row), and suggests the marker with its "=" signs where it lacks them.
Line MissingSectionNote(const Line& marker, std::string_view magazine_name);

}  // namespace kelmar
