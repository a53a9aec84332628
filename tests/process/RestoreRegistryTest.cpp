/*
 * Checks that restore steps run newest first, once each, and before the program's end is reported.
 * In the last two tests hooks turn that end into a ProgramExit exception, so the test lives on to
 * look at what was recorded.
 */
#include "process/RestoreRegistry.h"

#include <gtest/gtest.h>

#include <string>

#include "process/ProgramEnd.h"

namespace kelmar {
namespace {

TEST(RestoreRegistry, StepsRunNewestFirstAndOnlyOnce) {
  std::string order;
  AddRestoreStep([&] { order += "terminal "; });
  RestoreId removed = AddRestoreStep([&] { order += "removed "; });
  AddRestoreStep([&] { order += "sound "; });
  RemoveRestoreStep(removed);
  RunRestoreSteps();
  RunRestoreSteps();
  EXPECT_EQ(order, "sound terminal ");
  EXPECT_EQ(RestoreStepCount(), 0);
}

TEST(RestoreRegistry, EndProgramRestoresBeforeItReports) {
  std::string report;
  std::string events;
  std::string explanation;
  // The exit hook throws because EndProgram must not come back to its caller; reaching FAIL below
  // means that it did.
  ScopedProgramEndHooks hooks({[&](std::string_view text) { events += "report;"; report = text; },
                               [](int status) { throw ProgramExit{status}; },
                               [&](std::string_view text) { events += "explanation;"; explanation = text; }});
  AddRestoreStep([&] { events += "restore;"; });
  try {
    EndProgram(101, "Runtime error 101 at 0000:0000.\r\n", "cannot write x: No space left on device");
    FAIL() << "EndProgram returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 101);
  }
  EXPECT_EQ(events, "restore;report;explanation;");
  EXPECT_EQ(report, "Runtime error 101 at 0000:0000.\r\n");
  EXPECT_EQ(explanation, "kelmar: cannot write x: No space left on device\n");
}

TEST(RestoreRegistry, StepThatEndsTheProgramAgainDoesNotLoop) {
  std::string report;
  ScopedProgramEndHooks hooks(CapturingHooks(report));
  int runs = 0;
  AddRestoreStep([&] {
    // The step ends the program while the outer EndProgram is still running steps. It must count
    // as done before it is called, or the inner call would run it again without end. The inner
    // exit also leaves the outer report unwritten.
    ++runs;
    EndProgram(5, "inner\r\n");
  });
  EXPECT_THROW(EndProgram(2, "outer\r\n"), ProgramExit);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(report, "inner\r\n");
}

}  // namespace
}  // namespace kelmar
