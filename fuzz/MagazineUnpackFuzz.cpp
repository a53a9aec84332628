// The magazine tool's unpacking over arbitrary bytes: whatever a magazine
// file holds, packing what unpacking made of it gives back the very same
// bytes, and every source it names is there, once.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "magtool/MagazinePack.h"
#include "magtool/MagazineUnpack.h"
#include "magtool/SourceError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelmar;
  const std::string_view magazine(reinterpret_cast<const char*>(data), size);
  const UnpackedMagazine unpacked = UnpackMagazine(magazine);

  std::map<std::string, std::string> sources;
  for (const SourceFile& source : unpacked.sources) {
    fuzz::Check(sources.emplace(source.name, source.text).second, [&] { return "two sources named " + source.name; });
  }
  std::string packed;
  try {
    packed = PackMagazine(unpacked.manifest, "sections.list", [&](const std::string& path) {
      auto it = sources.find(path);
      if (it == sources.end()) throw std::runtime_error("the unpacking made no such source");
      return SourceFile{path, it->second};
    });
  } catch (const SourceError& error) {
    fuzz::Fault(std::string("packing the unpacked magazine failed: ") + error.what());
  }
  fuzz::Check(packed == magazine, "packing the unpacked magazine gave other bytes");
  return 0;
}
