#pragma once
// The drop file a board writes before it starts a door: who the caller is,
// how the caller is connected and how long they may stay. Three kinds are
// read, each known by what it holds (boards name them in either case):
//   DOOR32.SYS    11 lines; line 1 a comm type 0, 1 or 2.
//   DOOR.SYS      31 lines, or 52 in the extended form; line 1 a port "COMn:".
//   DORINFO1.DEF  13 lines; line 4 a port "COMn" (DORINFOx.DEF on other nodes).
// Lines end in CR LF or LF, trailing blanks and CRs are no part of a value,
// and a Ctrl-Z ends the file. The line numbers are those of the boards'
// own descriptions of the formats (Synchronet's wiki, the DOOR32.SYS
// revision 1 text, the GAP DOOR.SYS table).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kelmar {

enum class DropFileKind { kDoor32Sys, kDoorSys, kDorinfo1Def };

// How the caller reaches the door.
//   kLocal   standard input and output: DOOR32.SYS type 0, a port COM0,
//            and a DOOR32.SYS telnet line without a handle (a negative
//            one: ENiGMA½ writes -1 and runs its doors on standard I/O).
//   kSerial  a serial port: DOOR32.SYS type 1, or a port COMn with n > 0.
//   kTelnet  a connected socket carrying the telnet protocol: DOOR32.SYS
//            type 2 with the socket's descriptor.
enum class CommType { kLocal, kSerial, kTelnet };

struct DropFileConnection {
  CommType comm = CommType::kLocal;
  // The socket's descriptor (kTelnet), the comm handle or port number
  // (kSerial); 0 for kLocal.
  std::int64_t handle = 0;
};

// What the board says the caller's terminal shows beyond plain text. Each
// of them takes ANSI, which is what the door speaks; a caller with plain
// ASCII only is refused.
enum class Emulation { kAnsi, kAvatar, kRip, kMaxGraphics };

struct DropFile {
  DropFileKind kind = DropFileKind::kDoor32Sys;
  DropFileConnection connection;
  std::int64_t baud = 0;
  // DORINFO1.DEF's board name; DOOR32.SYS's "BBSID", the board software's
  // name and version; empty for DOOR.SYS, which names no board.
  std::string bbs_name;
  std::string real_name;
  // The caller's alias; the real name where the file has no alias
  // (DORINFO1.DEF, and DOOR.SYS in its 31-line form).
  std::string handle;
  std::int64_t security_level = 0;
  std::int64_t minutes_left = 0;
  Emulation emulation = Emulation::kAnsi;
  // DORINFO1.DEF gives no node (only its name does).
  std::optional<std::int64_t> node;
  // DOOR.SYS's page length; none where the file gives none or 0.
  std::optional<int> screen_rows;
};

// Why a drop file is refused: the line (from 1) and a one-line message in
// printable ASCII that names what the line should hold, without the file's
// name or the line number ("minutes left is no whole number").
// Bytes of the file are never quoted, so nothing from it reaches a terminal.
// Where the file got far enough to say how the caller is connected, that
// is kept, so that the door can tell the caller too.
struct DropFileProblem {
  int line = 1;
  std::string message;
  std::optional<DropFileConnection> connection;
};

// Reads a drop file's bytes. A file too short for its kind, a number that
// is no number or out of its range, an unknown comm type or emulation, and
// a caller without ANSI are problems.
std::variant<DropFile, DropFileProblem> ParseDropFile(std::string_view bytes);

}  // namespace kelmar
