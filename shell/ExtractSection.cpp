#include "shell/ExtractSection.h"

#include <string>

#include "process/ScratchFile.h"

namespace kelmar {

SectionFiles::SectionFiles(std::string magazine_name, std::string section_name)
    : magazine_(std::move(magazine_name)), section_(std::move(section_name)) {}

std::optional<std::vector<Line>> SectionFiles::ReadSection(const Line& marker, std::size_t most) {
  magazine_.OpenRead();
  std::optional<std::vector<Line>> lines;
  if (magazine_.SkipToLine(marker)) {
    lines.emplace();
    Line line;
    while (lines->size() < most && !magazine_.AtEnd()) {
      magazine_.ReadLine(line);
      if (line == kEndMarker) break;
      lines->push_back(line);
    }
  }
  magazine_.CloseFile();
  return lines;
}

Line MissingSectionNote(const Line& marker) {
  std::string note = "@X0CThe section @X0E";
  note += marker.View();
  note += "@X0C is missing from ";
  note += kMagazineFileName;
  note += '.';
  return Line(note);
}

void ExtractSection(SectionFiles& files, const Line& marker) {
  TextFile& magazine = files.magazine_;
  TextFile& section = files.section_;
  Line& current_line = files.current_line_;
  magazine.OpenRead();
  // Created or emptied, and left open for writing at its start. The open
  // for reading and the reopen for appending in between change nothing;
  // they are kept because the reader has always opened the file this way,
  // and each is one more place where a fault in the way is found.
  section.OpenWrite();
  if (!files.made_) {
    // Whatever held the name at the start is the reader's own from now on;
    // a file put in its place later is not.
    files.made_ = section.OpenIdentity();
    if (files.made_) {
      section.Hold(*files.made_);
      NoteScratchFile(section.Name().c_str(), files.made_->device, files.made_->inode);
    }
  }
  section.OpenRead();
  section.OpenAppend();

  if (magazine.SkipToLine(marker)) {
    current_line = marker;
    while (!magazine.AtEnd()) {
      magazine.ReadLine(current_line);
      if (current_line == kEndMarker) break;
      section.WriteLine(current_line);
    }
  } else {
    section.WriteLine(MissingSectionNote(marker));
  }

  magazine.FlushFile();
  section.FlushFile();
  section.CloseFile();
  magazine.CloseFile();
}

}  // namespace kelmar
