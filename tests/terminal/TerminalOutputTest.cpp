// The terminal's output against a pipe that stands for a terminal: one
// that reads everything, one that stops reading, one that is gone.
#include "platform/terminal/TerminalOutput.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kelmar {
namespace {

using Sent = TerminalOutput::Sent;

// A pipe that takes one page before it is full, non-blocking at both ends.
struct Terminal {
  // An end stays -1 when the pipe could not be made, and the destructor closes only ends that are
  // not negative.
  int reader = -1, writer = -1;
  Terminal() {
    int fds[2];
    // Both ends are non-blocking for a reason: a write to the full pipe returns instead of hanging
    // the test, and Read() stops at EAGAIN once the pipe is empty.
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
    reader = fds[0];
    writer = fds[1];
    // The kernel answers with the size it really gave, which may be larger than asked for. The
    // byte counts in the tests rest on exactly 4096.
    capacity = static_cast<std::size_t>(::fcntl(writer, F_SETPIPE_SZ, 4096));
  }
  ~Terminal() {
    for (int fd : {reader, writer}) {
      if (fd >= 0) ::close(fd);
    }
  }
  // What the pipe holds now.
  std::string Read() {
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(reader, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(n));
    return got;
  }
  std::size_t capacity = 0;
};

// A frame that notes when it is encoded: only then are its bytes made.
TerminalOutput::FrameSource Frame(std::string bytes, std::vector<std::string>& encoded) {
  // The source owns a copy of the bytes but only refers to the list, so the list must be alive
  // whenever the source is called.
  return [bytes, &encoded](std::string& out) {
    encoded.push_back(bytes.substr(0, 8));
    out += bytes;
  };
}

// Reads and writes in turn until nothing is on its way.
std::string ReadToTheEnd(Terminal& terminal, TerminalOutput& output) {
  std::string got;
  // Each read makes room for the next write: of 6000 bytes, 4096 go first and 1904 after a read.
  // The limit of 100 turns lets a test fail rather than loop forever.
  for (int turn = 0; turn < 100; ++turn) {
    got += terminal.Read();
    if (output.WriteSome() == Sent::kAll) break;
  }
  // The write that answered kAll may have left its bytes in the pipe, so one more read is needed.
  return got + terminal.Read();
}

TEST(TerminalOutput, FramesAreNeverQueuedBehindOneAnotherAndTheNewestLands) {
  // Both are larger than the pipe, so one write always leaves 1904 bytes over. The leading X shows
  // that a frame was sent from its beginning.
  const std::string big_a(6000, 'a'), big_x = "X" + std::string(5999, 'x');
  struct Step {
    enum { kAppend, kOffer, kWrite } kind;
    std::string bytes;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::string shown;                  // what the terminal gets, read to the end
    std::vector<std::string> encoded;   // the frames encoded, in order
  } cases[] = {
      {"appended bytes go out at once", {{Step::kAppend, "abc"}, {Step::kWrite, ""}}, "abc", {}},
      {"a frame offered while nothing waits goes out at once", {{Step::kOffer, "F1"}, {Step::kWrite, ""}}, "F1",
       {"F1"}},
      {"a frame not yet begun gives way to a newer one",
       {{Step::kAppend, big_a}, {Step::kWrite, ""}, {Step::kOffer, "B"}, {Step::kWrite, ""}, {Step::kOffer, "C"},
        {Step::kWrite, ""}},
       big_a + "C", {"C"}},
      {"a frame partly written is finished before the newer one",
       {{Step::kOffer, big_x}, {Step::kWrite, ""}, {Step::kOffer, "C"}, {Step::kWrite, ""}},
       big_x + "C", {big_x.substr(0, 8), "C"}},
      {"bytes appended while a frame is on its way follow it",
       {{Step::kOffer, big_x}, {Step::kWrite, ""}, {Step::kAppend, "\a"}, {Step::kWrite, ""}},
       big_x + "\a", {big_x.substr(0, 8)}},
  };
  for (const auto& c : cases) {
    Terminal terminal;
    ASSERT_EQ(terminal.capacity, 4096u) << "the pipe cannot be made small";
    RealClock clock;
    TerminalOutput output(clock, terminal.writer, false);
    std::vector<std::string> encoded;
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::kAppend: output.Append(step.bytes); break;
        case Step::kOffer: output.OfferFrame(Frame(step.bytes, encoded)); break;
        // Whether a write sends all or part depends on the step, so only a lost terminal is ruled
        // out here.
        case Step::kWrite: EXPECT_NE(output.WriteSome(), Sent::kGone) << c.name; break;
      }
    }
    const std::string shown = ReadToTheEnd(terminal, output);
    EXPECT_EQ(shown.size(), c.shown.size()) << c.name;
    // Compared inside EXPECT_TRUE so that a failure prints the two ends of the text and not 6000
    // bytes.
    EXPECT_TRUE(shown == c.shown) << c.name << ": got " << shown.substr(0, 16) << "... ending "
                                  << shown.substr(shown.size() > 16 ? shown.size() - 16 : 0);
    EXPECT_EQ(encoded, c.encoded) << c.name;
    EXPECT_FALSE(output.Waiting()) << c.name;
  }
}

TEST(TerminalOutput, TheEndCancelsACutFrameAndWaitsWithinItsBound) {
  const std::string frame = "F" + std::string(5999, 'f');
  const std::string leave = "LEAVE";
  struct {
    const char* name;
    bool frame_on_its_way;
    bool terminal_reads;  // drains the pipe before the wait
    Sent finished;
    std::string shown;
  } cases[] = {
      {"a frame cut off: CAN, then the leave", true, true, Sent::kAll, frame.substr(0, 4096) + "\x18" + leave},
      {"nothing cut off: no CAN", false, true, Sent::kAll, leave},
      {"a terminal that stopped reading: the wait ends at the bound", true, false, Sent::kPart, frame.substr(0, 4096)},
  };
  for (const auto& c : cases) {
    Terminal terminal;
    RealClock clock;
    TerminalOutput output(clock, terminal.writer, false);
    std::vector<std::string> encoded;
    if (c.frame_on_its_way) {
      output.OfferFrame(Frame(frame, encoded));
      EXPECT_EQ(output.WriteSome(), Sent::kPart) << c.name;
    }
    // Offered in each case, even behind a frame half sent. The count of encoded frames at the end
    // proves that this source was not called.
    output.OfferFrame(Frame("never", encoded));  // the end begins no new frame
    // The leave is appended after the cut, so it is what follows the CAN: 4096 bytes of the frame,
    // then 0x18, then LEAVE. The other 1904 bytes are not sent.
    output.CutShort();
    output.Append(leave);
    // Without this read the pipe stays full for the whole wait, which is how the last case reaches
    // its bound.
    std::string shown = c.terminal_reads ? terminal.Read() : "";
    EXPECT_EQ(output.Finish(50), c.finished) << c.name;
    EXPECT_FALSE(output.Waiting()) << c.name << ": what the bound left was kept";
    shown += terminal.Read();
    EXPECT_TRUE(shown == c.shown) << c.name << ": " << shown.size() << " bytes, ending "
                                  << shown.substr(shown.size() > 8 ? shown.size() - 8 : 0);
    EXPECT_EQ(encoded.size(), c.frame_on_its_way ? 1u : 0u) << c.name;
  }
}

// SIGUSR2 would end the process by default, and an ignored signal would not interrupt a wait. A
// handler that does nothing gives the interruption alone.
void Ignore(int) {}

TEST(TerminalOutput, ASignalDuringTheEndsWaitDoesNotCutItShort) {
  struct sigaction action {}, previous {};
  action.sa_handler = Ignore;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGUSR2, &action, &previous);
  Terminal terminal;
  RealClock clock;
  TerminalOutput output(clock, terminal.writer, false);
  // The pipe takes 4096 of these, so 5904 are left for Finish, more than one further filling.
  const std::string bytes(10000, 'b');
  output.Append(bytes);
  EXPECT_EQ(output.WriteSome(), Sent::kPart);  // full: the rest met EAGAIN
  // The terminal reads again only after a signal has interrupted the wait.
  const pthread_t waiting = ::pthread_self();
  // Only the reader thread touches this string until the join, so it needs no lock.
  std::string shown;
  std::thread reader([&] {
    // Gives the main thread time to enter Finish before the signal is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::pthread_kill(waiting, SIGUSR2);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Gives up after 500 turns of 10 ms, so the join returns even if the bytes never all come.
    for (int turn = 0; turn < 500 && shown.size() < bytes.size(); ++turn) {
      shown += terminal.Read();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  EXPECT_EQ(output.Finish(kLongestLeaveWait), Sent::kAll);
  reader.join();
  EXPECT_EQ(shown.size(), bytes.size());
  ::sigaction(SIGUSR2, &previous, nullptr);
}

TEST(TerminalOutput, ATerminalThatIsGoneTakesNothingMore) {
  // Writing to a pipe without a reader raises SIGPIPE, which would end the test process. Ignored,
  // it leaves the write to fail with EPIPE.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  Terminal terminal;
  RealClock clock;
  TerminalOutput output(clock, terminal.writer, false);
  ::close(terminal.reader);
  // Keeps the destructor from closing the same number again, which might by then belong to another
  // descriptor.
  terminal.reader = -1;
  std::vector<std::string> encoded;
  output.Append("x");
  output.OfferFrame(Frame("F", encoded));
  EXPECT_EQ(output.WriteSome(), Sent::kGone);
  EXPECT_FALSE(output.Waiting());
  // Here kAll means that nothing is left to send, not that the terminal got the bytes.
  EXPECT_EQ(output.WriteSome(), Sent::kAll);
  EXPECT_TRUE(encoded.empty()) << "a frame was encoded for a terminal that is gone";
  ::sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
}  // namespace kelmar
