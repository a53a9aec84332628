/*
 * Puts one marked section on screen by cutting it out with ExtractSection and then handing the
 * resulting section name to the pager or the painter; the extraction has to come first in both.
 */
#include "shell/ReaderScreens.h"

#include "screens/PageFile.h"
#include "screens/PaintFile.h"
#include "shell/ExtractSection.h"

namespace kelmar {

void ShowArticle(ReaderState& reader, const Line& marker) {
  ExtractSection(reader.sections, marker);
  PageFile(reader.console, reader.fader, reader.sections.SectionName(), reader.pager_watch);
}

void PaintScreen(ReaderState& reader, const Line& marker) {
  ExtractSection(reader.sections, marker);
  PaintFile(reader.console, reader.sections.SectionName());
}

void BlankCorner(Console& console) {
  console.MoveCursor(1, 1);
  console.SetForeground(0);
  console.WriteChar(kFullBlock);
  console.MoveCursor(1, 1);
}

}  // namespace kelmar
