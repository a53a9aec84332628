// hsc-build: turns the readable tune sources of tunes/ into HSC modules.
//   hsc-build module <source> <out.hsc>      one module, for players and listening
//   hsc-build table <out.cpp> <source>...    the SongTable source for the program
// Every module is checked as the music player checks it before it plays.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tunes/builder/HscSource.h"
#include "tunes/builder/SongTableWriter.h"
#include "tunes/HscModule.h"

namespace {

using kelmar::hsc::Song;

Song Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  Song song;
  try {
    song = kelmar::hsc::ParseSource(text.str());
  } catch (const kelmar::hsc::SourceError& error) {
    throw std::runtime_error(path + ": " + error.what());
  }
  std::vector<std::uint8_t> bytes = kelmar::hsc::ModuleBytes(song);
  kelmar::HscFault fault = kelmar::ValidateHscModule(bytes);
  if (fault != kelmar::HscFault::kNone) {
    throw std::runtime_error(path + ": the module would not play: " + kelmar::HscFaultName(fault));
  }
  return song;
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error(path + ": cannot write");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 3 && args[0] == "module") {
      std::vector<std::uint8_t> bytes = kelmar::hsc::ModuleBytes(Load(args[1]));
      Write(args[2], std::string(bytes.begin(), bytes.end()));
    } else if (args.size() >= 3 && args[0] == "table") {
      std::vector<Song> songs;
      for (std::size_t i = 2; i < args.size(); ++i) songs.push_back(Load(args[i]));
      Write(args[1], kelmar::hsc::SongTableSource(songs));
    } else {
      std::cerr << "usage: hsc-build module <source> <out.hsc>\n"
                   "       hsc-build table <out.cpp> <source>...\n";
      return 2;
    }
  } catch (const std::exception& error) {
    std::cerr << "hsc-build: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
