/*
 * Finds what goes wrong when the reader shows one line, and words each fault for its author.
 * FindLineFaults gathers the bytes that act, then walks the colour codes, then measures length and
 * visible width, and sorts the lot by column at the end. Columns count bytes of the raw line from
 * 1, colour codes included, so that they point into the author's text and not at the screen.
 * VisibleColumns ties the two together and also serves VisibleText.
 */
#include "magtool/LineFaults.h"

#include <algorithm>

#include "files/ColourCodes.h"
#include "files/Line.h"
#include "process/QuotedBytes.h"

namespace kelmar {

namespace {

constexpr int kColumns = 80;

bool IsBackgroundDigit(char c) { return BackgroundDigit(c).has_value(); }
bool IsForegroundDigit(char c) { return ForegroundDigit(c).has_value(); }
// The foreground digits already cover 0-9 and the capitals A-F, so only the small letters are
// added.
bool IsHexDigit(char c) { return IsForegroundDigit(c) || (c >= 'a' && c <= 'f'); }

// One byte of the line between single quotes, escaped as every input byte
// in a message is.
std::string QuotedByte(char byte) {
  // Built by appending: GCC 12 misjudges "'" + temporary (-Wrestrict).
  std::string quoted(1, '\'');
  quoted += EscapeBytes(std::string_view(&byte, 1));
  quoted += '\'';
  return quoted;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The faults of one colour code that starts at i with "@X" or "@x".
void CodeFaults(std::string_view line, std::size_t i, std::vector<LineFault>& faults) {
  const int column = static_cast<int>(i) + 1;
  // substr stops at the end of the line, so a code shorter than four bytes means that the line
  // ended inside it.
  const std::string_view code = line.substr(i, 4);
  if (code.size() < 4) {
    faults.push_back({column, Severity::kError,
                      "the colour code " + QuoteBytes(code) + " is cut off by the end of the line"});
    return;
  }
  const char background = code[2], foreground = code[3];
  if (!IsBackgroundDigit(background)) {
    // Both cases are refused, but an author who wrote "@XF0" meant a real colour and needs another
    // explanation than one who wrote "@XZ0".
    const std::string why =
        IsHexDigit(background) ? " cannot be shown (blink or iCE colours)" : " is no background digit (0-7)";
    faults.push_back({column + 2, Severity::kError,
                      "background " + QuotedByte(background) + why + ": " + QuoteBytes(code) +
                          " keeps the background it found"});
  }
  if (!IsForegroundDigit(foreground)) {
    // Only a small letter has an obvious repair: "@X1e" gets the hint to write "@X1E", while
    // "@X1g" gets none.
    std::string hint = foreground >= 'a' && foreground <= 'f' ? "; write " + QuoteBytes(Upper(code)) : "";
    std::string message = QuotedByte(foreground);
    message += " is no foreground digit (0-9, A-F in capitals): ";
    message += QuoteBytes(code);
    message += " keeps the foreground it found";
    message += hint;
    faults.push_back({column + 3, Severity::kError, message});
  }
}

std::string ControlMessage(unsigned char byte) {
  switch (byte) {
    case 0x07:
      return "byte 07h (\u2022) rings the bell instead of showing";
    case 0x08:
      return "byte 08h (\u25D8) moves the cursor back instead of showing";
    // Stands for 0Ah, as FindActingBytes passes on no byte but 07h, 08h and 0Ah.
    default:
      return "byte 0Ah (\u25D9) moves the cursor down a row instead of showing";
  }
}

// The column (from 1) of each visible character of the line.
// The columns (from 1) of the bytes the reader shows, by its colour-code tokens.
std::vector<int> VisibleColumns(std::string_view line) {
  std::vector<int> columns;
  ForEachColourToken(line, [&](const ColourToken& token) {
    if (token.kind != ColourToken::Kind::kText) return;
    // A token's offset counts from the start of the line, so a text token at offset 4 gives
    // columns 5, 6 and so on.
    for (std::size_t i = 0; i < token.bytes.size(); ++i) columns.push_back(static_cast<int>(token.offset + i) + 1);
  });
  return columns;
}

}  // namespace

std::string VisibleText(std::string_view line) {
  std::string shown;
  for (int column : VisibleColumns(line)) shown += line[static_cast<std::size_t>(column - 1)];
  return shown;
}

std::vector<LineFault> FindActingBytes(std::string_view text) {
  std::vector<LineFault> faults;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0x07 || byte == 0x08 || byte == 0x0A) {
      faults.push_back({static_cast<int>(i) + 1, Severity::kError, ControlMessage(byte)});
    }
  }
  return faults;
}

std::vector<LineFault> FindLineFaults(std::string_view line, LineUse use) {
  std::vector<LineFault> faults = FindActingBytes(line);
  for (std::size_t i = 0; i < line.size();) {
    // An "@" that is the last byte has nothing after it to make a code and counts as text.
    if (line[i] != '@' || i + 1 >= line.size()) {
      ++i;
      continue;
    }
    if (line[i + 1] == 'X') {
      CodeFaults(line, i, faults);
      // Steps over the whole code, faulty or not, so its digits are not looked at again. For a
      // code cut off by the end this passes the line's size and ends the loop.
      i += 4;
      continue;
    }
    // "@x" before a background and a hex digit was meant as a code; the
    // reader shows all four characters.
    if (line[i + 1] == 'x' && i + 3 < line.size() && IsBackgroundDigit(line[i + 2]) && IsHexDigit(line[i + 3])) {
      faults.push_back({static_cast<int>(i) + 2, Severity::kError,
                        "a small x: the reader shows " + QuoteBytes(line.substr(i, 4)) + " as text; write " +
                            QuoteBytes(Upper(line.substr(i, 4)))});
    }
    // The byte after the "@" is used up with it: in "@@X07" the second "@" starts no code here.
    i += 2;
  }
  if (line.size() > Line::kMaxLength) {
    faults.push_back({static_cast<int>(Line::kMaxLength) + 1, Severity::kError,
                      "the line has " + std::to_string(line.size()) + " characters: the reader cuts it after " +
                          std::to_string(Line::kMaxLength)});
  }
  // Width of what shows, from what the reader keeps of the line.
  const std::vector<int> shown = VisibleColumns(line.substr(0, Line::kMaxLength));
  // Long lines are cut before they are measured, so text past the reader's limit adds nothing to
  // the width.
  const int width = static_cast<int>(shown.size());
  if (width > kColumns) {
    // Index 80 is the 81st visible byte, the first that wraps. After a leading "@X07" it stands at
    // column 85.
    faults.push_back({shown[kColumns], Severity::kError,
                      std::to_string(width) + " visible characters pass column 80: the line wraps onto the next row"});
  } else if (width == kColumns) {
    // With exactly 80 the last visible byte is the one to blame. It costs a painted line the next
    // row whatever its place, but a paged line only on the last row, hence the milder warning.
    faults.push_back({shown[kColumns - 1], use == LineUse::kPainted ? Severity::kError : Severity::kWarning,
                      use == LineUse::kPainted
                          ? "80 visible characters pass column 79: the cursor leaves the row and the next row stays blank"
                          : "80 visible characters pass column 79: on the page's last row the page scrolls up a row"});
  }
  // The passes above each add faults in their own order. A stable sort keeps that order for faults
  // that share a column.
  std::stable_sort(faults.begin(), faults.end(),
                   [](const LineFault& a, const LineFault& b) { return a.column < b.column; });
  return faults;
}

}  // namespace kelmar
