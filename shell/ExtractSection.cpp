#include "shell/ExtractSection.h"

#include <string>

#include <sys/stat.h>

#include "files/TextFile.h"
#include "platform/ScratchFile.h"
#include "shell/MagazineFiles.h"

namespace kelmar {

namespace {

// The extraction's files and the line last read, kept for the whole run.
TextFile& MagazineFile() {
  static TextFile file(kMagazineFileName);
  return file;
}
TextFile& SectionFile() {
  static TextFile file(kSectionFileName);
  return file;
}
Line current_line;

}  // namespace

Line MissingSectionNote(const Line& marker) {
  std::string note = "@X0CThe section @X0E";
  note += marker.View();
  note += "@X0C is missing from ";
  note += kMagazineFileName;
  note += '.';
  return Line(note);
}

void ExtractSection(const Line& marker) {
  TextFile& magazine = MagazineFile();
  TextFile& section = SectionFile();
  magazine.OpenRead();
  // Created or emptied, and left open for writing at its start.
  section.OpenWrite();
  struct stat made {};
  if (::lstat(kSectionFileName, &made) == 0) NoteScratchFile(kSectionFileName, made.st_dev, made.st_ino);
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
