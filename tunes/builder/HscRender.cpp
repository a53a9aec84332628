// hsc-render: plays a tune offline through the music player's own render
// step and reports its levels, so a tune can be checked without ears.
//   hsc-render <source.hsct | module.hsc> [--seconds N] [--wav out.wav]
//              [--solo CH] [--per-channel]
// Prints the loop tick, then RMS and peak (dBFS) of every 5-second window
// and the share of clipped samples. --solo keeps the notes of one channel
// only; --per-channel prints each channel's level played alone.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "opl/HscRenderer.h"
#include "tunes/builder/HscSource.h"
#include "tunes/HscModule.h"

namespace {

using kelmar::HscRenderer;

// The ".hsct" ending alone, in lower case, picks the source parser; other files are taken as
// module bytes as they are. Nothing is validated here, as Render checks the result of Load.
std::vector<std::uint8_t> LoadModule(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::string bytes = text.str();
  if (path.size() > 5 && path.substr(path.size() - 5) == ".hsct") {
    return kelmar::hsc::ModuleBytes(kelmar::hsc::ParseSource(bytes));
  }
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Blanks the notes of every channel but the one kept (instrument changes
// and effects stay, so timing and percussion mode are unchanged).
void KeepChannel(std::vector<std::uint8_t>& module, int keep) {
  // The count is 0 for a size that fits no layout, and then the module is left untouched.
  int patterns = kelmar::HscPatternCount(module);
  for (int p = 0; p < patterns; ++p) {
    for (int row = 0; row < kelmar::kHscRows; ++row) {
      for (int ch = 0; ch < kelmar::kHscChannels; ++ch) {
        // Cells are two bytes each, row by row. Pattern 1, row 2, channel 3 starts at 1587 + 1152
        // + 2 * (2 * 9 + 3) = 2781.
        std::size_t at = kelmar::kHscPatternOffset + kelmar::kHscPatternSize * p +
                         2 * (row * kelmar::kHscChannels + ch);
        // In a cell with the instrument bit the second byte is an instrument number. Clearing the
        // first byte would make the player take that number for an effect.
        if (ch != keep && !(module[at] & kelmar::kHscInstrumentChange)) module[at] = 0;
      }
    }
  }
}

// Builds a new renderer for each call, so one channel's run takes over no state from the one
// before. The samples come back with left and right interleaved, and the loop tick is read after
// the last chunk.
std::vector<std::int16_t> Render(const std::vector<std::uint8_t>& module, double seconds,
                                 long* loop_tick) {
  auto renderer = std::make_unique<HscRenderer>();
  if (renderer->Load(module) != kelmar::HscFault::kNone) {
    throw std::runtime_error("invalid module: " + std::string(kelmar::HscFaultName(renderer->Load(module))));
  }
  renderer->Start();
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * HscRenderer::kSampleRate) * 2);
  const int chunk = 2048;
  for (std::size_t frame = 0; frame < samples.size() / 2; frame += chunk) {
    // The last chunk is cut to what is left: 5000 frames go through as 2048, 2048 and 904.
    int n = static_cast<int>(std::min<std::size_t>(chunk, samples.size() / 2 - frame));
    renderer->Render(samples.data() + 2 * frame, n);
  }
  *loop_tick = renderer->LoopTick();
  return samples;
}

// Full scale, 32768, is 0 dB and half of it about -6 dB. Zero has no logarithm, so silence gets a
// fixed -120.
double Db(double level) { return level > 0 ? 20 * std::log10(level / 32768.0) : -120; }

// rms and peak are in raw sample units until Db converts them; clipped counts frames, as Measure
// looks at one side only.
struct Level {
  double rms = 0;
  int peak = 0;
  std::size_t clipped = 0;
};

Level Measure(const std::int16_t* samples, std::size_t count) {
  Level level;
  double sum = 0;
  for (std::size_t i = 0; i < count; i += 2) {  // left side; both sides are alike
    int s = samples[i];
    sum += double(s) * s;
    level.peak = std::max(level.peak, std::abs(s));
    if (s >= 32767 || s <= -32767) ++level.clipped;
  }
  // count takes in both sides, but the sum only one, hence the half.
  level.rms = std::sqrt(sum / double(count / 2));
  return level;
}

// The numbers and samples go out in the machine's own byte order, which is the one WAV wants on a
// little-endian machine.
void WriteWav(const std::string& path, const std::vector<std::int16_t>& samples) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  // The 36 is what follows the RIFF size field besides the samples: 4 bytes for "WAVE", 24 for the
  // format chunk and 8 for the data chunk's header.
  out.write("RIFF", 4); u32(36 + data); out.write("WAVEfmt ", 8);
  // Format 1 is plain PCM. A frame is two 16-bit samples, hence 4 bytes a frame and four times the
  // rate in bytes a second.
  u32(16); u16(1); u16(2); u32(HscRenderer::kSampleRate); u32(HscRenderer::kSampleRate * 4);
  u16(4); u16(16); out.write("data", 4); u32(data);
  out.write(reinterpret_cast<const char*>(samples.data()), data);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: hsc-render <source.hsct|module.hsc> [--seconds N] [--wav out.wav] "
                 "[--solo CH] [--per-channel]\n";
    return 2;
  }
  try {
    std::vector<std::uint8_t> module = LoadModule(argv[1]);
    double seconds = 60;
    std::string wav;
    int solo = -1;
    bool per_channel = false;
    for (int i = 2; i < argc; ++i) {
      std::string arg = argv[i];
      if (arg == "--seconds" && i + 1 < argc) seconds = std::stod(argv[++i]);
      else if (arg == "--wav" && i + 1 < argc) wav = argv[++i];
      else if (arg == "--solo" && i + 1 < argc) solo = std::stoi(argv[++i]);
      else if (arg == "--per-channel") per_channel = true;
      else throw std::runtime_error("unknown option " + arg);
    }
    // This changes the module itself, so the main render, the WAV file and the per-channel runs
    // all start from the blanked notes.
    if (solo >= 0) KeepChannel(module, solo);
    long loop_tick = -1;
    std::vector<std::int16_t> samples = Render(module, seconds, &loop_tick);
    std::printf("loop tick %ld (%.1f s)\n", loop_tick, loop_tick / 18.2);
    const std::size_t window = 5 * HscRenderer::kSampleRate * 2;
    // Only full windows are printed. A 12-second render shows those at 0 and 5 s, and its last 2
    // seconds count only in the "all" line.
    for (std::size_t at = 0; at + window <= samples.size(); at += window) {
      Level level = Measure(samples.data() + at, window);
      std::printf("%5.0f s  rms %6.1f dB  peak %6.1f dB  clipped %zu\n",
                  double(at) / 2 / HscRenderer::kSampleRate, Db(level.rms), Db(level.peak),
                  level.clipped);
    }
    Level all = Measure(samples.data(), samples.size());
    std::printf("all      rms %6.1f dB  peak %6.1f dB  clipped %.5f%%\n", Db(all.rms), Db(all.peak),
                100.0 * double(all.clipped) / double(samples.size() / 2));
    if (per_channel) {
      for (int ch = 0; ch < kelmar::kHscChannels; ++ch) {
        // KeepChannel blanks in place, so each channel needs its own copy with the other notes
        // still there.
        std::vector<std::uint8_t> alone = module;
        KeepChannel(alone, ch);
        long ignored;
        std::vector<std::int16_t> part = Render(alone, seconds, &ignored);
        int silent = 0, windows = 0;
        for (std::size_t at = 0; at + window <= part.size(); at += window, ++windows) {
          // -50 dB is an RMS of about 104 in sample units. A window of pure zeros counts as well,
          // since Db gives -120 for it.
          if (Db(Measure(part.data() + at, window).rms) < -50) ++silent;
        }
        Level level = Measure(part.data(), part.size());
        std::printf("channel %d  rms %6.1f dB  peak %6.1f dB  silent windows %d/%d\n", ch,
                    Db(level.rms), Db(level.peak), silent, windows);
      }
    }
    // Writes the main render, not the single channels.
    if (!wav.empty()) WriteWav(wav, samples);
  } catch (const std::exception& error) {
    std::cerr << "hsc-render: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
