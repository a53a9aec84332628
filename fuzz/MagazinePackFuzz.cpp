// The magazine tool's packing over arbitrary manifests and section sources.
// A fault in them is reported as a SourceError at a place that exists (line
// and column from 1), never as a crash or another exception; a magazine that
// packs unpacks into sources that pack into the same magazine again.
//
// Input: the manifest, then the sources, each after a 00h byte; the sources
// go to the paths in the order the packer asks for them.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "magtool/MagazinePack.h"
#include "magtool/MagazineUnpack.h"
#include "magtool/SourceError.h"

namespace kelmar {
namespace {

std::string PackSources(const std::string& manifest, const std::map<std::string, std::string>& sources) {
  return PackMagazine(manifest, "sections.list", [&](const std::string& path) {
    auto it = sources.find(path);
    if (it == sources.end()) throw std::runtime_error("No such file or directory");
    return SourceFile{path, it->second};
  });
}

}  // namespace
}  // namespace kelmar

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelmar;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t cut = input.find('\0');
    parts.emplace_back(input.substr(0, cut));
    if (cut == std::string_view::npos) break;
    input.remove_prefix(cut + 1);
  }
  const std::string manifest = parts[0];
  std::map<std::string, std::string> given;
  std::size_t next_part = 1;

  std::string packed;
  try {
    packed = PackMagazine(manifest, "sections.list", [&](const std::string& path) {
      auto it = given.find(path);
      if (it == given.end()) {
        if (next_part >= parts.size()) throw std::runtime_error("No such file or directory");
        it = given.emplace(path, parts[next_part++]).first;
      }
      return SourceFile{path, it->second};
    });
  } catch (const SourceError& error) {
    fuzz::Check(error.Line() >= 1 && error.Column() >= 1,
                [&] { return std::string("an error at no place: ") + error.what(); });
    return 0;
  }

  const UnpackedMagazine unpacked = UnpackMagazine(packed);
  std::map<std::string, std::string> sources;
  for (const SourceFile& source : unpacked.sources) sources.emplace(source.name, source.text);
  std::string again;
  try {
    again = PackSources(unpacked.manifest, sources);
  } catch (const SourceError& error) {
    fuzz::Fault(std::string("packing the unpacked magazine failed: ") + error.what());
  }
  fuzz::Check(again == packed, "a packed magazine did not come back from its unpacked sources");
  return 0;
}
