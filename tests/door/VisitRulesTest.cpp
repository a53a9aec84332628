// The board's rules of a visit over times given, its log line, and the
// line it runs on.
#include "platform/door/VisitRules.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/door/DoorLine.h"
#include "platform/door/VisitLog.h"
#include "tests/support/ScopedEnvironment.h"

namespace kelmar {
namespace {

// A minute of 1000 ms keeps the times readable.
constexpr Milliseconds kMinute = 1000;

// One call on the rules at an absolute time in milliseconds. An empty expectation on a warning or
// run-out step means that the call must report nothing.
struct Step {
  Milliseconds at;
  enum class Kind { kKey, kWarning, kRunOut } kind;
  std::optional<VisitLimit> expected = std::nullopt;  // kWarning, kRunOut
};

// Turns a limit into a word, so that a failed comparison prints something readable, including for
// no limit.
std::string Shown(std::optional<VisitLimit> limit) {
  return !limit ? "nothing" : *limit == VisitLimit::kTime ? "time" : "idle";
}

TEST(VisitRules, WarnOnceAMinuteBeforeEachLimitThenRunOut) {
  using K = Step::Kind;
  constexpr auto kTime = VisitLimit::kTime;
  constexpr auto kIdle = VisitLimit::kIdle;
  // With three minutes left the time ends at 3000 and its warning falls due at 3000 - 1000 = 2000;
  // asking again at 2500 gives nothing, because the warning was already taken. A key at 2500 under
  // a three-minute idle limit moves the idle end to 5500 and its warning to 4500. Where both
  // limits fall together, each call hands out one warning, time first, and time is the one
  // reported at the end.
  const struct {
    std::string name;
    std::int64_t minutes_left;
    int idle_minutes;
    std::vector<Step> steps;
  } cases[] = {
      {"three minutes left",
       3, 10,
       {{1999, K::kWarning}, {2000, K::kWarning, kTime}, {2500, K::kWarning}, {2999, K::kRunOut},
        {3000, K::kRunOut, kTime}}},
      {"one minute left warns at once", 1, 10, {{0, K::kWarning, kTime}, {999, K::kRunOut}, {1000, K::kRunOut, kTime}}},
      {"no minute left", 0, 10, {{0, K::kWarning, kTime}, {0, K::kRunOut, kTime}}},
      {"idle, and a key starts it again",
       30, 3,
       {{1999, K::kWarning}, {2000, K::kWarning, kIdle}, {2500, K::kKey}, {4499, K::kWarning},
        {4500, K::kWarning, kIdle}, {5499, K::kRunOut}, {5500, K::kRunOut, kIdle}}},
      {"a short idle limit warns at its half", 30, 1, {{499, K::kWarning}, {500, K::kWarning, kIdle}, {1000, K::kRunOut, kIdle}}},
      {"the time before the idle limit", 2, 2, {{1000, K::kWarning, kTime}, {1000, K::kWarning, kIdle}, {2000, K::kRunOut, kTime}}},
  };
  for (const auto& c : cases) {
    VisitRules rules(0, c.minutes_left, c.idle_minutes, kMinute);
    for (const Step& step : c.steps) {
      // Nothing is due before the next moment it names.
      if (step.expected) {
        // The moment may lie earlier than the step but not later: a caller sleeping until it would
        // otherwise miss what the step expects.
        EXPECT_LE(rules.NextMoment(), step.at) << c.name << " at " << step.at;
      }
      switch (step.kind) {
        case K::kKey:
          rules.KeyTyped(step.at);
          break;
        case K::kWarning:
          EXPECT_EQ(Shown(rules.TakeWarning(step.at)), Shown(step.expected)) << c.name << " at " << step.at;
          break;
        case K::kRunOut:
          EXPECT_EQ(Shown(rules.RunOut(step.at)), Shown(step.expected)) << c.name << " at " << step.at;
          break;
      }
    }
  }
}

TEST(VisitRules, TheDoorsMinuteIsSixtySecondsUnlessATestSetsItShort) {
  testing::ScopedEnvironment environment;
  // Whole numbers from 1 to 60000 are taken as they are. Zero, a negative, 60001, trailing letters
  // and an empty value all fall back to the full minute.
  const struct {
    const char* value;
    Milliseconds minute;
  } cases[] = {{nullptr, 60'000}, {"250", 250}, {"1", 1}, {"60000", 60'000}, {"0", 60'000},
               {"60001", 60'000}, {"-5", 60'000}, {"25ms", 60'000}, {"", 60'000}};
  for (const auto& c : cases) {
    if (c.value) {
      environment.Set("KELMAR_DOOR_MINUTE_MS", c.value);
    } else {
      // Unset and empty are separate cases, so the null row removes the variable instead of
      // setting it to nothing.
      environment.Unset("KELMAR_DOOR_MINUTE_MS");
    }
    EXPECT_EQ(DoorMinute(), c.minute) << (c.value ? c.value : "(unset)");
  }
}

// A visit's record, made field by field (GCC 12 misjudges such a record
// written as an aggregate in a table as maybe uninitialized).
VisitRecord Visit(std::optional<std::int64_t> node, std::string handle, std::int64_t minutes_left, Milliseconds stayed,
                  VisitEnd end, int status) {
  VisitRecord record;
  record.node = node;
  record.handle = std::move(handle);
  record.minutes_left = minutes_left;
  record.stayed = stayed;
  record.minute = 60'000;
  record.end = end;
  record.status = status;
  return record;
}

TEST(VisitLog, OneLineWithTheHandleQuotedAndTheMinutesBegun) {
  // Minutes are rounded up: 0 ms counts as 0, 1 ms as 1, exactly 60,000 ms as 1 and 120,001 ms as
  // 3. In the handle, control and high bytes come out as hex escapes and a quote gets a backslash,
  // so the record stays on one line. An error with status 1 is logged without a run-time error
  // number, unlike status 2.
  const struct {
    VisitRecord record;
    std::string line;
  } cases[] = {
      {Visit(3, "Zed", 30, 0, VisitEnd::kGoodbye, 0), "node 3, handle \"Zed\", 0 of 30 minutes, goodbye (exit 0)"},
      {Visit(3, "Zed", 30, 1, VisitEnd::kTimeUp, 0), "node 3, handle \"Zed\", 1 of 30 minutes, time up (exit 0)"},
      {Visit(3, "Zed", 30, 120'001, VisitEnd::kIdle, 0),
       "node 3, handle \"Zed\", 3 of 30 minutes, idle too long (exit 0)"},
      {Visit(std::nullopt, "\x1b[2J\"\xC4", 5, 60'000, VisitEnd::kLostCarrier, 1),
       "node unknown, handle \"\\x1B[2J\\\"\\xC4\", 1 of 5 minutes, lost carrier (exit 1)"},
      {Visit(1, "a", 5, 0, VisitEnd::kError, 2), "node 1, handle \"a\", 0 of 5 minutes, run-time error 2 (exit 2)"},
      {Visit(1, "a", 5, 0, VisitEnd::kError, 1), "node 1, handle \"a\", 0 of 5 minutes, error (exit 1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(VisitLogLine(c.record), c.line);
}

// Standard input and output as a test sets them, put back afterwards.
class StandardIo {
 public:
  // Both originals are duplicated in the initializers, before the body overwrites descriptors 0
  // and 1; afterwards there would be nothing left to restore.
  StandardIo(int input, int output) : saved_in_(::dup(0)), saved_out_(::dup(1)) {
    ::dup2(input, 0);
    ::dup2(output, 1);
  }
  // Puts the originals back first, then closes the duplicates, which would otherwise leak with
  // each use.
  ~StandardIo() {
    ::dup2(saved_in_, 0);
    ::dup2(saved_out_, 1);
    ::close(saved_in_);
    ::close(saved_out_);
  }

 private:
  int saved_in_, saved_out_;
};

TEST(DoorLine, TheTelnetHandleWhereItIsASocketElseStandardIo) {
  int pair[2], other[2], pipe_ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, other), 0);
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const int null = ::open("/dev/null", O_RDWR);
  // The handle 1 << 40 has 32 zero low bits, so cutting it down to an int would name descriptor 0.
  // The last row shows that the fallback can still be a telnet socket when standard I/O is one.
  const struct {
    std::string name;
    std::int64_t handle;
    int standard_io;  // what fds 0 and 1 are meanwhile
    int input;
    bool telnet, socket;
  } cases[] = {
      {"a socket", pair[0], null, pair[0], true, true},
      {"a pipe", pipe_ends[1], null, 0, false, false},
      {"no descriptor", 1'000'000, null, 0, false, false},
      {"beyond an int", 1ll << 40, null, 0, false, false},
      {"a pipe, with a socket on standard I/O", pipe_ends[1], other[0], 0, true, true},
  };
  for (const auto& c : cases) {
    DoorLine line;
    {
      // The swap lasts only for the opening, so the expectations below run with the real standard
      // output back and their failure messages can be seen.
      StandardIo io(c.standard_io, c.standard_io);
      line = OpenDoorLine({CommType::kTelnet, c.handle});
      // An output descriptor marked as owned is the caller's to close; the input is either the
      // handle given or 0 and is not closed here.
      if (line.owned_output) ::close(line.output);
    }
    EXPECT_EQ(line.input, c.input) << c.name;
    EXPECT_EQ(line.telnet, c.telnet) << c.name;
    EXPECT_EQ(line.socket, c.socket) << c.name;
  }
  {
    // The same kind of socket as in the last row above, but with a local line: telnet depends on
    // the line's type as well as on the socket.
    StandardIo io(other[0], other[0]);
    const DoorLine local = OpenDoorLine({CommType::kLocal, 0});
    EXPECT_TRUE(local.socket);
    EXPECT_FALSE(local.telnet) << "a local line speaks no telnet";
  }
  for (int fd : {pair[0], pair[1], other[0], other[1], pipe_ends[0], pipe_ends[1], null}) ::close(fd);
}

TEST(DoorLine, SendingNeitherBlocksNorRaisesSigpipe) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const std::string block(4096, 'x');
  ssize_t n;
  // Nobody reads the other end, so the buffer fills until a send is refused. The socket itself is
  // left in blocking mode, so a send that waited would hang the test here.
  while ((n = SendWithoutWaiting(pair[0], block.data(), block.size())) > 0) {
  }
  EXPECT_EQ(n, -1);
  EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
  ::close(pair[1]);
  // With the peer closed, a plain write would raise SIGPIPE, whose default action ends the
  // process; the failure must arrive as an error code instead.
  EXPECT_EQ(SendWithoutWaiting(pair[0], block.data(), block.size()), -1);
  EXPECT_EQ(errno, EPIPE);  // and the test is still running
  ::close(pair[0]);
}

}  // namespace
}  // namespace kelmar
