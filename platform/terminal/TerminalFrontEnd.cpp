#include "platform/terminal/TerminalFrontEnd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/terminal/FatalTerminalRestore.h"
#include "platform/terminal/LinuxConsolePalette.h"
#include "platform/terminal/SessionRecorder.h"
#include "platform/terminal/TerminalSequences.h"
#include "platform/terminal/TerminfoColour.h"
#include "process/EndSignals.h"

namespace kelmar {

namespace {

constexpr std::uint8_t kCtrlZ = 26;
// How long taking the terminal over may wait for it to take the bytes
// that enter the full screen, and leaving for the answers to the startup
// queries. The bytes that leave are waited for as long as the terminal
// is there, up to kLongestLeaveWait.
constexpr Milliseconds kFinishOutputLimit = 500;
constexpr Milliseconds kAnswerLimit = 250;

// Raw mode: every byte as it comes, no echo, no signals from Ctrl-C,
// Ctrl-Z or Ctrl-\ (they are keys), no output processing.
termios RawModes(termios modes) {
  modes.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_oflag &= ~OPOST;
  modes.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cflag &= ~(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

const char* Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

ColourChoice DetectColours(ColourRequest request) {
  if (request == ColourRequest::kChoose) {
    request = ParseColourRequest(Environment("KELMAR_COLOURS")).value_or(ColourRequest::kChoose);
  }
  TerminalTraits traits;
  traits.term = Environment("TERM");
  traits.colorterm = Environment("COLORTERM");
  traits.terminfo_rgb = TerminfoHasRgb(STDOUT_FILENO);
  traits.virtual_console = OnVirtualConsole(STDOUT_FILENO);
  return ChooseColours(request, traits);
}

int PollTimeout(Milliseconds from, Milliseconds until) {
  if (until == kNoDeadline) return -1;
  return static_cast<int>(std::clamp<Milliseconds>(until - from, 0, 60'000));
}

// Our own open file description of the terminal, so that it can be
// non-blocking without changing the one the shell shares with us; -1
// where there is none.
int OpenOwnOutput() {
  const char* name = ::ttyname(STDOUT_FILENO);
  return name ? ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
}

TerminalOutput MakeOutput(const Clock& clock) {
  const int own = OpenOwnOutput();
  if (own >= 0) return TerminalOutput(clock, own, true);
  return TerminalOutput(clock, STDOUT_FILENO, false);
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(const Clock& clock, ColourRequest colours)
    : clock_(clock),
      input_fd_(STDIN_FILENO),
      output_(MakeOutput(clock)),
      choice_(DetectColours(colours)),
      mode_(choice_.mode),
      encoder_(mode_, choice_.dialect),
      input_(EscapeWait(std::getenv("SSH_CONNECTION") != nullptr)) {
  if (choice_.dialect == PaletteDialect::kLinuxConsole) kernel_palette_ = ReadKernelPalette(STDOUT_FILENO);
  end_signals::Install({.resize = true, .stop = true, .resume = true}, fatal_restore::RunNow);
  restore_id_ = AddRestoreStep([this] { Restore(); });
  TakeOverTerminal(true);
}

TerminalFrontEnd::~TerminalFrontEnd() {
  Restore();
  RemoveRestoreStep(restore_id_);
}

void TerminalFrontEnd::TakeOverTerminal(bool first_time) {
  if (Lost() || ::tcgetattr(input_fd_, &saved_modes_) != 0) return;
  taken_ = true;
  ArmFatalRestore();
  output_.Append(sequences::kEnter);
  Finish(kFinishOutputLimit);
  const termios raw = RawModes(saved_modes_);
  ::tcsetattr(input_fd_, TCSANOW, &raw);
  if (first_time) {
    // Sent in raw mode, so that the answers are not echoed. The palette
    // queries go before the attributes: all their answers come before it.
    std::string queries(sequences::kQueries);
    if (choice_.ask_palette) queries.insert(queries.size() - sequences::kAttributesQuery.size(), PaletteQueries());
    output_.Append(queries);
    Finish(kFinishOutputLimit);
    awaiting_attributes_ = true;
    input_.ExpectAnswers(true);
  }
  Measure();
}

void TerminalFrontEnd::GiveTerminalBack() {
  if (!taken_) return;
  taken_ = false;
  if (Lost() || end_signals::HungUp()) {
    Hangup();
    // Nothing more is written; the modes are put back all the same, which
    // costs nothing where the line is really gone (the call just fails) and
    // leaves a terminal that is still there usable after a stray SIGHUP.
    ::tcsetattr(input_fd_, TCSANOW, &saved_modes_);
    fatal_restore::Disarm();
    return;
  }
  output_.CutShort();
  // Answers still on their way would otherwise reach the shell as typing.
  AwaitAttributes(kAnswerLimit);
  ::tcsetattr(input_fd_, TCSANOW, &saved_modes_);
  output_.Append(PaletteRestore());
  palette_set_ = false;
  output_.Append(sequences::kLeave);
  // A terminal that has stopped reading (a slow link, a frozen emulator)
  // still gets the leave once it reads again; only a hangup, an error or
  // the bound ends the wait.
  Finish(kLongestLeaveWait);
  fatal_restore::Disarm();
}

void TerminalFrontEnd::Restore() {
  GiveTerminalBack();
  end_signals::Uninstall();
  fatal_restore::Disarm();
  output_.Close();
  if (Lost()) {
    // The terminal is gone: whatever else the program still reports on
    // the way out goes nowhere.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      ::close(null);
    }
  }
}

void TerminalFrontEnd::Suspend() {
  if (!taken_ || Lost()) return;
  GiveTerminalBack();
  end_signals::StopSelf();
  // Running again, maybe after the shell changed the terminal's modes.
  TakeOverTerminal(false);
  Pump();
}

void TerminalFrontEnd::Hangup() {
  NoteEnd(RunEnd::kTerminalLost);
  output_.Drop();
}

void TerminalFrontEnd::Measure() {
  winsize ws{};
  const int fd = output_.Descriptor();
  if (fd >= 0 && ::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    picture_.size = {ws.ws_row, ws.ws_col};
  } else {
    picture_.size = {kScreenRows, kScreenColumns};
  }
  picture_.placement_due = true;
  FrameDue();
}

void TerminalFrontEnd::Present(const VideoMemory& video, const Dac& dac) {
  picture_.video = video;
  picture_.dac = dac;
  picture_.wanted = ComposeFrame(video, dac, mode_);
  if (recorder_) recorder_->Frame(clock_.Now(), video, dac);
  FrameDue();
  Pump();
}

void TerminalFrontEnd::Beep() {
  if (!taken_ || Lost()) return;
  output_.Append("\a");
  Pump();
}

void TerminalFrontEnd::Pump() {
  if (!taken_ || Lost()) return;
  if (output_.WriteSome() == TerminalOutput::Sent::kGone) Hangup();
}

void TerminalFrontEnd::FrameDue() {
  output_.OfferFrame([this](std::string& out) { EncodeFrame(out); });
}

void TerminalFrontEnd::EncodeFrame(std::string& out) {
  if (picture_.placement_due) {
    picture_.placement_due = false;
    if (auto origin = PlaceScreen(picture_.size)) {
      picture_.too_small = false;
      encoder_.Reset(*origin, picture_.size.columns);
    } else {
      picture_.too_small = true;
      out += TooSmallMessage(picture_.size);
    }
  }
  if (picture_.too_small || !picture_.wanted) return;
  encoder_.Encode(*picture_.wanted, synchronized_, out);
  if (mode_ == ColourMode::kTerminalPalette && !palette_set_) {
    palette_set_ = true;
    ArmFatalRestore();
  }
}

void TerminalFrontEnd::Finish(Milliseconds limit) {
  if (output_.Finish(limit) == TerminalOutput::Sent::kGone) Hangup();
}

void TerminalFrontEnd::AwaitAttributes(Milliseconds limit) {
  const Milliseconds deadline = clock_.Now() + limit;
  for (;;) {
    Milliseconds now = clock_.Now();
    while (auto input = input_.Next(now)) Handle(*input, nullptr);
    if (!awaiting_attributes_ || Lost() || now >= deadline) return;
    pollfd in{input_fd_, POLLIN, 0};
    if (::poll(&in, 1, PollTimeout(now, deadline)) > 0) ReadInput();
  }
}

void TerminalFrontEnd::ReadInput() {
  std::uint8_t buffer[4096];
  const ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
  if (n > 0) {
    input_.Append({buffer, static_cast<std::size_t>(n)}, clock_.Now());
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    Hangup();
  }
}

void TerminalFrontEnd::Handle(const TerminalInput& input, Keyboard* keyboard) {
  switch (input.kind) {
    case TerminalInput::Kind::kKey:
      if (!keyboard) return;  // typed while the program leaves
      if (input.key.character == kCtrlZ) {
        suspend_due_ = true;
      } else {
        if (!keyboard->Push(input.key)) Beep();
      }
      return;
    case TerminalInput::Kind::kBreak:
      if (!keyboard) return;
      NoteEnd(RunEnd::kBreakKey);
      keyboard->RaiseBreak();
      return;
    case TerminalInput::Kind::kReply:
      if (input.reply.kind == TerminalReply::Kind::kPrimaryAttributes) {
        awaiting_attributes_ = false;
        input_.ExpectAnswers(false);
      } else if (input.reply.kind == TerminalReply::Kind::kPaletteColour) {
        TakePaletteAnswer(input.reply.palette);
      } else if (input.reply.kind == TerminalReply::Kind::kModeReport &&
                 input.reply.mode == sequences::kSynchronizedUpdateMode &&
                 (input.reply.value == 1 || input.reply.value == 2)) {
        synchronized_ = true;
      }
      return;
  }
}

void TerminalFrontEnd::TakePaletteAnswer(const PaletteAnswer& answer) {
  if (!choice_.ask_palette || !awaiting_attributes_) return;  // not ours, or too late
  palette_answers_.Take(answer);
  if (palette_set_) ArmFatalRestore();
  if (!palette_answers_.Complete() || mode_ == ColourMode::kTerminalPalette) return;
  // Proven: drawn again from the start in the 16 indexed colours.
  mode_ = ColourMode::kTerminalPalette;
  encoder_ = FrameEncoder(mode_, choice_.dialect);
  if (picture_.wanted) picture_.wanted = ComposeFrame(picture_.video, picture_.dac, mode_);
  picture_.placement_due = true;
  FrameDue();
  if (!picture_.too_small) Pump();
}

std::string TerminalFrontEnd::PaletteRestore() const {
  if (!palette_set_) return {};
  if (choice_.dialect == PaletteDialect::kLinuxConsole) return LinuxConsoleRestore(kernel_palette_);
  return palette_answers_.RestoreSequences();
}

void TerminalFrontEnd::ArmFatalRestore() {
  if (!taken_) return;
  std::string bytes(sequences::kCancel);
  bytes += PaletteRestore();
  bytes += sequences::kLeave;
  fatal_restore::Arm(input_fd_, saved_modes_, output_.Descriptor(), bytes);
}

void TerminalFrontEnd::WaitForInput(Keyboard& keyboard, Milliseconds deadline) {
  if (recorder_) recorder_->Waiting(deadline);
  const std::size_t keys_before = keyboard.Size();
  const bool break_before = keyboard.BreakPending();
  for (;;) {
    const end_signals::Pending pending = end_signals::TakePending();
    if (pending.hangup) Hangup();
    if (Lost()) {
      keyboard.RaiseBreak();
      // A lost terminal answers every poll at once: sleep out a delay on
      // the signal pipe alone, so that the wait costs no processor time.
      if (break_before && deadline != kNoDeadline) SleepUntil(deadline);
      return;
    }
    if (pending.interrupt) {
      NoteEnd(RunEnd::kSignal);
      keyboard.RaiseBreak();
    }
    if (pending.stop) suspend_due_ = true;
    if (pending.resume && taken_ && !suspend_due_) {
      // Stopped and continued from outside: the shell may have set its own
      // modes and written over the screen meanwhile.
      const termios raw = RawModes(saved_modes_);
      ::tcsetattr(input_fd_, TCSANOW, &raw);
      Measure();
    }
    if (pending.resize) Measure();

    const Milliseconds now = clock_.Now();
    while (auto input = input_.Next(now)) Handle(*input, &keyboard);
    if (suspend_due_) {
      suspend_due_ = false;
      Suspend();
      // The SIGCONT that resumed us is handled; anything else still counts.
      const end_signals::Pending meanwhile = end_signals::TakePending();
      if (meanwhile.hangup) Hangup();
      if (meanwhile.interrupt) {
        NoteEnd(RunEnd::kSignal);
        keyboard.RaiseBreak();
      }
      if (meanwhile.resize) Measure();
      continue;
    }
    Pump();
    const bool new_input = keyboard.Size() > keys_before || (keyboard.BreakPending() && !break_before);
    if (new_input || now >= deadline) return;

    int timeout = PollTimeout(now, deadline);
    if (auto settle = input_.SettleTime()) {
      const int until_settled = PollTimeout(now, *settle);
      timeout = timeout < 0 ? until_settled : std::min(timeout, until_settled);
    }
    pollfd fds[3] = {{input_fd_, POLLIN, 0}, {end_signals::WakeFd(), POLLIN, 0}, {output_.Descriptor(), POLLOUT, 0}};
    const int ready = ::poll(fds, output_.Waiting() ? 3 : 2, timeout);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) ReadInput();
  }
}

void TerminalFrontEnd::SleepUntil(Milliseconds deadline) {
  for (Milliseconds now = clock_.Now(); now < deadline; now = clock_.Now()) {
    pollfd wake{end_signals::WakeFd(), POLLIN, 0};
    if (::poll(&wake, 1, PollTimeout(now, deadline)) > 0) end_signals::TakePending();
  }
}

}  // namespace kelmar
