// The console and the colour-code renderer over arbitrary lines and
// arbitrary console calls, on the headless machine. After every call the
// cursor must be on the screen, the colours in range, and no cell may carry
// the blink bit; after every rendered line the colours are light grey on
// black and the cursor stands at the start of a row. A break ends the
// program with 255 at the next screen write or key read, and nothing else
// ends it.
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/headless/HeadlessFrontEnd.h"
#include "platform/Machine.h"
#include "process/ProgramEnd.h"
#include "screens/Console.h"
#include "screens/RenderLine.h"

namespace kelmar {
namespace {

using fuzz::Check;
using fuzz::Fault;

std::string& Report() {
  static std::string report;
  return report;
}

void CheckState(const Console& console, const Machine& machine) {
  const CursorPosition at = machine.video.Cursor();
  Check(at.column >= 1 && at.column <= kScreenColumns && at.row >= 1 && at.row <= kScreenRows, [&] {
    return "the cursor left the screen: (" + std::to_string(at.column) + "," + std::to_string(at.row) + ")";
  });
  Check(console.Foreground() >= 0 && console.Foreground() <= 15,
        [&] { return "foreground " + std::to_string(console.Foreground()); });
  Check(console.Background() >= 0 && console.Background() <= 7,
        [&] { return "background " + std::to_string(console.Background()); });
  for (const Cell& cell : machine.video.Cells()) {
    Check((cell.attribute & 0x80) == 0, "a cell with the blink bit");
  }
}

// A position mostly near the screen, sometimes anywhere.
int Coordinate(FuzzedDataProvider& input) {
  return input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 83) : input.ConsumeIntegral<int>();
}

enum class Call : std::uint8_t {
  kRenderLine, kRenderShortLine, kMoveCursor, kSetForeground, kSetBackground,
  kWriteChar, kWriteText, kClearScreen, kKey, kBreak, kMaxValue = kBreak
};

// Runs calls until the input is used up; returns normally only if the
// program did not end.
void RunCalls(FuzzedDataProvider& input, Machine& machine, Console& console) {
  while (input.remaining_bytes() > 0) {
    const Call call = input.ConsumeEnum<Call>();
    switch (call) {
      case Call::kRenderLine:
      case Call::kRenderShortLine: {
        const std::string line = input.ConsumeRandomLengthString(call == Call::kRenderLine ? 300 : 40);
        RenderLine(console, line);
        Check(console.Foreground() == 7 && console.Background() == 0, "colours after a line");
        Check(machine.video.Cursor().column == 1, "the cursor after a line is not in column 1");
        break;
      }
      case Call::kMoveCursor: {
        const CursorPosition before = machine.video.Cursor();
        const int column = Coordinate(input), row = Coordinate(input);
        console.MoveCursor(column, row);
        const bool on_screen = column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
        Check(machine.video.Cursor() == (on_screen ? CursorPosition{column, row} : before),
              "MoveCursor");
        break;
      }
      case Call::kSetForeground:
        console.SetForeground(input.ConsumeIntegral<int>());
        break;
      case Call::kSetBackground:
        console.SetBackground(input.ConsumeIntegral<int>());
        break;
      case Call::kWriteChar:
        console.WriteChar(input.ConsumeIntegral<std::uint8_t>());
        break;
      case Call::kWriteText:
        console.WriteText(input.ConsumeRandomLengthString(100));
        break;
      case Call::kClearScreen:
        console.ClearScreen();
        Check(machine.video.Cursor() == CursorPosition{1, 1}, "the cursor after ClearScreen");
        break;
      case Call::kKey: {
        const KeyStroke key{input.ConsumeIntegral<std::uint8_t>(), input.ConsumeIntegral<std::uint8_t>()};
        machine.keyboard.Push(key);
        const std::uint8_t first = console.GetKey();
        Check(first == key.character, "GetKey gave another character");
        // An extended key gives its scan code next, without waiting.
        if (first == 0) Check(console.GetKey() == key.scan, "GetKey gave another scan code");
        Check(machine.keyboard.Empty(), "a key stayed in the queue");
        break;
      }
      case Call::kBreak:
        machine.keyboard.RaiseBreak();
        if (input.ConsumeBool()) {
          console.WriteChar('x');
        } else {
          machine.keyboard.Push(Plain('k'));
          console.GetKey();
        }
        Fault("the program went on after a break");
    }
    CheckState(console, machine);
  }
}

}  // namespace
}  // namespace kelmar

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace kelmar;
  static ScopedProgramEndHooks hooks(CapturingHooks(Report()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelmar;
  FuzzedDataProvider input(data, size);
  VirtualClock clock;
  HeadlessFrontEnd front(clock);
  Machine machine(front);
  // The console starts in the colours of the cell under the cursor.
  machine.video.At(1, 1).attribute = input.ConsumeIntegral<std::uint8_t>() & 0x7F;
  Console console(machine);
  CheckState(console, machine);
  Report().clear();
  try {
    RunCalls(input, machine, console);
  } catch (const ProgramExit& exit) {
    Check(exit.status == 255 && Report() == "^C\r\n",
          [&] { return "the program ended with " + std::to_string(exit.status) + ": " + Report(); });
    CheckState(console, machine);
  } catch (const ScriptExhausted&) {
    Fault("the console waited for a key although one was queued");
  }
  return 0;
}
