/*
 * Streams a text file to the console, holding one line in memory at a time.
 */
#include "screens/PaintFile.h"

#include "files/TextFile.h"
#include "screens/RenderLine.h"

namespace kelmar {

void PaintFile(Console& console, const FileName& name) {
  TextFile file(name);
  file.OpenRead();
  Line line;
  while (!file.AtEnd()) {
    file.ReadLine(line);
    RenderLine(console, line);
  }
  file.CloseFile();
}

}  // namespace kelmar
