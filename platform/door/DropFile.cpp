#include "platform/door/DropFile.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace kelmar {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kSmallest = std::numeric_limits<std::int32_t>::min();

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  text = TrimEnd(text);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// The lines of the file up to a Ctrl-Z, each without its CR and trailing
// blanks. A last line end adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  // Without a Ctrl-Z, find gives npos and substr keeps everything.
  bytes = bytes.substr(0, bytes.find(kCtrlZ));
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    lines.push_back(TrimEnd(bytes.substr(0, end)));
    // The last line has no line end. Going on would compute npos + 1, which wraps to 0, remove
    // nothing and loop forever.
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::int64_t> WholeNumber(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the end is compared too: "12a" is
  // refused rather than read as 12. A leading minus is accepted, a plus is not, and a value too
  // large for 64 bits gives nullopt.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "COM1:" or "COM1" in either case: the port's number.
std::optional<std::int64_t> PortNumber(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.back() == ':') text.remove_suffix(1);
  // With the colon gone, this leaves "COM" and one to three characters for the number.
  if (text.size() < 4 || text.size() > 6) return std::nullopt;
  for (std::size_t i = 0; i < 3; ++i) {
    // Clearing bit 0x20 turns a lower-case ASCII letter into its capital: 'c' is 0x63 and becomes
    // 0x43.
    if ((text[i] & ~0x20) != "COM"[i]) return std::nullopt;
  }
  // WholeNumber takes a minus sign, so "COM-1" would otherwise be port -1.
  if (text[3] == '-' || text[3] == '+') return std::nullopt;
  return WholeNumber(text.substr(3));
}

// Only text is folded to capitals, so upper must be given in capitals already.
bool SameLetters(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
    if (c != upper[i]) return false;
  }
  return true;
}

// Port 0 gives the default connection, which is kLocal with handle 0.
DropFileConnection PortConnection(std::int64_t port) {
  return port == 0 ? DropFileConnection{} : DropFileConnection{CommType::kSerial, port};
}

// Carries a problem from Fields::Refuse out through a reader to ParseDropFile, so that the readers
// need no error checks of their own.
struct Refusal {
  DropFileProblem problem;
};

// The file's lines, read field by field; a field that is missing or
// malformed refuses the file with its line.
class Fields {
 public:
  explicit Fields(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}

  std::size_t Count() const { return lines_.size(); }

  // Lines count from 1, so line must be at least 1; a line past the end is refused. Optional lines
  // therefore need a Count check first.
  std::string_view Text(int line, std::string_view what) const {
    if (static_cast<std::size_t>(line) > lines_.size()) {
      Refuse(line, "the file ends after line " + std::to_string(lines_.size()) + ", before " + std::string(what));
    }
    return lines_[static_cast<std::size_t>(line) - 1];
  }

  std::int64_t Number(int line, std::string_view what, std::int64_t low = 0, std::int64_t high = kLargest) const {
    const std::optional<std::int64_t> value = WholeNumber(Trim(Text(line, what)));
    if (!value || *value < low || *value > high) {
      Refuse(line, std::string(what) + " is no whole number from " + std::to_string(low) + " to " +
                       std::to_string(high));
    }
    // Reached only with a value in range, since Refuse never returns.
    return *value;
  }

  // The number at the front of the line ("2400 BAUD,N,8,1").
  std::int64_t LeadingNumber(int line, std::string_view what) const {
    std::string_view text = Trim(Text(line, what));
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // "2400 BAUD,N,8,1" has four leading digits and gives 2400. With no digit in front the piece
    // is empty, and WholeNumber returns nullopt. A sign is no digit here, so negative numbers are
    // refused.
    const std::optional<std::int64_t> value = WholeNumber(text.substr(0, digits));
    if (!value || *value > kLargest) Refuse(line, std::string(what) + " does not start with a whole number");
    return *value;
  }

  // Call this before reading further fields: Refuse copies whatever connection is held at that
  // moment.
  void Connected(const DropFileConnection& connection) { connection_ = connection; }

  [[noreturn]] void Refuse(int line, std::string message) const {
    throw Refusal{DropFileProblem{line, std::move(message), connection_}};
  }

 private:
  std::vector<std::string_view> lines_;
  std::optional<DropFileConnection> connection_;
};

std::string NameOrElse(std::string_view name, std::string_view fallback) {
  return std::string(name.empty() ? fallback : name);
}

DropFile ReadDoor32Sys(Fields& fields) {
  DropFile file;
  file.kind = DropFileKind::kDoor32Sys;
  const std::int64_t comm = fields.Number(1, "the comm type", 0, 2);
  // Negative handles are let through because a telnet line may carry -1, which the branches below
  // leave as the default local connection.
  const std::int64_t handle = fields.Number(2, "the comm or socket handle", kSmallest, kLargest);
  if (comm == 1) {
    file.connection = {CommType::kSerial, handle};
  } else if (comm == 2 && handle >= 0) {
    file.connection = {CommType::kTelnet, handle};
  }
  fields.Connected(file.connection);
  file.baud = fields.Number(3, "the baud rate");
  file.bbs_name = fields.Text(4, "the BBSID");
  file.real_name = fields.Text(6, "the user's real name");
  file.handle = NameOrElse(fields.Text(7, "the user's handle"), file.real_name);
  file.security_level = fields.Number(8, "the security level");
  file.minutes_left = fields.Number(9, "the minutes left");
  // Number has already limited the value to 0 to 4, so the default case is 4 alone. Case 0 needs
  // no break, because Refuse throws.
  switch (fields.Number(10, "the emulation", 0, 4)) {
    case 0:
      fields.Refuse(10, "the emulation is 0 (ASCII): the door needs a terminal that takes ANSI");
    case 1: file.emulation = Emulation::kAnsi; break;
    case 2: file.emulation = Emulation::kAvatar; break;
    case 3: file.emulation = Emulation::kRip; break;
    default: file.emulation = Emulation::kMaxGraphics; break;
  }
  file.node = fields.Number(11, "the node number");
  return file;
}

DropFile ReadDoorSys(Fields& fields) {
  DropFile file;
  file.kind = DropFileKind::kDoorSys;
  file.connection = PortConnection(*PortNumber(fields.Text(1, "the comm port")));
  fields.Connected(file.connection);
  file.baud = fields.Number(2, "the baud rate");
  file.node = fields.Number(4, "the node number");
  file.real_name = fields.Text(10, "the user's full name");
  file.security_level = fields.Number(15, "the security level");
  file.minutes_left = fields.Number(19, "the minutes remaining");
  const std::string_view graphics = Trim(fields.Text(20, "the graphics mode"));
  // NG with "ANSI supported" on line 39 of the extended form is a caller
  // whose terminal takes ANSI.
  const bool ansi_in_ng = fields.Count() >= 39 && SameLetters(Trim(fields.Text(39, "")), "Y");
  if (SameLetters(graphics, "NG") || SameLetters(graphics, "7E")) {
    if (!ansi_in_ng) fields.Refuse(20, "the graphics mode is not GR: the door needs a terminal that takes ANSI");
  } else if (!SameLetters(graphics, "GR")) {
    fields.Refuse(20, "the graphics mode is none of GR, NG and 7E");
  }
  const std::int64_t rows = fields.Number(21, "the page length", 0, 255);
  // A page length of 0 leaves screen_rows empty, so it reads as not given.
  if (rows > 0) file.screen_rows = static_cast<int>(rows);
  // The count is checked first, because Text would refuse a 31-line file here. A missing or blank
  // alias becomes the real name.
  const std::string_view alias = fields.Count() >= 36 ? fields.Text(36, "") : std::string_view();
  file.handle = NameOrElse(alias, file.real_name);
  return file;
}

DropFile ReadDorinfo1Def(Fields& fields) {
  DropFile file;
  file.kind = DropFileKind::kDorinfo1Def;
  file.bbs_name = fields.Text(1, "the BBS name");
  file.connection = PortConnection(*PortNumber(fields.Text(4, "the comm port")));
  fields.Connected(file.connection);
  file.baud = fields.LeadingNumber(5, "the baud rate");
  const std::string_view first = fields.Text(7, "the caller's first name");
  const std::string_view last = fields.Text(8, "the caller's last name");
  file.real_name = std::string(first);
  // The space goes in only between two names, so a caller with just one gets no stray blank.
  if (!first.empty() && !last.empty()) file.real_name += ' ';
  file.real_name += last;
  file.handle = file.real_name;
  // 0 is plain text; boards write 1 for ANSI, RBBS wrote 2.
  if (fields.Number(10, "the graphics") == 0) {
    fields.Refuse(10, "the graphics is 0 (ASCII): the door needs a terminal that takes ANSI");
  }
  file.security_level = fields.Number(11, "the security level");
  file.minutes_left = fields.Number(12, "the minutes remaining");
  return file;
}

}  // namespace

std::variant<DropFile, DropFileProblem> ParseDropFile(std::string_view bytes) {
  Fields fields(SplitLines(bytes));
  try {
    if (fields.Count() == 0) fields.Refuse(1, "the file is empty");
    if (PortNumber(fields.Text(1, ""))) return ReadDoorSys(fields);
    if (fields.Count() >= 4 && PortNumber(fields.Text(4, ""))) return ReadDorinfo1Def(fields);
    // Any whole number leads here, even one out of range: a first line of 7 is then refused by
    // Number, with a message about the comm type.
    if (WholeNumber(Trim(fields.Text(1, "")))) return ReadDoor32Sys(fields);
    fields.Refuse(1, "no drop file the door reads: line 1 is no DOOR32.SYS comm type and no DOOR.SYS port, "
                     "and line 4 no DORINFO1.DEF port");
  } catch (const Refusal& refusal) {
    return refusal.problem;
  }
}

}  // namespace kelmar
