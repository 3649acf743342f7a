// Memory for transfers with the system. It is aligned to a page: on some
// processors the kernel copies into a buffer that does not begin on a cache
// line several times slower.
#ifndef PLATFORM_IO_BUFFER_H_
#define PLATFORM_IO_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

struct IoBufferDelete {
  void operator()(std::uint8_t* bytes) const;
};

using IoBuffer = std::unique_ptr<std::uint8_t[], IoBufferDelete>;

// size bytes, not initialised.
IoBuffer MakeIoBuffer(std::size_t size);

}  // namespace platform

#endif  // PLATFORM_IO_BUFFER_H_
