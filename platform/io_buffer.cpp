#include "platform/io_buffer.h"

#include <new>

namespace platform {
namespace {

constexpr std::align_val_t kAlignment{4096};

}  // namespace

void IoBufferDelete::operator()(std::uint8_t* bytes) const {
  ::operator delete[](bytes, kAlignment);
}

IoBuffer MakeIoBuffer(std::size_t size) {
  return IoBuffer(static_cast<std::uint8_t*>(::operator new[](size, kAlignment)));
}

}  // namespace platform
