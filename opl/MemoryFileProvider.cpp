#include "opl/MemoryFileProvider.h"

#include <binstr.h>

namespace kelmar {

binistream* MemoryFileProvider::open(std::string /*name*/) const {
  // binisstream only reads, although its constructor takes a mutable pointer.
  auto* stream = new binisstream(const_cast<std::uint8_t*>(bytes_.data()), bytes_.size());
  stream->setFlag(binio::BigEndian, false);
  return stream;
}

void MemoryFileProvider::close(binistream* stream) const { delete stream; }

}  // namespace kelmar
