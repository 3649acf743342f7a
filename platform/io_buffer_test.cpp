#include "platform/io_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

TEST(IoBuffer, BeginsOnAPageWhateverItsSize) {
  for (std::size_t size : {1u, 1000u, 4096u, 256u * 1024u + 3u}) {
    IoBuffer buffer = MakeIoBuffer(size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.get()) % 4096, 0u) << size;
    std::memset(buffer.get(), 0xA5, size);  // all of it is there to use
    EXPECT_EQ(buffer[size - 1], 0xA5);
  }
}

}  // namespace
}  // namespace platform
