// Runs the terminal front end over a fixed screen so that the tests can
// look at the terminal from the other side of a pseudo-terminal. Keys:
//   x  end normally          e  end with a run-time error
//   h  fade to half          c  black full block in the top-left corner
//   b  beep                  a  abort()
//   f  "filling" on row 25, then 300 ms in which keys pile up, then
//      "queued N" (the keystrokes the keyboard holds) and the queue emptied
// any other key is shown as "key CC SS" (character, scan code) on row 25;
// a break writes "^C" and ends as the reader does.
// "terminal_driver problem" prints what TerminalProblem says.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Machine.h"
#include "process/ProgramEnd.h"
#include "platform/terminal/TerminalFrontEnd.h"
#include "platform/terminal/TerminalProblem.h"
#include "tests/terminal/Fixture.h"

using namespace kelmar;

namespace {

void WriteText(VideoMemory& video, int column, int row, const char* text) {
  for (; *text; ++text, ++column) video.At(column, row) = {static_cast<std::uint8_t>(*text), 0x0F};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "problem") == 0) {
    if (auto problem = TerminalProblem()) {
      std::fprintf(stderr, "%s\n", problem->c_str());
      return 1;
    }
    std::printf("none\n");
    return 0;
  }
  RealClock clock;
  TerminalFrontEnd front_end(clock);
  Machine machine(front_end);
  testing::PaintFixture(machine.video);
  for (;;) {
    machine.WaitForKey();
    if (machine.keyboard.BreakPending()) {
      const CursorPosition at = machine.video.Cursor();
      WriteText(machine.video, at.column, at.row, "^C");
      machine.Present();
      EndProgram(255, "^C\r\n");
    }
    const KeyStroke key = machine.keyboard.Pop();
    switch (key.character) {
      case 'x':
        EndProgram(0, "");
      case 'e':
        EndProgram(2, "Runtime error 002 at 0001:0002.\r\n");
      case 'a':
        std::abort();
      case 'b':
        front_end.Beep();
        break;
      case 'f': {
        WriteText(machine.video, 1, 25, "filling  ");
        machine.DelayMs(0);
        machine.DelayMs(300);
        char text[16];
        std::snprintf(text, sizeof text, "queued %02zu", machine.keyboard.Size());
        WriteText(machine.video, 1, 25, text);
        machine.keyboard.Clear();
        break;
      }
      case 'c':
        machine.video.At(1, 1) = {0xDB, MakeAttribute(0, 0)};
        machine.video.SetCursor({1, 1});
        break;
      case 'h':
        for (int level = 62; level >= 32; --level) {
          testing::SetFadeLevel(machine.dac, level);
          machine.DelayMs(10);
        }
        break;
      default: {
        char text[16];
        std::snprintf(text, sizeof text, "key %02X %02X", key.character, key.scan);
        WriteText(machine.video, 1, 25, text);
        break;
      }
    }
  }
}
