/*
 * Checks ParseDropFile against drop files of three kinds, DOOR32.SYS, DOOR.SYS and DORINFO1.DEF,
 * built in memory as strings. BoardCases pairs the bytes with the values expected from them, and
 * two tests share it: one parses the bytes as they are, the other parses them again in altered
 * layouts that must give the same values. The remaining tests look at refusals: the line blamed, a
 * part of the message, the connection kept for telling the caller, and the absence of raw file
 * bytes in the message.
 */
#include "platform/door/DropFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kelmar {
namespace {

// Every line gets an end, the last one too, so an empty string in the list becomes an empty line
// and still counts in the numbering.
std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string out;
  for (const std::string& line : lines) out += line + end;
  return out;
}

// A DOOR.SYS as a board on a telnet node writes it, in the 52-line form;
// `changed` replaces lines (from 1), `count` cuts it to its first lines.
std::string DoorSys(const std::map<int, std::string>& changed = {}, std::size_t count = 52) {
  std::vector<std::string> lines = {
      "COM1:", "38400", "8", "3", "38400", "Y", "N", "Y", "Y", "Ada Lindqvist", "Uppsala, Sweden",
      "018-555-0101", "018-555-0102", "", "50", "212", "03/14/24", "3540", "59", "GR", "24", "N",
      "1,2,3", "1", "12/31/30", "77", "Z", "4", "19", "0", "9999", "05/06/71", "/bbs/data/", "/bbs/msgs/",
      "The Sysop", "Nightjar", "none", "Y", "N", "Y", "7", "0", "03/01/24", "21:15", "21:15", "32768",
      "0", "120", "880", "", "0", "31"};
  // Keys have to be from 1 to 52, as the index is not checked. Replacing before the cut keeps
  // every such key valid whatever the count; a changed line past the cut just disappears.
  for (const auto& [line, text] : changed) lines[line - 1] = text;
  lines.resize(count);
  return Join(lines);
}

// The reference leads into the argument, so with a temporary it may be used only within the same
// full expression, as the calls below do. A refusal is reported as a non-fatal failure and an
// empty DropFile is returned, so the remaining boards are still checked.
const DropFile& Parsed(const std::variant<DropFile, DropFileProblem>& result) {
  static const DropFile kNone;
  if (const auto* problem = std::get_if<DropFileProblem>(&result)) {
    ADD_FAILURE() << "refused at line " << problem->line << ": " << problem->message;
    return kNone;
  }
  return std::get<DropFile>(result);
}

// The cases fill this by position, so the order of the fields matters. handle is the connection's
// number, while handle_name is the caller's alias. node and rows are empty where the file gives no
// usable value: DORINFO1.DEF has neither, and a DOOR.SYS page length of 0 counts as none.
struct Expected {
  DropFileKind kind;
  CommType comm;
  std::int64_t handle;
  std::int64_t baud;
  std::string bbs_name, real_name, handle_name;
  std::int64_t security, minutes;
  Emulation emulation;
  std::optional<std::int64_t> node;
  std::optional<int> rows;
};

// board is only a label for failure messages; the parser never gets it.
struct BoardCase {
  const char* board;
  std::string bytes;
  Expected expected;
};

std::vector<BoardCase> BoardCases() {
  using K = DropFileKind;
  using C = CommType;
  // The handle decides together with the comm type: type 2 with handle 0 stays telnet, but type 2
  // with -1 is expected as local. Each local connection is expected with handle 0, even where the
  // file says -1.
  return {
      // Synchronet, I/O method Socket: the client's socket, 1 for ANSI.
      {"synchronet socket",
       Join({"2", "7", "38400", "Synchronet BBS for Linux Version 3.20a", "12", "Ada Lindqvist", "Nightjar", "50",
             "59", "1", "3"}),
       {K::kDoor32Sys, C::kTelnet, 7, 38400, "Synchronet BBS for Linux Version 3.20a", "Ada Lindqvist", "Nightjar",
        50, 59, Emulation::kAnsi, 3, std::nullopt}},
      // Synchronet, I/O method Standard: type 0 with an invalid handle.
      {"synchronet standard",
       Join({"0", "-1", "38400", "Synchronet BBS for Linux Version 3.20a", "12", "Ada Lindqvist", "Nightjar", "50",
             "59", "1", "3"}),
       {K::kDoor32Sys, C::kLocal, 0, 38400, "Synchronet BBS for Linux Version 3.20a", "Ada Lindqvist", "Nightjar",
        50, 59, Emulation::kAnsi, 3, std::nullopt}},
      // Mystic on Linux: LF line ends, telnet type with handle 0.
      {"mystic", Join({"2", "0", "38400", "Mystic 1.12", "5", "Ada Lindqvist", "Nightjar", "20", "60", "1", "2"}, "\n"),
       {K::kDoor32Sys, C::kTelnet, 0, 38400, "Mystic 1.12", "Ada Lindqvist", "Nightjar", 20, 60, Emulation::kAnsi, 2,
        std::nullopt}},
      // ENiGMA½ writes a telnet type with no handle and runs the door on
      // standard I/O.
      {"enigma", Join({"2", "-1", "115200", "Nightjar's Nest", "1", "Ada Lindqvist", "nightjar", "30", "546", "1", "4"}),
       {K::kDoor32Sys, C::kLocal, 0, 115200, "Nightjar's Nest", "Ada Lindqvist", "nightjar", 30, 546,
        Emulation::kAnsi, 4, std::nullopt}},
      // Emulations 2 to 4 take ANSI as well; an empty alias is the real name.
      {"door32 avatar", Join({"1", "3", "19200", "EleBBS", "1", "Ada Lindqvist", "", "10", "5", "2", "1"}),
       {K::kDoor32Sys, C::kSerial, 3, 19200, "EleBBS", "Ada Lindqvist", "Ada Lindqvist", 10, 5, Emulation::kAvatar, 1,
        std::nullopt}},
      {"door32 max graphics", Join({"2", "12", "0", "GameSrv", "1", "Ada", "Ada", "10", "5", "4", "1"}),
       {K::kDoor32Sys, C::kTelnet, 12, 0, "GameSrv", "Ada", "Ada", 10, 5, Emulation::kMaxGraphics, 1, std::nullopt}},
      {"door.sys 52 lines", DoorSys(),
       {K::kDoorSys, C::kSerial, 1, 38400, "", "Ada Lindqvist", "Nightjar", 50, 59, Emulation::kAnsi, 3, 24}},
      // Local mode; NG but the caller's terminal takes ANSI (line 39).
      {"door.sys local, ANSI in NG", DoorSys({{1, "COM0:"}, {20, "NG"}, {39, "Y"}, {21, "0"}}),
       {K::kDoorSys, C::kLocal, 0, 38400, "", "Ada Lindqvist", "Nightjar", 50, 59, Emulation::kAnsi, 3,
        std::nullopt}},
      // The original 31-line form has no alias; a port without a colon.
      {"door.sys 31 lines", DoorSys({{1, "com2"}, {20, "gr"}}, 31),
       {K::kDoorSys, C::kSerial, 2, 38400, "", "Ada Lindqvist", "Ada Lindqvist", 50, 59, Emulation::kAnsi, 3, 24}},
      {"dorinfo1.def",
       Join({"Nightjar's Nest", "The", "Sysop", "COM0", "38400 BAUD,N,8,1", "0", "ADA", "LINDQVIST", "Uppsala", "1",
             "50", "59", "-1"}),
       {K::kDorinfo1Def, C::kLocal, 0, 38400, "Nightjar's Nest", "ADA LINDQVIST", "ADA LINDQVIST", 50, 59,
        Emulation::kAnsi, std::nullopt, std::nullopt}},
      // ENiGMA½'s: a bare rate, one name, RBBS's 2 for ANSI.
      {"dorinfo1.def bare rate",
       Join({"Nightjar's Nest", "sysop", "sysop", "COM1", "57600", "0", "nightjar", "", "", "2", "30", "546", "-1"}),
       {K::kDorinfo1Def, C::kSerial, 1, 57600, "Nightjar's Nest", "nightjar", "nightjar", 30, 546, Emulation::kAnsi,
        std::nullopt, std::nullopt}},
  };
}

void ExpectFile(const DropFile& got, const Expected& want, const std::string& where) {
  // Names the board, and the layout where there is one, in each failure below; the checks are
  // non-fatal, so one run shows all the fields that differ.
  SCOPED_TRACE(where);
  EXPECT_EQ(got.kind, want.kind);
  EXPECT_EQ(got.connection.comm, want.comm);
  EXPECT_EQ(got.connection.handle, want.handle);
  EXPECT_EQ(got.baud, want.baud);
  EXPECT_EQ(got.bbs_name, want.bbs_name);
  EXPECT_EQ(got.real_name, want.real_name);
  EXPECT_EQ(got.handle, want.handle_name);
  EXPECT_EQ(got.security_level, want.security);
  EXPECT_EQ(got.minutes_left, want.minutes);
  EXPECT_EQ(got.emulation, want.emulation);
  EXPECT_EQ(got.node, want.node);
  EXPECT_EQ(got.screen_rows, want.rows);
}

TEST(DropFile, ReadsWhatTheBoardsWrite) {
  // The parser gets bytes without a file name, so the expected kind also shows that the format is
  // told from the content.
  for (const BoardCase& c : BoardCases()) ExpectFile(Parsed(ParseDropFile(c.bytes)), c.expected, c.board);
}

// CR LF or LF, blanks after a value, a Ctrl-Z and what follows it, and
// lines past the last one read change nothing.
TEST(DropFile, LineEndsAndBlanksChangeNothing) {
  for (const BoardCase& c : BoardCases()) {
    std::string lf, padded;
    for (char ch : c.bytes) {
      // The CR is dropped from both copies, and padded gets its own back after the blanks: "2\r\n"
      // becomes "2\n" in lf and "2 \t\r\n" in padded. Boards that write a bare LF thus end up in
      // the same two forms.
      if (ch == '\r') continue;
      if (ch == '\n') padded += " \t\r";
      lf += ch;
      padded += ch;
    }
    // The text after the Ctrl-Z starts like a DOOR.SYS, so reading on past it could show. Its
    // literal is split because the C of COM1 would otherwise be taken as another hex digit of the
    // escape.
    const std::vector<std::pair<const char*, std::string>> forms = {
        {"LF", lf},
        {"blanks", padded},
        {"no last line end", lf.substr(0, lf.size() - 1)},
        {"Ctrl-Z", c.bytes + "\x1A" "COM1:\r\ngarbage"},
        {"more lines", c.bytes + "\r\nextra\r\n\r\n"},
    };
    for (const auto& [form, bytes] : forms) {
      ExpectFile(Parsed(ParseDropFile(bytes)), c.expected, std::string(c.board) + ", " + form);
    }
  }
}

TEST(DropFile, RefusesAMalformedFileAtItsLine) {
  const std::string door32 = Join({"2", "9", "38400", "BBS", "1", "Ada", "Ada", "10", "30", "1", "1"});
  // Each call starts from a fresh valid file and spoils one line, counted from 1, so the refusal
  // can only come from that line.
  auto door32_with = [&](int line, const std::string& text) {
    std::vector<std::string> lines = {"2", "9", "38400", "BBS", "1", "Ada", "Ada", "10", "30", "1", "1"};
    lines[line - 1] = text;
    return Join(lines);
  };
  const std::string dorinfo_start = Join({"BBS", "A", "B", "COM0", "38400 BAUD,N,8,1", "0", "ADA", "L", "X"});
  const struct {
    const char* what;
    std::string bytes;
    int line;
    std::string message;  // a part of it
  } cases[] = {
      {"empty", "", 1, "empty"},
      {"only a Ctrl-Z", "\x1A" "2\r\n", 1, "empty"},
      {"no kind", Join({"hello", "world", "", "nothing"}), 1, "no drop file"},
      {"door32 too short", door32.substr(0, door32.find("10\r\n")), 8, "ends after line 7, before the security level"},
      {"comm type 3", door32_with(1, "3"), 1, "the comm type is no whole number from 0 to 2"},
      {"handle no number", door32_with(2, "socket"), 2, "handle is no whole number"},
      {"handle too large", door32_with(2, "4294967296"), 2, "handle is no whole number"},
      {"minutes negative", door32_with(9, "-5"), 9, "the minutes left is no whole number from 0"},
      {"minutes with a fraction", door32_with(9, "12.5"), 9, "the minutes left is no whole number"},
      {"node far out of range", door32_with(11, "99999999999999999999"), 11, "the node number"},
      {"ASCII caller", door32_with(10, "0"), 10, "0 (ASCII): the door needs a terminal that takes ANSI"},
      {"emulation 5", door32_with(10, "5"), 10, "the emulation is no whole number from 0 to 4"},
      {"door.sys too short", DoorSys({}, 20), 21, "ends after line 20, before the page length"},
      {"door.sys NG", DoorSys({{20, "NG"}}), 20, "not GR"},
      {"door.sys 7E", DoorSys({{20, "7E"}, {39, "N"}}), 20, "not GR"},
      {"door.sys graphics unknown", DoorSys({{20, "RIP"}}), 20, "none of GR, NG and 7E"},
      {"door.sys page length", DoorSys({{21, "many"}}), 21, "the page length is no whole number from 0 to 255"},
      {"door.sys port only", "COM1:\r\n", 2, "before the baud rate"},
      {"dorinfo rate", Join({"BBS", "A", "B", "COM0", "fast", "0", "ADA", "L", "X", "1", "5", "5", "-1"}), 5,
       "the baud rate does not start with a whole number"},
      {"dorinfo ASCII caller", dorinfo_start + Join({"0", "5", "5", "-1"}), 10, "0 (ASCII)"},
      {"dorinfo too short", dorinfo_start + Join({"1", "5"}), 12, "before the minutes remaining"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The result needs a name of its own, since get_if returns a pointer into it.
    const auto result = ParseDropFile(c.bytes);
    const auto* problem = std::get_if<DropFileProblem>(&result);
    // This one is fatal because the pointer is used right below; a file accepted by mistake
    // therefore ends the test and the later cases do not run.
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->line, c.line);
    EXPECT_NE(problem->message.find(c.message), std::string::npos) << problem->message;
  }
}

// A refusal after the connection lines keeps the connection, so the door
// can tell the caller why; its message quotes no byte of the file.
TEST(DropFile, ARefusalKeepsTheConnectionAndQuotesNoByte) {
  const std::string ascii = Join({"2", "9", "38400", "BBS", "1", "Ada", "Ada", "10", "30", "0", "1"});
  // Had the file been accepted, std::get would throw, which GoogleTest reports as a failure of
  // this test.
  const auto refused = std::get<DropFileProblem>(ParseDropFile(ascii));
  ASSERT_TRUE(refused.connection.has_value());
  EXPECT_EQ(refused.connection->comm, CommType::kTelnet);
  EXPECT_EQ(refused.connection->handle, 9);

  // Here the comm type itself is out of range, so there is no connection to keep.
  EXPECT_FALSE(std::get<DropFileProblem>(ParseDropFile(Join({"7", "9"}))).connection.has_value());

  const std::string hostile = Join({"2", "9", "38400", "BBS", "1", "Ada", "Ada", "10", "\x1b[2J\x9b" "1m\xff", "1"});
  const auto problem = std::get<DropFileProblem>(ParseDropFile(hostile));
  EXPECT_EQ(problem.line, 9);
  // Both bounds together catch high bytes whether char is signed or not: 0xFF is either -1, below
  // 0x20, or 255, above 0x7E.
  for (char c : problem.message) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << problem.message;
}

}  // namespace
}  // namespace kelmar
