/*
 * Turns the text of a tune into a Song, and a Song into the bytes of a module. ParseSource feeds
 * the text to a Parser line by line; the parser remembers which instrument or pattern is open, so
 * the meaning of a line depends on those before it. Instrument lines and pattern rows are written
 * straight into the song's byte arrays in module layout, which leaves ModuleBytes only to join the
 * parts. Any fault ends the parse with a SourceError that carries the line number.
 */
#include "tunes/builder/HscSource.h"

#include <charconv>
#include <map>
#include <sstream>

namespace kelmar::hsc {

namespace {

constexpr std::string_view kNoteNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                             "F#", "G-", "G#", "A-", "A#", "B-"};

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The whole word must be a number: from_chars stops at the first character that does not fit, so
// "12x" leaves end short of the word's end and is refused. It takes no leading blank, plus sign or
// 0x prefix, and a value too large for int comes back as an error, not wrapped.
int Number(int line, const std::string& word, int low, int high, int base = 10) {
  int value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  if (error != std::errc() || end != word.data() + word.size() || value < low || value > high) {
    throw SourceError(line, "'" + word + "' is not a number from " + std::to_string(low) +
                                " to " + std::to_string(high));
  }
  return value;
}

// One operator line: "car" or "mod", then fields.
struct Operator {
  int am = 0, vib = 0, sus = 0, ksr = 0, mult = 0, ksl = 0, level = 0;
  int attack = 0, decay = 0, sustain = 0, release = 0, wave = 0;
};

// Fields may come in any order; one left out stays 0, and of one given twice the last value
// counts. words[0] is "car" or "mod", so reading starts at 1.
Operator ParseOperator(int line, const std::vector<std::string>& words) {
  Operator op;
  // The maps hold pointers into this call's op, with the highest value of each field beside its
  // pointer, so they cannot be shared between calls.
  const std::map<std::string, std::pair<int*, int>> fields = {
      {"mult", {&op.mult, 15}},     {"ksl", {&op.ksl, 3}},         {"level", {&op.level, 63}},
      {"attack", {&op.attack, 15}}, {"decay", {&op.decay, 15}},    {"sustain", {&op.sustain, 15}},
      {"release", {&op.release, 15}}, {"wave", {&op.wave, 3}}};
  const std::map<std::string, int*> flags = {
      {"am", &op.am}, {"vib", &op.vib}, {"sus", &op.sus}, {"ksr", &op.ksr}};
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (auto flag = flags.find(words[i]); flag != flags.end()) {
      *flag->second = 1;
    } else if (auto field = fields.find(words[i]); field != fields.end()) {
      if (i + 1 >= words.size()) throw SourceError(line, words[i] + " needs a value");
      *field->second.first = Number(line, words[++i], 0, field->second.second);
    } else {
      throw SourceError(line, "unknown operator field '" + words[i] + "'");
    }
  }
  return op;
}

// The four flags take bits 7 to 4 and mult the low four, which its limit of 15 keeps clear of the
// flags: sus with mult 1 gives 0x21.
std::uint8_t Characteristic(const Operator& op) {
  return static_cast<std::uint8_t>(op.am << 7 | op.vib << 6 | op.sus << 5 | op.ksr << 4 | op.mult);
}

// The loader swaps the two KSL bits back (it flips bit 7 when bit 6 is
// set), so they are stored swapped.
std::uint8_t Level(const Operator& op) {
  // A ksl of 1 is 0x40 and is stored as 0xC0, 2 stays 0x80, and 3 is 0xC0 and is stored as 0x40.
  // The same flip applied again gives the first value back. The level, at most 63, fills the six
  // bits below.
  int register_bits = op.ksl << 6;
  int stored = register_bits ^ ((register_bits & 0x40) << 1);
  return static_cast<std::uint8_t>(stored | op.level);
}

// At most one of instrument and pattern is 0 or more at a time: opening either closes the other.
// That is how a row after an instrument line, or an operator line after a pattern line, is
// refused.
struct Parser {
  Song song;
  int instrument = -1;   // the instrument whose lines follow
  int pattern = -1;      // the pattern whose rows follow
  // The last row read in the open pattern; -1 lets row 0 come first.
  int last_row = -1;
  bool have_order = false;

  void Line(int number, std::string_view text) {
    // A comment starts with '#' at the start of the line or after a blank
    // (the '#' of a sharp, as in F#4, follows a letter).
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
        text = text.substr(0, i);
        break;
      }
    }
    // Words are taken after the comment is cut, so a line with only a comment counts as blank, and
    // Row never sees the comment either.
    std::vector<std::string> words = Words(text);
    if (words.empty()) return;
    const std::string& key = words[0];
    if (key == "title") {
      auto open = text.find('"');
      auto close = text.rfind('"');
      // The two positions are equal when there is no quote (both npos) and when there is just one,
      // so this one test covers both.
      if (open == close) throw SourceError(number, "title needs a quoted name");
      song.title = std::string(text.substr(open + 1, close - open - 1));
    } else if (key == "trailing-zeros") {
      if (words.size() != 2) throw SourceError(number, "trailing-zeros needs one count");
      song.trailing_zeros = Number(number, words[1], 0, 16);
    } else if (key == "order") {
      Order(number, words);
    } else if (key == "instrument") {
      if (words.size() < 2) throw SourceError(number, "instrument needs a number");
      instrument = Number(number, words[1], 0, kHscInstrumentCount - 1);
      pattern = -1;
    } else if (key == "car" || key == "mod" || key == "feedback") {
      InstrumentLine(number, words);
    } else if (key == "pattern") {
      if (words.size() != 2) throw SourceError(number, "pattern needs one number");
      int n = Number(number, words[1], 0, kHscMaxPatterns - 1);
      // The number has to equal the count of patterns so far, so it is also the index of the array
      // added next: after 0 and 1 only 2 is taken.
      if (n != static_cast<int>(song.patterns.size())) {
        throw SourceError(number, "patterns must come in order 0, 1, 2, ...");
      }
      // The new pattern starts as all zero bytes, so a row the source leaves out reads the same as
      // nine cells of "--- ..".
      song.patterns.emplace_back();
      pattern = n;
      instrument = -1;
      last_row = -1;
    } else if (pattern >= 0) {
      Row(number, text, words);
    } else {
      throw SourceError(number, "unknown line '" + key + "'");
    }
  }

  void Order(int number, const std::vector<std::string>& words) {
    if (have_order) throw SourceError(number, "a second order line");
    have_order = true;
    for (std::size_t i = 1; i < words.size(); ++i) {
      song.order.push_back(static_cast<std::uint8_t>(Number(number, words[i], 0, kHscMaxPatterns - 1)));
    }
    // The list must stay shorter than kHscOrderSize so that ModuleBytes has room for at least one
    // end entry.
    if (song.order.empty() || song.order.size() >= kHscOrderSize) {
      throw SourceError(number, "the order list needs 1 to 50 positions");
    }
  }

  void InstrumentLine(int number, const std::vector<std::string>& words) {
    if (instrument < 0) throw SourceError(number, words[0] + " outside an instrument");
    std::uint8_t* bytes = song.instruments.data() + instrument * kHscInstrumentSize;
    if (words[0] == "feedback") {
      // feedback N (fm|additive) [finetune N]
      if (words.size() < 3) throw SourceError(number, "feedback needs a value and fm or additive");
      int feedback = Number(number, words[1], 0, 7);
      int connection = 0;
      if (words[2] == "additive") connection = 1;
      else if (words[2] != "fm") throw SourceError(number, "connection is fm or additive");
      int finetune = 0;
      if (words.size() == 5 && words[3] == "finetune") finetune = Number(number, words[4], 0, 15);
      else if (words.size() != 3) throw SourceError(number, "after the connection only finetune N");
      // Feedback sits above the connection bit: 5 with additive gives 5 * 2 + 1 = 11. The finetune
      // takes the high half of its byte, so 3 is stored as 0x30.
      bytes[8] = static_cast<std::uint8_t>(feedback << 1 | connection);
      bytes[11] = static_cast<std::uint8_t>(finetune << 4);
      return;
    }
    Operator op = ParseOperator(number, words);
    bool carrier = words[0] == "car";
    // The two operators are interleaved: each pair of bytes holds the carrier's first, then the
    // modulator's. Bytes 8 and 11 belong to the feedback line, so the three lines may come in any
    // order.
    bytes[carrier ? 0 : 1] = Characteristic(op);
    bytes[carrier ? 2 : 3] = Level(op);
    // Two values of at most 15 share a byte: attack 15 with decay 2 gives 0xF2.
    bytes[carrier ? 4 : 5] = static_cast<std::uint8_t>(op.attack << 4 | op.decay);
    bytes[carrier ? 6 : 7] = static_cast<std::uint8_t>(op.sustain << 4 | op.release);
    bytes[carrier ? 9 : 10] = static_cast<std::uint8_t>(op.wave);
  }

  // "RR cell | cell | ... " with nine cells of "<note> <effect>".
  void Row(int number, std::string_view text, const std::vector<std::string>& words) {
    int row = Number(number, words[0], 0, kHscRows - 1);
    if (row <= last_row) throw SourceError(number, "rows must rise within a pattern");
    last_row = row;
    // words[0] is the first word of the line, so find meets it at its own place and the rest
    // begins right after the row number.
    std::string_view rest = text.substr(text.find(words[0]) + words[0].size());
    std::vector<std::string_view> cells;
    while (true) {
      auto bar = rest.find('|');
      cells.push_back(rest.substr(0, bar));
      if (bar == std::string_view::npos) break;
      rest = rest.substr(bar + 1);
    }
    if (cells.size() != kHscChannels) throw SourceError(number, "a row has nine cells");
    // A row is nine cells of two bytes, note then effect, so row 2 starts at byte 36.
    std::uint8_t* bytes = song.patterns[pattern].data() + row * kHscChannels * 2;
    for (int channel = 0; channel < kHscChannels; ++channel) {
      std::vector<std::string> parts = Words(cells[channel]);
      if (parts.size() != 2) throw SourceError(number, "a cell is a note and an effect");
      Cell(number, parts[0], parts[1], bytes + channel * 2);
    }
  }

  static void Cell(int number, const std::string& note, const std::string& effect, std::uint8_t* out) {
    // An effect of ".." gives the same byte as "00"; only an instrument change tells them apart.
    int effect_byte = effect == ".." ? 0 : Number(number, effect, 0, 255, 16);
    if (effect != ".." && effect.size() != 2) throw SourceError(number, "an effect is two hex digits");
    if (note == "---") {
      out[0] = 0;
    } else if (note == "off") {
      out[0] = kHscKeyOff;
    } else if (note.size() > 1 && note[0] == 'i') {
      // Instrument change: the instrument goes in the effect byte.
      if (effect != "..") throw SourceError(number, "an instrument change takes no effect");
      out[0] = kHscInstrumentChange;
      out[1] = static_cast<std::uint8_t>(Number(number, note.substr(1), 0, kHscInstrumentCount - 1));
      return;
    } else {
      int semitone = -1;
      for (int i = 0; i < 12; ++i) {
        // The length of three leaves exactly one character for the octave after the two of the
        // name.
        if (note.size() == 3 && note.compare(0, 2, kNoteNames[i]) == 0) semitone = i;
      }
      if (semitone < 0) throw SourceError(number, "'" + note + "' is not a note like C-4 or F#2");
      int octave = Number(number, note.substr(2), 0, 7);
      // Notes count from 1 because 0 means no note: C-4 is 4 * 12 + 0 + 1 = 49, F#2 is 31, and the
      // highest, B-7, is 96.
      out[0] = static_cast<std::uint8_t>(octave * 12 + semitone + 1);
    }
    out[1] = static_cast<std::uint8_t>(effect_byte);
  }
};

}  // namespace

Song ParseSource(std::string_view text) {
  Parser parser;
  int number = 0;
  while (!text.empty()) {
    ++number;
    auto end = text.find('\n');
    parser.Line(number, text.substr(0, end));
    if (end == std::string_view::npos) break;
    text = text.substr(end + 1);
  }
  // These checks concern the whole text, so their errors carry the number of the last line read.
  if (parser.song.patterns.empty()) throw SourceError(number, "no pattern");
  if (!parser.have_order) throw SourceError(number, "no order line");
  // The order line may stand before the patterns it names, so its entries can be checked only once
  // all lines are read.
  for (std::uint8_t entry : parser.song.order) {
    if (entry >= parser.song.patterns.size()) {
      throw SourceError(number, "the order list names pattern " + std::to_string(entry) +
                                    ", which is not defined");
    }
  }
  return parser.song;
}

// Expects a song as ParseSource leaves it. The order list is written at its full fixed size
// whatever its length, so the patterns start at the same offset in every module.
std::vector<std::uint8_t> ModuleBytes(const Song& song) {
  std::vector<std::uint8_t> bytes(song.instruments.begin(), song.instruments.end());
  for (std::size_t i = 0; i < kHscOrderSize; ++i) {
    bytes.push_back(i < song.order.size() ? song.order[i] : kHscOrderEnd);
  }
  for (const auto& pattern : song.patterns) bytes.insert(bytes.end(), pattern.begin(), pattern.end());
  return bytes;
}

}  // namespace kelmar::hsc
