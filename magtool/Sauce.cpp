/*
 * Reads and writes the 128-byte record at the end of an art file by fixed byte offsets, with
 * numbers low byte first. ReadSauce works backwards from the end of the file, past the record, a
 * comment block and a Ctrl-Z, to find where the content stops. WriteSauce appends the fields one
 * after another, so the order and sizes of its calls are the layout.
 */
#include "magtool/Sauce.h"

namespace kelmar {

namespace {

constexpr std::size_t kRecordSize = 128;
constexpr std::size_t kCommentLineSize = 64;

// A space- or zero-padded field, without its padding.
std::string Field(std::string_view record, std::size_t at, std::size_t size) {
  std::string_view field = record.substr(at, size);
  // The length 2 is given because the literal holds a NUL, at which the view would otherwise stop.
  const std::size_t end = field.find_last_not_of(std::string_view(" \0", 2));
  return std::string(end == std::string_view::npos ? std::string_view() : field.substr(0, end + 1));
}

std::uint16_t Word(std::string_view record, std::size_t at) {
  // Without the casts a byte from 0x80 up could be negative and spoil the other half of the word.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(record[at]) |
                                    (static_cast<unsigned char>(record[at + 1]) << 8));
}

// Cuts a long text and pads a short one, since a field of another size would shift everything
// after it.
void PutField(std::string& out, const std::string& text, std::size_t size, char pad) {
  std::string field = text.substr(0, size);
  field.resize(size, pad);
  out += field;
}

void PutWord(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::optional<Sauce> ReadSauce(std::string_view bytes, std::size_t& content_length) {
  // Set before the early returns, so that a file without a record counts as content in full.
  content_length = bytes.size();
  if (bytes.size() < kRecordSize) return std::nullopt;
  const std::string_view record = bytes.substr(bytes.size() - kRecordSize);
  if (record.substr(0, 7) != "SAUCE00") return std::nullopt;
  Sauce sauce;
  sauce.title = Field(record, 7, 35);
  sauce.author = Field(record, 42, 20);
  sauce.group = Field(record, 62, 20);
  sauce.date = Field(record, 82, 8);
  sauce.data_type = static_cast<std::uint8_t>(record[94]);
  sauce.file_type = static_cast<std::uint8_t>(record[95]);
  sauce.width = Word(record, 96);
  sauce.lines = Word(record, 98);
  const auto comments = static_cast<unsigned char>(record[104]);
  sauce.flags = static_cast<std::uint8_t>(record[105]);
  sauce.font = Field(record, 106, 22);
  std::size_t end = bytes.size() - kRecordSize;
  // Five bytes for "COMNT" and 64 a line: two comment lines make 133. Where "COMNT" does not stand
  // that far back, the bytes stay part of the content.
  const std::size_t block = 5 + comments * kCommentLineSize;
  if (comments > 0 && end >= block && bytes.substr(end - block, 5) == "COMNT") end -= block;
  if (end > 0 && bytes[end - 1] == '\x1A') --end;
  content_length = end;
  return sauce;
}

std::string WriteSauce(const Sauce& sauce, std::uint32_t file_size) {
  std::string out = "\x1A" "SAUCE00";
  PutField(out, sauce.title, 35, ' ');
  PutField(out, sauce.author, 20, ' ');
  PutField(out, sauce.group, 20, ' ');
  PutField(out, sauce.date, 8, ' ');
  // Bytes 90-93 of the record, which ReadSauce passes over.
  PutWord(out, file_size, 4);
  out += static_cast<char>(sauce.data_type);
  out += static_cast<char>(sauce.file_type);
  PutWord(out, sauce.width, 2);
  PutWord(out, sauce.lines, 2);
  PutWord(out, 0, 4);  // tinfo3, tinfo4
  out += '\0';         // no comment lines
  out += static_cast<char>(sauce.flags);
  // Bytes 106-127, which complete the 128; padded with zeros where the other text fields have
  // spaces.
  PutField(out, sauce.font, 22, '\0');
  return out;
}

std::string DescribeSauce(const Sauce& sauce) {
  // Only a date of eight characters is split with hyphens; another length is shown as it stands,
  // and an empty one as "none".
  std::string date = sauce.date.size() == 8
                         ? sauce.date.substr(0, 4) + "-" + sauce.date.substr(4, 2) + "-" + sauce.date.substr(6, 2)
                         : sauce.date;
  return "title \"" + sauce.title + "\", author \"" + sauce.author + "\", group \"" + sauce.group + "\", date " +
         (date.empty() ? "none" : date) + ", " + std::to_string(sauce.width) + " columns, " +
         (sauce.IceColours() ? "iCE colours" : "blink") + ", font \"" + sauce.font + "\"";
}

}  // namespace kelmar
