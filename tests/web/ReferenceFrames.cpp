// web-reference-frames MAGAZINE OUTDIR [--show=MARKER] KEY...: the frames
// the browser page must show, made natively (with --show=, the preview of
// one section, as kelmar --show): the whole reader on the headless front end
// (virtual clock, no sound), each frame drawn by the window's TextModeRenderer
// with the fonts-pc font. Keys are typed when the reader waits for one:
// up, down, home, end, pgup, pgdn, enter, esc, a single character, or
// break (Ctrl-Break, which ends the reader).
//
// Writes into OUTDIR: idle-N-on.rgb and idle-N-off.rgb, the 720x400 RGB
// picture (cursor shown, cursor in its off phase) while the reader waits
// for key N (N counts from 0; the last is the wait after the last key), and
// frames.txt, the FNV-1a hash of every frame presented in RGBA, cursor on
// and off, one frame a line, in order.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/HeadlessFrontEnd.h"
#include "platform/Machine.h"
#include "platform/MusicPlayer.h"
#include "process/ProgramEnd.h"
#include "vga/TextModeRenderer.h"
#include "vga/VgaFontFile.h"
#include "shell/MagazineFiles.h"
#include "shell/ProgramFlow.h"

namespace fs = std::filesystem;

namespace {

using kelmar::ScriptStep;

std::uint32_t RgbaHash(const std::vector<std::uint8_t>& rgb) {
  std::uint32_t hash = 2166136261u;
  auto add = [&hash](std::uint8_t byte) { hash = (hash ^ byte) * 16777619u; };
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    add(rgb[i]);
    add(rgb[i + 1]);
    add(rgb[i + 2]);
    add(0xFF);
  }
  return hash;
}

bool KeyStep(const std::string& name, ScriptStep& step) {
  const std::map<std::string, std::uint8_t> extended = {
      {"up", kelmar::scan::kUp},     {"down", kelmar::scan::kDown},     {"home", kelmar::scan::kHome},
      {"end", kelmar::scan::kEnd},   {"pgup", kelmar::scan::kPageUp},   {"pgdn", kelmar::scan::kPageDown}};
  if (auto it = extended.find(name); it != extended.end()) {
    step = kelmar::ExtendedKey(it->second);
  } else if (name == "enter") {
    step = kelmar::Key(0x0D);
  } else if (name == "esc") {
    step = kelmar::Key(0x1B);
  } else if (name == "break") {
    step = kelmar::Break();
  } else if (name.size() == 1) {
    step = kelmar::Key(static_cast<std::uint8_t>(name[0]));
  } else {
    return false;
  }
  return true;
}

void Write(const fs::path& path, const std::vector<std::uint8_t>& rgb) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: web-reference-frames MAGAZINE OUTDIR KEY...\n");
    return 2;
  }
  std::vector<ScriptStep> script;
  kelmar::ReaderSettings settings;
  int first_key = 3;
  if (argc > 3 && std::string(argv[3]).starts_with("--show=")) settings.show = std::string(argv[first_key++]).substr(7);
  for (int i = first_key; i < argc; ++i) {
    ScriptStep step;
    if (!KeyStep(argv[i], step)) {
      std::fprintf(stderr, "web-reference-frames: no key %s\n", argv[i]);
      return 2;
    }
    script.push_back(step);
  }
  const fs::path out = fs::absolute(argv[2]);
  const fs::path run = out / "run";
  fs::create_directories(run);
  fs::copy_file(fs::absolute(argv[1]), run / kelmar::kMagazineFileName, fs::copy_options::overwrite_existing);
  const kelmar::VgaFont font = kelmar::LoadVgaFont();

  kelmar::VirtualClock clock(0, {13, 37, 5, 42});
  kelmar::HeadlessFrontEnd front_end(clock, script);
  std::string report;
  {
    const kelmar::ScopedProgramEndHooks hooks(kelmar::CapturingHooks(report));
    kelmar::Machine machine(front_end);
    fs::current_path(run);
    try {
      kelmar::RunReader(machine, [] { return std::make_unique<kelmar::SilentMusicPlayer>(); }, settings);
    } catch (const kelmar::ScriptExhausted&) {
      // The reader waits after the last key: the run is over.
    } catch (const kelmar::ProgramExit&) {
      // The reader ended (a break): its last frame is the last one.
    }
  }
  fs::current_path(out);
  fs::remove_all(run);

  std::ofstream hashes(out / "frames.txt");
  for (const kelmar::TextScreen& frame : front_end.Frames()) {
    hashes << RgbaHash(kelmar::RenderTextMode(frame, true, font)) << ' '
           << RgbaHash(kelmar::RenderTextMode(frame, false, font)) << '\n';
  }
  for (std::size_t i = 0; i <= script.size(); ++i) {
    const kelmar::TextScreen* frame = i < script.size() ? front_end.FrameBeforeStep(i) : &front_end.Frames().back();
    if (!frame) continue;
    for (bool on : {true, false}) {
      Write(out / ("idle-" + std::to_string(i) + (on ? "-on.rgb" : "-off.rgb")),
            kelmar::RenderTextMode(*frame, on, font));
    }
  }
  return 0;
}
