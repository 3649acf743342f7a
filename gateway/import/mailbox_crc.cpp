#include "gateway/import/mailbox_crc.h"

#include <vector>

#include "gateway/import/import_journal.h"
#include "platform/file_io.h"
#include "platform/stop_signal.h"

namespace zelta {
namespace {

constexpr std::size_t kCrcChunk = 1024 * 1024;

}  // namespace

bool CrcOfFront(int fd, std::uint64_t size, std::uint32_t* crc, int* dos_error) {
  std::vector<char> buffer(size < kCrcChunk ? static_cast<std::size_t>(size) : kCrcChunk);
  std::uint32_t sum = ExtendCrc(0, nullptr, 0);
  for (std::uint64_t at = 0; at < size;) {
    if (platform::StopRequested()) {
      *dos_error = 0;
      return false;
    }
    const std::size_t want =
        size - at < buffer.size() ? static_cast<std::size_t>(size - at) : buffer.size();
    const long n = platform::ReadFileAt(fd, buffer.data(), want, at, dos_error);
    if (n != static_cast<long>(want)) {
      if (n >= 0) *dos_error = platform::kDosAccessDenied;
      return false;
    }
    sum = ExtendCrc(sum, buffer.data(), want);
    at += want;
  }
  *crc = sum;
  return true;
}

}  // namespace zelta
