#include "tests/monkey/MonkeyInput.h"

#include <array>
#include <string_view>

#include "shell/ArticleMenu.h"

namespace kelmar::monkey {

namespace {

constexpr char kCtrlZ = 0x1A;

std::string LineEnd(Random& random) { return random.OneIn(20) ? "\r" : "\r\n"; }

std::string ColourCode(Random& random) {
  static constexpr std::string_view kBackgrounds = "01234567";
  static constexpr std::string_view kForegrounds = "0123456789ABCDEF";
  std::string code = "@X";
  switch (random.Below(6)) {
    case 0:  // a code with a character out of range, or another after "@"
      code += static_cast<char>(random.Below(256));
      code += static_cast<char>(random.Below(256));
      break;
    case 1:  // "@" and something else
      code.resize(1);
      code += static_cast<char>(random.Below(256));
      break;
    default:
      code += kBackgrounds[random.Below(kBackgrounds.size())];
      code += kForegrounds[random.Below(kForegrounds.size())];
      break;
  }
  return code;
}

std::string BodyLine(Random& random) {
  static constexpr std::string_view kWords[] = {
      "the", "scene", "ansi", "\xDB\xDB\xDC\xDF", "\xB0\xB1\xB2", "=End", "=End= ", "@", "@X", "q"};
  const std::uint32_t length = random.OneIn(15) ? 200 + random.Below(200) : random.Below(90);
  std::string line;
  while (line.size() < length) {
    switch (random.Below(10)) {
      case 0:
      case 1:
        line += ColourCode(random);
        break;
      case 2: {
        // A control byte: bell, backspace, tab, LF, Esc and the rest, but
        // never CR or Ctrl-Z, which end lines and the text.
        char c = static_cast<char>(random.Below(32));
        if (c != '\r' && c != kCtrlZ) line += c;
        break;
      }
      case 3:
        line += static_cast<char>(0x80 + random.Below(128));
        break;
      default:
        line += kWords[random.Below(std::size(kWords))];
        line += ' ';
        break;
    }
  }
  return line;
}

std::vector<std::string> Markers(Random& random) {
  std::vector<std::string> markers = {"=Cover=", "=Matrix=", "=Goodbye=", "=Stranger=", "=cover="};
  for (const ArticleEntry& entry : ArticleTable) {
    if (!entry.marker.empty()) markers.emplace_back(entry.marker);
  }
  for (std::size_t i = markers.size(); i > 1; --i) std::swap(markers[i - 1], markers[random.Below(i)]);
  return markers;
}

}  // namespace

std::string RandomMagazine(Random& random) {
  std::string magazine;
  if (random.OneIn(40)) return magazine;  // empty: every section is missing
  auto add_line = [&] {
    magazine += BodyLine(random);
    magazine += LineEnd(random);
  };
  for (std::uint32_t i = random.Below(3); i > 0; --i) add_line();
  for (const std::string& marker : Markers(random)) {
    if (random.OneIn(8)) continue;  // the section is missing
    magazine += marker + LineEnd(random);
    // Now and then longer than a page, so that the pager moves.
    const std::uint32_t lines = random.OneIn(4) ? 20 + random.Below(80) : random.Below(12);
    for (std::uint32_t j = 0; j < lines; ++j) add_line();
    if (!random.OneIn(8)) magazine += "=End=" + LineEnd(random);
  }
  if (random.OneIn(8)) {
    // A Ctrl-Z ends the text wherever it stands; what follows it is never read.
    magazine.insert(random.Below(static_cast<std::uint32_t>(magazine.size()) + 1), 1, kCtrlZ);
  }
  return magazine;
}

std::vector<ScriptStep> RandomScript(Random& random, int keys) {
  static constexpr std::array<std::uint8_t, 10> kMoves = {
      scan::kUp, scan::kDown, scan::kLeft, scan::kRight, scan::kPageUp,
      scan::kPageDown, scan::kHome, scan::kEnd, scan::kUp, scan::kDown};
  static constexpr std::array<std::uint8_t, 6> kLeaving = {'q', 'Q', 27, 'q', 13, 27};
  std::vector<ScriptStep> script;
  for (int i = 0; i < keys; ++i) {
    ScriptStep step;
    const std::uint32_t pick = random.Below(1000);
    if (pick < 3) {
      step = Break();
    } else if (pick < 300) {
      step = ExtendedKey(kMoves[random.Below(kMoves.size())]);
    } else if (pick < 500) {
      step = Key(random.OneIn(2) ? 'P' : 'H');
    } else if (pick < 620) {
      step = Key(13);
    } else if (pick < 640) {
      step = Key(kLeaving[random.Below(kLeaving.size())]);
    } else if (pick < 650) {
      step = ExtendedKey(random.OneIn(2) ? scan::kPageDown : scan::kAltF10);
    } else if (pick < 850) {
      step = Key(static_cast<std::uint8_t>(1 + random.Below(255)));
    } else {
      step = ExtendedKey(static_cast<std::uint8_t>(1 + random.Below(255)));
    }
    step.pause = random.Below(4) == 0 ? random.Below(700) : random.Below(20);
    step.when_idle = !random.OneIn(10);
    script.push_back(step);
  }
  // Out of an article, out of the menu, out of the goodbye screen.
  for (int i = 0; i < 4; ++i) script.push_back(Key('q'));
  return script;
}

}  // namespace kelmar::monkey
