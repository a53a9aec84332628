// A 64-step fade of 10 ms steps through the real terminal front end, in a
// pseudo-terminal whose other side reads slowly: 1 MB/s in true colour,
// 9600 bytes/s (a serial or poor mobile link) in palette mode. The fade
// must keep its time (frames that cannot go out in time are dropped) and
// its last frame must still land.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/terminal/BenchScreens.h"
#include "platform/Machine.h"
#include "process/ProgramEnd.h"
#include "platform/terminal/TerminalFrontEnd.h"
#include "platform/terminal/TerminalSequences.h"

using namespace kelmar;

namespace {

struct Link {
  const char* name;
  const char* colours;  // KELMAR_COLOURS
  double bytes_per_ms;
};
constexpr Link kFast{"true colour, 1 MB/s", "truecolor", 1000.0};
constexpr Link kSlow{"palette mode, 9600 bytes/s", "palette", 9.6};

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] void RunFade(bool every_cell) {
  RealClock clock;
  TerminalFrontEnd front_end(clock);
  Machine machine(front_end);
  if (every_cell) {
    bench::PaintEveryCellDifferent(machine.video);
  } else {
    bench::PaintColourful(machine.video);
  }
  machine.WaitForKey();  // the reader's side says go
  machine.keyboard.Pop();
  const Milliseconds start = clock.Now();
  int presents = 0;
  for (int level = 63; level >= 0; --level) {
    bench::SetFadeLevel(machine.dac, level);
    machine.DelayMs(10);
    ++presents;
  }
  const Milliseconds end = clock.Now();
  machine.DelayMs(500);  // time for the last frame to land
  char report[128];
  std::snprintf(report, sizeof report, "fade_ms=%lld steps=%d\r\n", static_cast<long long>(end - start),
                presents);
  EndProgram(0, report);
}

// Prints the figures of one fade; false if the last frame landed too late.
bool Measure(bool every_cell, const Link& link) {
  winsize size{};
  size.ws_row = 30;
  size.ws_col = 100;
  int master;
  std::fflush(stdout);  // nothing of ours may be left for the child to write
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    ::setenv("COLORTERM", "truecolor", 1);
    ::setenv("KELMAR_COLOURS", link.colours, 1);
    ::setenv("TERM", "xterm-256color", 1);
    RunFade(every_cell);
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

  std::string output;
  std::vector<std::pair<double, std::size_t>> arrivals;  // time, bytes so far
  double go_time = -1, drained = 0, budget_start = NowMs();
  bool answered = false;
  double last_byte = NowMs();
  for (;;) {
    const double now = NowMs();
    if (go_time < 0 && !output.empty() && now - last_byte > 200) {
      [[maybe_unused]] ssize_t n = ::write(master, "g", 1);
      go_time = now;
      budget_start = now;
      drained = 0;
    }
    const double allowance = (now - budget_start) * link.bytes_per_ms - drained;
    if (allowance < 1) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 5) <= 0) {
      int status;
      if (::waitpid(child, &status, WNOHANG) == child) break;
      budget_start = NowMs();  // an idle reader saves no allowance
      drained = 0;
      continue;
    }
    char buffer[4096];
    const std::size_t want = std::min<std::size_t>(sizeof buffer, static_cast<std::size_t>(allowance));
    const ssize_t n = ::read(master, buffer, want);
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
    drained += static_cast<double>(n);
    last_byte = NowMs();
    arrivals.emplace_back(last_byte, output.size());
    if (!answered && output.find("\x1b[c") != std::string::npos) {
      [[maybe_unused]] ssize_t w = ::write(master, "\x1b[?62;22c", 9);
      answered = true;
    }
  }
  ::waitpid(child, nullptr, 0);

  const std::size_t leave = output.rfind(std::string(sequences::kLeave));
  double last_frame = -1;
  std::size_t fade_bytes = 0, first_fade_byte = 0;
  for (const auto& [time, bytes] : arrivals) {
    if (time < go_time) first_fade_byte = bytes;
    if (leave != std::string::npos && bytes >= leave && last_frame < 0) last_frame = time;
  }
  fade_bytes = leave - first_fade_byte;
  // In palette mode a step that went out is a run of OSC 4, one colour
  // each in rising order of entry; the next step starts again lower.
  int palette_steps = 0;
  int last_entry = 16;
  for (std::size_t at = output.find("\x1b]4;", first_fade_byte); at != std::string::npos && at < leave;
       at = output.find("\x1b]4;", at + 1)) {
    const int entry = std::atoi(output.c_str() + at + 4);
    if (entry <= last_entry) ++palette_steps;
    last_entry = entry;
  }
  const char* report = std::strstr(output.c_str(), "fade_ms=");
  std::printf("%s screen, %s: program side %s", every_cell ? "every-cell-different" : "colourful", link.name,
              report ? report : "(no report)\n");
  const double landed = last_frame - go_time;
  const bool met = last_frame >= 0 && landed <= 672;
  std::printf("  last frame landed %.0f ms after the fade began (target 640 ms, 5%%: 672 ms: %s)\n", landed,
              met ? "met" : "missed");
  std::printf("  %zu bytes written during the fade", fade_bytes);
  if (link.bytes_per_ms < 100) {
    std::printf(", %d of 64 steps arrived (%.0f ms of the link for all 64 at %.0f bytes a step)", palette_steps,
                64 * (double(fade_bytes) / std::max(palette_steps, 1)) / link.bytes_per_ms,
                double(fade_bytes) / std::max(palette_steps, 1));
  }
  std::printf("\n");
  return met;
}

}  // namespace

int main() {
  bool met = true;
  for (const Link& link : {kFast, kSlow}) {
    met = Measure(false, link) && met;
    met = Measure(true, link) && met;
  }
  return met ? 0 : 1;
}
