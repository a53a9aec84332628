#include "platform/door/DoorFrontEnd.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/door/DoorSequences.h"
#include "platform/terminal/FatalTerminalRestore.h"
#include "platform/terminal/PaletteSequences.h"
#include "process/EndSignals.h"
#include "process/ProgramEnd.h"

namespace kelmar {

namespace {

// How long the start waits for the terminal's answers: enough for a caller
// across the world; a terminal that answers nothing costs this once.
constexpr Milliseconds kAnswerLimit = 1500;
// How long the start and the end wait for the caller to take their bytes.
constexpr Milliseconds kFinishLimit = 2000;
// The key that leaves every screen of the reader: the cover, an article,
// the menu and the goodbye screen.
constexpr std::uint8_t kLeaveKey = 'q';
// How long each screen on the way out stands before the key that leaves
// it, in the door's minutes: three seconds.
constexpr int kLeaveHoldPerMinute = 20;
// The warning line's colours: bright white on red.
constexpr TerminalColour kWarningForeground = 15, kWarningBackground = 4;

// Raw mode for a caller on a terminal (a sysop trying the door locally):
// every byte as it comes, no echo, no signals from Ctrl-C, Ctrl-Z or Ctrl-\.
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

int PollTimeout(Milliseconds from, Milliseconds until) {
  if (until == kNoDeadline) return -1;
  return static_cast<int>(std::clamp<Milliseconds>(until - from, 0, 60'000));
}

std::string_view WarningText(VisitLimit limit) {
  return limit == VisitLimit::kTime ? " One minute left: then the door says goodbye. "
                                    : " No key for a while: one more minute, and the door says goodbye. ";
}

// The warning across the middle of the row.
void DrawWarning(ShownFrame& frame, int row, VisitLimit limit) {
  const std::string_view text = WarningText(limit);
  const int first = (kScreenColumns - static_cast<int>(text.size())) / 2;
  for (std::size_t i = 0; i < text.size(); ++i) {
    frame.cells[(row - 1) * kScreenColumns + first + static_cast<int>(i)] = {
        static_cast<std::uint8_t>(text[i]), kWarningForeground, kWarningBackground};
  }
}

}  // namespace

DoorFrontEnd::DoorFrontEnd(const Clock& clock, const DoorLine& line, const DoorVisit& visit)
    : clock_(clock),
      line_(line),
      visit_(visit),
      start_(clock.Now()),
      output_(clock, line.output, line.owned_output, line.socket ? SendWithoutWaiting : nullptr),
      input_(EscapeWait(line.socket)),
      rules_(start_, visit.file.minutes_left, visit.idle_minutes, visit.minute),
      encoder_(ColourMode::kTerminalPalette, PaletteDialect::kNone, FrameForm::kAnsiBbs) {
  end_signals::Install({.ignore_broken_pipe = true}, fatal_restore::RunNow);
  restore_id_ = AddRestoreStep([this] { Restore(); });
  if (line_.terminal && ::tcgetattr(line_.input, &saved_modes_) == 0) {
    modes_saved_ = true;
    const termios raw = RawModes(saved_modes_);
    ::tcsetattr(line_.input, TCSANOW, &raw);
  }
  ArmFatalRestore();
  // The telnet offer first, so that a client in line mode goes over to
  // characters before the answers to the questions come.
  if (line_.telnet) output_.Append(telnet_.TakeReplies());
  Send(door_sequences::kEnter);
  if (!visit_.file.screen_rows) Send(door_sequences::kAskSize);
  Send(door_sequences::kAskAttributes);
  if (output_.Finish(kFinishLimit) == TerminalOutput::Sent::kGone) CarrierLost();
  AwaitAnswers(kAnswerLimit);

  const int rows = visit_.file.screen_rows.value_or(reported_rows_.value_or(kLeastRows));
  origin_ = {1, 1, rows > kLeastRows ? kScreenRows : kLeastRows};
  dialect_ = cterm_ ? PaletteDialect::kCterm : PaletteDialect::kNone;
  encoder_ = FrameEncoder(ColourMode::kTerminalPalette, dialect_, FrameForm::kAnsiBbs);
  encoder_.Reset(origin_, kScreenColumns);
}

DoorFrontEnd::~DoorFrontEnd() {
  Restore();
  RemoveRestoreStep(restore_id_);
}

void DoorFrontEnd::Send(std::string_view bytes) {
  if (!line_.telnet) {
    output_.Append(bytes);
    return;
  }
  std::string encoded;
  TelnetLine::Encode(bytes, encoded);
  output_.Append(encoded);
}

void DoorFrontEnd::AwaitAnswers(Milliseconds limit) {
  awaiting_attributes_ = true;
  input_.ExpectAnswers(true);
  const Milliseconds deadline = clock_.Now() + limit;
  for (;;) {
    const Milliseconds now = clock_.Now();
    while (auto input = input_.Next(now)) Handle(*input, nullptr, now);
    if (end_signals::TakePending().hangup) CarrierLost();
    if (!awaiting_attributes_ || lost_ || now >= deadline) break;
    pollfd fds[2] = {{line_.input, POLLIN, 0}, {end_signals::WakeFd(), POLLIN, 0}};
    if (::poll(fds, 2, PollTimeout(now, deadline)) > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      ReadInput();
    }
  }
  awaiting_attributes_ = false;
  input_.ExpectAnswers(false);
}

void DoorFrontEnd::ReadInput() {
  std::uint8_t buffer[4096];
  const ssize_t n = ReadDoorLine(line_, buffer, sizeof buffer);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) CarrierLost();
  if (n <= 0) return;
  const std::span<const std::uint8_t> bytes(buffer, static_cast<std::size_t>(n));
  if (!line_.telnet) {
    input_.Append(bytes, clock_.Now());
    return;
  }
  const std::vector<std::uint8_t> data = telnet_.Receive(bytes);
  // Protocol bytes, not data: they go out as they are.
  if (std::string replies = telnet_.TakeReplies(); !replies.empty()) output_.Append(replies);
  input_.Append(data, clock_.Now());
}

void DoorFrontEnd::Handle(const TerminalInput& input, Keyboard* keyboard, Milliseconds now) {
  switch (input.kind) {
    case TerminalInput::Kind::kKey:
      if (!keyboard) return;  // typed while the door asks its questions
      rules_.KeyTyped(now);
      if (warning_) {
        warning_.reset();
        FrameDue();
      }
      if (leaving_) return;  // the way out takes no more keys
      if (!keyboard->Push(input.key)) Beep();
      return;
    case TerminalInput::Kind::kBreak:
      // A caller leaves through the menu; a break would end the door with
      // a status the board does not know.
      return;
    case TerminalInput::Kind::kReply:
      if (!awaiting_attributes_) return;
      if (input.reply.kind == TerminalReply::Kind::kPrimaryAttributes) {
        awaiting_attributes_ = false;
        cterm_ = input.reply.cterm;
      } else if (input.reply.kind == TerminalReply::Kind::kCursorPosition) {
        reported_rows_ = input.reply.row;
      }
      return;
  }
}

void DoorFrontEnd::ApplyRules(Milliseconds now, Keyboard& keyboard) {
  if (leaving_) return;
  if (const auto warning = rules_.TakeWarning(now)) {
    warning_ = warning;
    FrameDue();
    Beep();
  }
  if (const auto limit = rules_.RunOut(now)) {
    leaving_ = limit;
    end_ = *limit == VisitLimit::kTime ? VisitEnd::kTimeUp : VisitEnd::kIdle;
    warning_.reset();
    FrameDue();
    // Keys typed ahead would open what the caller no longer has time for.
    keyboard.Clear();
  }
}

void DoorFrontEnd::LeaveKey(Milliseconds now, Milliseconds deadline, Keyboard& keyboard) {
  if (!leaving_ || deadline != kNoDeadline || !keyboard.Empty()) return;
  if (!leave_key_at_) {
    // The reader waits for a key on a new screen: it stands for a while,
    // but for the one the door left at once.
    leave_key_at_ = first_leave_key_ ? now : now + visit_.minute / kLeaveHoldPerMinute;
  }
  if (now < *leave_key_at_) return;
  keyboard.Push(Plain(kLeaveKey));
  first_leave_key_ = false;
  leave_key_at_.reset();
}

Milliseconds DoorFrontEnd::WakeAt(Milliseconds deadline) const {
  Milliseconds wake = deadline;
  if (!leaving_) wake = std::min(wake, rules_.NextMoment());
  if (leave_key_at_) wake = std::min(wake, *leave_key_at_);
  if (auto settle = input_.SettleTime()) wake = std::min(wake, *settle);
  return wake;
}

void DoorFrontEnd::WaitForInput(Keyboard& keyboard, Milliseconds deadline) {
  const std::size_t keys_before = keyboard.Size();
  const bool break_before = keyboard.BreakPending();
  for (;;) {
    const end_signals::Pending pending = end_signals::TakePending();
    if (pending.hangup) CarrierLost();
    if (lost_) EndVisit();
    if (pending.interrupt) {
      ended_ = StrongerEnd(ended_, RunEnd::kSignal);
      if (!end_) end_ = VisitEnd::kSignal;
      keyboard.RaiseBreak();
    }
    const Milliseconds now = clock_.Now();
    while (auto input = input_.Next(now)) Handle(*input, &keyboard, now);
    ApplyRules(now, keyboard);
    LeaveKey(now, deadline, keyboard);
    Pump();
    const bool new_input = keyboard.Size() > keys_before || (keyboard.BreakPending() && !break_before);
    if (new_input || now >= deadline) return;

    pollfd fds[3] = {{line_.input, POLLIN, 0}, {end_signals::WakeFd(), POLLIN, 0}, {line_.output, POLLOUT, 0}};
    const int ready = ::poll(fds, output_.Waiting() ? 3 : 2, PollTimeout(now, WakeAt(deadline)));
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) ReadInput();
    if (ready > 0 && output_.Waiting() && (fds[2].revents & (POLLHUP | POLLERR))) CarrierLost();
  }
}

void DoorFrontEnd::Present(const VideoMemory& video, const Dac& dac) {
  wanted_ = ComposeFrame(video, dac, ColourMode::kTerminalPalette);
  FrameDue();
  Pump();
}

void DoorFrontEnd::Beep() {
  if (lost_ || restored_) return;
  Send("\a");
  Pump();
}

void DoorFrontEnd::FrameDue() {
  output_.OfferFrame([this](std::string& out) {
    if (!line_.telnet) {
      EncodeFrame(out);
      return;
    }
    std::string frame;
    EncodeFrame(frame);
    TelnetLine::Encode(frame, out);
  });
}

void DoorFrontEnd::EncodeFrame(std::string& out) {
  if (!wanted_) return;
  ShownFrame frame = *wanted_;
  if (warning_) DrawWarning(frame, origin_.shown_rows, *warning_);
  encoder_.Encode(frame, false, out);
  if (dialect_ == PaletteDialect::kCterm && !palette_set_) {
    palette_set_ = true;
    ArmFatalRestore();
  }
}

void DoorFrontEnd::Pump() {
  if (restored_) return;
  if (!lost_ && output_.WriteSome() == TerminalOutput::Sent::kGone) CarrierLost();
  if (lost_) EndVisit();
}

void DoorFrontEnd::Hangup() {
  lost_ = true;
  ended_ = StrongerEnd(ended_, RunEnd::kTerminalLost);
  output_.Drop();
  fatal_restore::Disarm();
}

void DoorFrontEnd::CarrierLost() {
  if (!lost_) end_ = VisitEnd::kLostCarrier;
  Hangup();
}

void DoorFrontEnd::EndVisit() { EndProgram(1, ""); }

std::string DoorFrontEnd::PaletteRestore() const {
  std::string out;
  if (!palette_set_) return out;
  for (int i = 0; i < 16; ++i) AppendColourReset(out, i, dialect_);
  return out;
}

void DoorFrontEnd::ArmFatalRestore() {
  if (lost_) return;
  std::string bytes(door_sequences::kCancel);
  bytes += PaletteRestore();
  bytes += door_sequences::kLeave;
  fatal_restore::Arm(line_.input, saved_modes_, line_.output, bytes);
}

void DoorFrontEnd::Restore() {
  if (restored_) return;
  if (!lost_ && !end_signals::HungUp()) {
    output_.CutShort();
    std::string leave = PaletteRestore();
    leave += door_sequences::kLeave;
    Send(leave);
    if (output_.Finish(kFinishLimit) == TerminalOutput::Sent::kGone) Hangup();
  }
  restored_ = true;
  fatal_restore::Disarm();
  if (modes_saved_) ::tcsetattr(line_.input, TCSANOW, &saved_modes_);
  end_signals::Uninstall();
  output_.Close();
}

std::string DoorFrontEnd::LogLine(int status) const {
  VisitRecord record;
  record.node = visit_.file.node;
  record.handle = visit_.file.handle;
  record.minutes_left = visit_.file.minutes_left;
  record.stayed = clock_.Now() - start_;
  record.minute = visit_.minute;
  record.status = status;
  if (end_) {
    record.end = *end_;
  } else if (status == 0) {
    record.end = VisitEnd::kGoodbye;
  } else if (status == 255) {
    record.end = VisitEnd::kBreak;
  } else {
    record.end = VisitEnd::kError;
  }
  return VisitLogLine(record);
}

}  // namespace kelmar
