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
    found_any_ = true;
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

Line MissingSectionNote(const Line& marker, std::string_view magazine_name) {
  const std::string_view name = marker.View();
  std::string note = "@X0CThe section @X0E";
  note += name;
  note += "@X0C is missing from ";
  note += magazine_name.substr(magazine_name.rfind('/') + 1);
  if (name.size() >= 2 && name.starts_with('=') && name.ends_with('=')) return Line(note + '.');
  std::string_view bare = name;
  if (bare.starts_with('=')) bare.remove_prefix(1);
  if (bare.ends_with('=')) bare.remove_suffix(1);
  note += ": did you mean @X0E=";
  note += bare;
  note += "=@X0C?";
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
    files.found_any_ = true;
    current_line = marker;
    while (!magazine.AtEnd()) {
      magazine.ReadLine(current_line);
      if (current_line == kEndMarker) break;
      section.WriteLine(current_line);
    }
  } else {
    section.WriteLine(MissingSectionNote(marker, magazine.Name()));
  }

  magazine.FlushFile();
  section.FlushFile();
  section.CloseFile();
  magazine.CloseFile();
}

}  // namespace kelmar
