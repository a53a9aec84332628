/*
 * Cuts a TrueType font down to the glyphs that a list of characters needs and writes them as a new
 * font. A reader class indexes the font's tables, checks the required ones and picks one Unicode
 * character map. SubsetTrueType then numbers the glyphs anew, follows composites to their
 * components, copies outlines and metrics in the new order and rebuilds the tables that depend on
 * it. The directory and the tables are laid out last, and the whole-file checksum is set once all
 * other bytes stand. The reader holds views of the caller's data, which must outlive it.
 */
#include "magtool/FontSubset.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

namespace kelmar {

namespace {

// Big-endian numbers at a place in the font, every read checked against
// its end.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}

  std::uint16_t U16(std::size_t at) const {
    Need(at, 2);
    return static_cast<std::uint16_t>(Byte(at) << 8 | Byte(at + 1));
  }
  std::uint32_t U32(std::size_t at) const {
    Need(at, 4);
    return static_cast<std::uint32_t>(U16(at)) << 16 | U16(at + 2);
  }
  std::string_view Slice(std::size_t at, std::size_t length) const {
    Need(at, length);
    return data_.substr(at, length);
  }

 private:
  // The cast to unsigned char keeps bytes from 80h up from being extended with their sign when
  // they are shifted and joined.
  unsigned Byte(std::size_t at) const { return static_cast<unsigned char>(data_[at]); }
  void Need(std::size_t at, std::size_t length) const {
    // Written as a subtraction so that a huge offset plus length cannot wrap round and pass: at 10
    // of 12 bytes, a read of 4 fails because 4 is more than the 2 left.
    if (at > data_.size() || length > data_.size() - at) {
      throw FontSubsetProblem("a table runs past the end of the font");
    }
  }
  std::string_view data_;
};

void PutU16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value >> 8 & 0xFF);
  out += static_cast<char>(value & 0xFF);
}
void PutU32(std::string& out, std::uint32_t value) {
  PutU16(out, value >> 16);
  PutU16(out, value & 0xFFFF);
}
void SetU16(std::string& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<char>(value >> 8 & 0xFF);
  out[at + 1] = static_cast<char>(value & 0xFF);
}
void SetU32(std::string& out, std::size_t at, std::uint32_t value) {
  SetU16(out, at, value >> 16);
  SetU16(out, at + 2, value & 0xFFFF);
}
void PadTo4(std::string& out) {
  while (out.size() % 4 != 0) out += '\0';
}

// The sum of a table's 32-bit words, the last one padded with zeros.
std::uint32_t Checksum(std::string_view table) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < table.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // The five bytes 01 02 03 04 05 give the words 01020304h and 05000000h, so the sum is
      // 06020304h. The sum wraps at 32 bits, as the font format wants.
      word = word << 8 | (i + k < table.size() ? static_cast<unsigned char>(table[i + k]) : 0u);
    }
    sum += word;
  }
  return sum;
}

// The largest power of two not above n, and its exponent.
std::pair<std::uint32_t, std::uint32_t> PowerOfTwoAtMost(std::uint32_t n) {
  // For 6 this gives 4 and 2. The value passed must be at least 1, which holds for both callers: a
  // character map has its closing segment and a font its tables.
  std::uint32_t power = 1, exponent = 0;
  while (power * 2 <= n) {
    power *= 2;
    ++exponent;
  }
  return {power, exponent};
}

// Fields of the tables this file reads or sets, by their byte offsets.
constexpr std::size_t kHeadChecksumAdjustment = 8;
constexpr std::size_t kHeadIndexToLocFormat = 50;
constexpr std::size_t kHheaNumberOfHMetrics = 34;
constexpr std::size_t kMaxpNumGlyphs = 4;
constexpr std::size_t kOs2FirstCharIndex = 64;
constexpr std::size_t kOs2LastCharIndex = 66;
constexpr std::uint32_t kWholeFontChecksum = 0xB1B0AFBA;

// Composite glyph flags.
constexpr std::uint16_t kArgsAreWords = 0x0001;
constexpr std::uint16_t kHasScale = 0x0008;
constexpr std::uint16_t kMoreComponents = 0x0020;
constexpr std::uint16_t kHasXyScale = 0x0040;
constexpr std::uint16_t kHasTwoByTwo = 0x0080;

// Tables copied as they are: the OS/2 metrics, the names (with the font's
// copyright and licence) and the hinting, whose programs the glyphs run.
constexpr std::string_view kKeptTables[] = {"OS/2", "cvt ", "fpgm", "gasp", "name", "prep"};

class Font {
 public:
  explicit Font(std::string_view data) : bytes_(data) {
    const std::uint32_t version = bytes_.U32(0);
    if (version != 0x00010000 && version != 0x74727565) {  // 'true', as older Apple fonts say
      throw FontSubsetProblem("not a TrueType font with glyph outlines");
    }
    const std::uint16_t count = bytes_.U16(4);
    for (std::size_t i = 0; i < count; ++i) {
      // The directory follows a 12-byte header in records of 16 bytes: tag, checksum, offset and
      // length. Record 1 therefore starts at byte 28, with its offset at 36 and its length at 40.
      const std::size_t record = 12 + 16 * i;
      const std::string tag(bytes_.Slice(record, 4));
      tables_[tag] = bytes_.Slice(bytes_.U32(record + 8), bytes_.U32(record + 12));
    }
    for (const char* needed : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "cmap", "post"}) {
      if (!tables_.contains(needed)) throw FontSubsetProblem(std::string("the font has no ") + needed + " table");
    }
    // Each field read here is checked to lie within its table, so that
    // setting it in the copy stays inside the copy too.
    Table("head").U32(kHeadChecksumAdjustment);
    glyph_count_ = Table("maxp").U16(kMaxpNumGlyphs);
    long_offsets_ = Table("head").U16(kHeadIndexToLocFormat) != 0;
    metrics_count_ = Table("hhea").U16(kHheaNumberOfHMetrics);
    // Metrics reads the entry before metrics_count_ for the glyphs past it, so a count of zero
    // would point in front of the table.
    if (metrics_count_ == 0 || metrics_count_ > glyph_count_) throw FontSubsetProblem("the horizontal metrics are malformed");
    FindCharacterMap();
  }

  std::optional<std::string_view> Raw(std::string_view tag) const {
    const auto it = tables_.find(std::string(tag));
    if (it == tables_.end()) return std::nullopt;
    return it->second;
  }
  // For a tag the font lacks, at() throws std::out_of_range; the tables the constructor requires
  // can be asked for freely, optional ones go through Raw.
  Bytes Table(const std::string& tag) const { return Bytes(tables_.at(tag)); }
  std::uint16_t GlyphCount() const { return glyph_count_; }

  // The glyph of a character, 0 where the font has none.
  std::uint16_t GlyphOf(char32_t character) const {
    const Bytes cmap = Table("cmap");
    if (cmap.U16(map_) == 4) return GlyphOfFormat4(cmap, character);
    // Format 12 holds groups of first character, last character and first glyph, 12 bytes each
    // from byte 16. In a group from "A" to "Z" that starts at glyph 10, "C" is glyph 12.
    const std::uint32_t groups = cmap.U32(map_ + 12);
    for (std::uint32_t i = 0; i < groups; ++i) {
      const std::size_t group = map_ + 16 + 12 * static_cast<std::size_t>(i);
      const std::uint32_t first = cmap.U32(group), last = cmap.U32(group + 4);
      if (character >= first && character <= last) {
        const std::uint32_t glyph = cmap.U32(group + 8) + (character - first);
        // A glyph number beyond the font's count is treated as a missing character.
        return glyph < glyph_count_ ? static_cast<std::uint16_t>(glyph) : 0;
      }
    }
    return 0;
  }

  std::string_view Glyph(std::uint16_t glyph) const {
    const Bytes loca = Table("loca");
    const auto offset = [&](std::size_t i) -> std::uint32_t {
      // Short locations are stored halved, so a stored 50 means byte 100 of the glyph table.
      return long_offsets_ ? loca.U32(4 * i) : 2u * loca.U16(2 * i);
    };
    // The locations have one entry more than there are glyphs, and an outline runs from its own
    // entry to the next. Equal entries give an empty outline, as a space has.
    const std::uint32_t start = offset(glyph), end = offset(glyph + std::size_t{1});
    if (end < start) throw FontSubsetProblem("the glyph locations are out of order");
    return Table("glyf").Slice(start, end - start);
  }

  // The advance and left side bearing of a glyph.
  std::pair<std::uint16_t, std::uint16_t> Metrics(std::uint16_t glyph) const {
    const Bytes hmtx = Table("hmtx");
    if (glyph < metrics_count_) return {hmtx.U16(4 * std::size_t{glyph}), hmtx.U16(4 * std::size_t{glyph} + 2)};
    // Glyphs past the full entries store only a 2-byte bearing and share the last advance. With 3
    // full entries, glyph 5 has its bearing at 12 + 2 * 2 = 16 and takes the advance at byte 8.
    const std::size_t bearing = 4 * std::size_t{metrics_count_} + 2 * std::size_t(glyph - metrics_count_);
    return {hmtx.U16(4 * std::size_t(metrics_count_ - 1)), hmtx.U16(bearing)};
  }

 private:
  // The Unicode map: Windows' full or BMP one, else a Unicode platform one.
  void FindCharacterMap() {
    const Bytes cmap = Table("cmap");
    const std::uint16_t count = cmap.U16(2);
    int best = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t record = 4 + 8 * i;
      const std::uint16_t platform = cmap.U16(record), encoding = cmap.U16(record + 2);
      const std::uint32_t offset = cmap.U32(record + 4);
      const std::uint16_t format = cmap.U16(offset);
      if (format != 4 && format != 12) continue;
      // Rank 0 never beats the starting value, so maps of other platforms are passed over; between
      // equal ranks the first one stays.
      const int rank = platform == 3 && encoding == 10 ? 4 : platform == 3 && encoding == 1 ? 3 : platform == 0 ? 2 : 0;
      if (rank > best) {
        best = rank;
        map_ = offset;
      }
    }
    if (best == 0) throw FontSubsetProblem("the font has no Unicode character map");
  }

  std::uint16_t GlyphOfFormat4(const Bytes& cmap, char32_t character) const {
    if (character > 0xFFFF) return 0;
    const std::size_t segments = cmap.U16(map_ + 6) / 2;
    // The four arrays lie one after the other, with 2 reserved bytes after the ends. Three
    // segments put the ends at 14, the starts at 22, the deltas at 28 and the ranges at 34,
    // counted from the map's start.
    const std::size_t ends = map_ + 14, starts = ends + 2 * segments + 2;
    const std::size_t deltas = starts + 2 * segments, ranges = deltas + 2 * segments;
    for (std::size_t i = 0; i < segments; ++i) {
      // Segments are sorted by their end, so the first one that does not end before the character
      // decides alone; if it starts after the character, the character has no glyph.
      if (character > cmap.U16(ends + 2 * i)) continue;
      const std::uint16_t start = cmap.U16(starts + 2 * i);
      if (character < start) return 0;
      const std::uint16_t delta = cmap.U16(deltas + 2 * i), range = cmap.U16(ranges + 2 * i);
      std::uint32_t glyph = 0;
      if (range == 0) {
        glyph = (character + delta) & 0xFFFF;
      } else {
        // A range is a byte distance counted from the place where the range itself is stored. A
        // zero found there means no glyph, and the delta must not be added to it.
        const std::uint16_t at = cmap.U16(ranges + 2 * i + range + 2 * (character - start));
        glyph = at == 0 ? 0 : (at + delta) & 0xFFFF;
      }
      return glyph < glyph_count_ ? static_cast<std::uint16_t>(glyph) : 0;
    }
    return 0;
  }

  Bytes bytes_;
  std::map<std::string, std::string_view> tables_;
  std::uint16_t glyph_count_ = 0;
  std::uint16_t metrics_count_ = 0;
  bool long_offsets_ = false;
  // Where the chosen subtable starts, counted from the start of the cmap table.
  std::size_t map_ = 0;
};

// Calls `each` with the place of the glyph index of every component of a
// composite glyph; nothing for a simple glyph.
template <typename Each>
void ForEachComponent(std::string_view glyph, Each each) {
  const Bytes bytes(glyph);
  // A negative contour count marks a composite glyph.
  if (glyph.empty() || static_cast<std::int16_t>(bytes.U16(0)) >= 0) return;
  // The components start after the glyph's 10-byte header, the contour count and the four bounds.
  std::size_t at = 10;
  for (;;) {
    const std::uint16_t flags = bytes.U16(at);
    each(at + 2, bytes.U16(at + 2));
    // Flags and glyph index take 4 bytes, the two arguments 4 or 2 more, and a scale 2, 4 or 8.
    // Flags of 0029h, word arguments with a single scale and more to come, move on by 4 + 4 + 2 =
    // 10 bytes.
    at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
    if (flags & kHasScale) at += 2;
    else if (flags & kHasXyScale) at += 4;
    else if (flags & kHasTwoByTwo) at += 8;
    if (!(flags & kMoreComponents)) return;
  }
}

// Format 4: one segment for each run of characters whose glyphs follow
// each other, then the closing segment at FFFFh.
std::string CharacterMap(const std::vector<std::pair<char32_t, std::uint16_t>>& mapped) {
  struct Segment {
    std::uint32_t start, end, delta;
  };
  std::vector<Segment> segments;
  for (const auto& [character, glyph] : mapped) {
    // The input must be in ascending order without duplicates. With "A" (41h) as glyph 1 the delta
    // is FFC0h; "B" as glyph 2 joins the segment, since FFC0h + 42h is 2 in 16 bits.
    if (!segments.empty() && segments.back().end + 1 == character &&
        ((segments.back().delta + character) & 0xFFFF) == glyph) {
      segments.back().end = character;
    } else {
      segments.push_back({character, character, (glyph - character) & 0xFFFF});
    }
  }
  // The delta of 1 takes FFFFh round to glyph 0, the missing glyph.
  segments.push_back({0xFFFF, 0xFFFF, 1});
  const auto count = static_cast<std::uint32_t>(segments.size());
  const auto [power, exponent] = PowerOfTwoAtMost(count);
  std::string map;
  PutU16(map, 4);
  // The fixed fields take 16 bytes with the reserved pair, and each segment adds 2 bytes to each
  // of the four arrays.
  PutU16(map, 16 + 8 * count);  // length
  PutU16(map, 0);               // language
  PutU16(map, 2 * count);
  // These three fields serve a reader's binary search: for 6 segments, twice the count is 12 and
  // they are 8, 2 and 4.
  PutU16(map, 2 * power);
  PutU16(map, exponent);
  PutU16(map, 2 * count - 2 * power);
  for (const Segment& s : segments) PutU16(map, s.end);
  PutU16(map, 0);  // reserved
  for (const Segment& s : segments) PutU16(map, s.start);
  for (const Segment& s : segments) PutU16(map, s.delta);
  for (std::uint32_t i = 0; i < count; ++i) PutU16(map, 0);  // no glyph index arrays

  std::string table;
  PutU16(table, 0);  // version
  PutU16(table, 2);
  // Unicode BMP and Windows' Unicode BMP, both at the one subtable.
  for (const auto& [platform, encoding] : {std::pair{0, 3}, std::pair{3, 1}}) {
    PutU16(table, static_cast<std::uint32_t>(platform));
    PutU16(table, static_cast<std::uint32_t>(encoding));
    // The subtable follows the 4-byte header and the two 8-byte records, at byte 20.
    PutU32(table, 4 + 8 * 2);
  }
  return table + map;
}

// Version 3: the metrics of the underline and whether the font is fixed
// pitch, without glyph names.
std::string PostScriptTable(const Bytes& post) {
  std::string table;
  PutU32(table, 0x00030000);
  table += post.Slice(4, 12);  // italic angle, underline position and thickness, fixed pitch
  table.append(16, '\0');     // memory hints: none
  return table;
}

}  // namespace

std::string SubsetTrueType(std::string_view data, std::vector<char32_t> characters) {
  const Font font(data);
  std::sort(characters.begin(), characters.end());
  // The character map needs this order and has no place for duplicates, and the first and last
  // characters set in OS/2 are read from the two ends.
  characters.erase(std::unique(characters.begin(), characters.end()), characters.end());

  // The new order of the glyphs: the missing-glyph box, the characters'
  // glyphs, then the components of composites.
  std::vector<std::uint16_t> order{0};
  std::map<std::uint16_t, std::uint16_t> renumbered{{0, 0}};
  const auto add = [&](std::uint16_t glyph) {
    // The number is the glyph's coming place in the order, so both containers agree. A glyph known
    // already keeps its number, which lets several characters share one.
    const auto [it, added] = renumbered.emplace(glyph, static_cast<std::uint16_t>(order.size()));
    if (added) order.push_back(glyph);
    return it->second;
  };
  std::vector<std::pair<char32_t, std::uint16_t>> mapped;
  for (char32_t character : characters) {
    if (character >= 0xFFFF) continue;  // FFFFh closes the map
    if (const std::uint16_t glyph = font.GlyphOf(character); glyph != 0) mapped.emplace_back(character, add(glyph));
  }
  // The order grows while it is walked, so a component that is itself a composite is reached in
  // its turn. The loop ends because each glyph is added only once; it goes by index since
  // push_back may move the elements.
  for (std::size_t i = 0; i < order.size(); ++i) {
    ForEachComponent(font.Glyph(order[i]), [&](std::size_t, std::uint16_t component) {
      if (component >= font.GlyphCount()) throw FontSubsetProblem("a composite glyph names a glyph the font lacks");
      add(component);
    });
  }

  std::string glyf, loca, hmtx;
  for (std::uint16_t glyph : order) {
    PutU32(loca, static_cast<std::uint32_t>(glyf.size()));
    std::string outline(font.Glyph(glyph));
    // SetU16 overwrites in place and never changes the outline's length, so the view that
    // ForEachComponent reads stays valid while the new numbers go in.
    ForEachComponent(outline, [&](std::size_t at, std::uint16_t component) { SetU16(outline, at, renumbered.at(component)); });
    glyf += outline;
    PadTo4(glyf);
    const auto [advance, bearing] = font.Metrics(glyph);
    PutU16(hmtx, advance);
    PutU16(hmtx, bearing);
  }
  // The closing entry, which marks where the last outline ends.
  PutU32(loca, static_cast<std::uint32_t>(glyf.size()));
  const auto count = static_cast<std::uint32_t>(order.size());

  std::map<std::string, std::string> tables;  // by tag, the order of the directory
  tables["head"] = font.Raw("head").value();
  // The table's own checksum is taken with this field at zero, so it is cleared before the
  // directory is written.
  SetU32(tables["head"], kHeadChecksumAdjustment, 0);
  // The new locations are written as 32-bit offsets, whatever the font used.
  SetU16(tables["head"], kHeadIndexToLocFormat, 1);
  tables["hhea"] = font.Raw("hhea").value();
  // Every glyph was given a full pair of metrics above, so the count of pairs is the count of
  // glyphs.
  SetU16(tables["hhea"], kHheaNumberOfHMetrics, count);
  tables["maxp"] = font.Raw("maxp").value();
  SetU16(tables["maxp"], kMaxpNumGlyphs, count);
  tables["glyf"] = glyf;
  tables["loca"] = loca;
  tables["hmtx"] = hmtx;
  tables["cmap"] = CharacterMap(mapped);
  tables["post"] = PostScriptTable(font.Table("post"));
  for (std::string_view tag : kKeptTables) {
    if (const auto table = font.Raw(tag)) tables[std::string(tag)] = *table;
  }
  // OS/2 is optional and its length is not checked on opening, so the fields are set only where
  // the copy holds them.
  if (tables.contains("OS/2") && tables["OS/2"].size() >= kOs2LastCharIndex + 2 && !mapped.empty()) {
    SetU16(tables["OS/2"], kOs2FirstCharIndex, mapped.front().first);
    SetU16(tables["OS/2"], kOs2LastCharIndex, mapped.back().first);
  }

  const auto table_count = static_cast<std::uint32_t>(tables.size());
  const auto [power, exponent] = PowerOfTwoAtMost(table_count);
  std::string out;
  PutU32(out, 0x00010000);
  PutU16(out, table_count);
  PutU16(out, 16 * power);
  PutU16(out, exponent);
  PutU16(out, 16 * table_count - 16 * power);
  // The tables begin right after the directory: with 10 of them, at 12 + 160 = 172.
  std::size_t offset = out.size() + 16 * tables.size();
  for (const auto& [tag, table] : tables) {
    out += tag;
    PutU32(out, Checksum(table));
    PutU32(out, static_cast<std::uint32_t>(offset));
    PutU32(out, static_cast<std::uint32_t>(table.size()));
    // The directory gives the true length while the next offset is rounded up, so a table of 10
    // bytes takes 12. This must match the PadTo4 in the loop below, which walks the same map in
    // the same order.
    offset += (table.size() + 3) / 4 * 4;
  }
  std::size_t head_at = 0;
  for (const auto& [tag, table] : tables) {
    if (tag == "head") head_at = out.size();
    out += table;
    PadTo4(out);
  }
  // The field is still zero here, so storing the difference brings the sum of the whole file to
  // the constant. Any byte changed after this would spoil it.
  SetU32(out, head_at + kHeadChecksumAdjustment, kWholeFontChecksum - Checksum(out));
  return out;
}

}  // namespace kelmar
