#pragma once
// Hands AdPlug a module that lives in memory: whatever name the loader asks
// for, it reads the bytes given here.
#include <adplug/fprovide.h>

#include <cstdint>
#include <span>
#include <string>

namespace kelmar {

class MemoryFileProvider final : public CFileProvider {
 public:
  explicit MemoryFileProvider(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  binistream* open(std::string name) const override;
  void close(binistream* stream) const override;

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace kelmar
