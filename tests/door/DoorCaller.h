#pragma once
// A visit to the door as the board and the caller make it. The board's
// part: a TCP connection on loopback, a DOOR32.SYS that names the door's
// end of it, the door started with that descriptor inherited (and its
// private directories under a TMPDIR of the test's own). The caller's
// part: the other end, read through a telnet client's decoding (the
// door's offers answered, IAC IAC read as one 0xFF) into a BBS terminal,
// whose answers go back; typed keys go out as a telnet client sends them.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "tests/door/BbsTerminal.h"

namespace kelmar::testing {

struct DoorCallerOptions {
  int comm = 2;  // DOOR32.SYS's comm type: 2 telnet, 1 serial
  std::int64_t minutes_left = 30;
  int node = 1;
  std::string handle = "Zed";
  int emulation = 1;
  bool cterm = false;  // the terminal answers CSI c as SyncTERM does
  int rows = 25;
  // After "--door DROPFILE": the magazine, --idle...
  std::vector<std::string> arguments{};
  // NAME=value for the door, beside PATH, TMPDIR and the sanitizers'.
  std::vector<std::string> environment{};
  // The door's TMPDIR, where it makes its private directory; empty: one
  // of this caller's own.
  std::filesystem::path private_root{};
};

struct DoorExit {
  bool exited = false;
  int status = -1;
};

class DoorCaller {
 public:
  // program: kelmar. The drop file and the private directories go under
  // the current directory, in names of this caller's own (name).
  DoorCaller(const std::string& program, const std::string& name, DoorCallerOptions options = {});
  ~DoorCaller();
  DoorCaller(const DoorCaller&) = delete;
  DoorCaller& operator=(const DoorCaller&) = delete;

  VtermScreen& Screen() { return terminal_.Screen(); }
  // Every byte that came over the connection, before any decoding.
  const std::string& Wire() const { return wire_; }
  // The telnet commands that came (IAC and what follows), in order.
  const std::vector<std::string>& Commands() const { return commands_; }

  // Bytes as they are, onto the connection.
  void SendRaw(std::string_view bytes);
  // Keys as a telnet client sends them: 0xFF doubled, Enter as CR NUL.
  void Type(std::string_view keys);

  // Reads the connection until the condition holds (or the door is gone,
  // or the time is up).
  bool WaitUntil(const std::function<bool()>& condition, Milliseconds timeout = 10'000);
  // The caller hangs up: an orderly close, or a reset.
  void HangUp(bool reset = false);
  void Signal(int signal_number);
  DoorExit WaitForExit(Milliseconds timeout = 10'000);

  // What the door wrote on standard error: the board's log.
  std::string Log() const;
  // Where the door makes its private directories (its TMPDIR).
  const std::filesystem::path& PrivateRoot() const { return private_root_; }

 private:
  bool PumpOnce(Milliseconds timeout);
  void Decode(std::string_view bytes);
  void Answer(std::uint8_t verb, std::uint8_t option);

  DoorCallerOptions options_;
  BbsTerminal terminal_;
  std::filesystem::path log_;
  std::filesystem::path private_root_;
  int caller_ = -1;
  pid_t door_ = -1;
  bool finished_ = false;
  DoorExit exit_;
  std::string wire_;
  std::vector<std::string> commands_;
  std::string pending_;  // a telnet command cut between two reads
};

}  // namespace kelmar::testing
