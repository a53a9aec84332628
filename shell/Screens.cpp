/*
 * Shows a marked section by way of the one name kSectionFileName: ExtractSection has to run before
 * the pager or the painter is given that name.
 */
#include "shell/Screens.h"

#include "screens/PageFile.h"
#include "screens/PaintFile.h"
#include "shell/ExtractSection.h"
#include "shell/MagazineFiles.h"

namespace kelmar {

void ShowArticle(Console& console, const Line& marker) {
  ExtractSection(marker);
  PageFile(console, kSectionFileName);
}

void PaintScreen(Console& console, const Line& marker) {
  ExtractSection(marker);
  PaintFile(console, kSectionFileName);
}

void BlankCorner(Console& console) {
  console.MoveCursor(1, 1);
  console.SetForeground(0);
  console.WriteChar(kFullBlock);
  console.MoveCursor(1, 1);
}

}  // namespace kelmar
