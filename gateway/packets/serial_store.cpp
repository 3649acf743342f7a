#include "gateway/packets/serial_store.h"

#include "common/text_scan.h"
#include "platform/file_io.h"
#include "platform/state_file.h"

namespace zelta {
namespace {

constexpr int kDigits = 16;

}  // namespace

std::string EncodeStoredSerial(std::uint64_t serial) {
  std::string text(kDigits, '0');
  common::PutHexDigits(serial, kDigits, common::kLowerHexDigits, text.data());
  return text + '\n';
}

std::optional<std::uint64_t> DecodeStoredSerial(std::string_view text) {
  if (text.size() != kDigits + 1 || text.back() != '\n') return std::nullopt;
  std::uint64_t serial = 0;
  for (int i = 0; i < kDigits; ++i) {
    int digit = common::LowerHexValue(static_cast<unsigned char>(text[i]));
    if (digit < 0) return std::nullopt;
    serial = serial << 4 | static_cast<std::uint64_t>(digit);
  }
  return serial;
}

std::uint64_t FirstSerial(std::optional<std::uint64_t> stored, std::uint64_t clock_units) {
  // A damaged file at the very top of the range starts over from the clock.
  if (!stored || *stored == UINT64_MAX) return clock_units;
  // The sum cannot wrap, as the top value was dealt with above. Stored 9000 with the clock at 5000
  // gives 9001.
  return *stored + 1 > clock_units ? *stored + 1 : clock_units;
}

bool SerialStore::Open(const common::ShortString& name, std::uint64_t clock_units, int* dos_error) {
  Close();
  fd_ = platform::OpenStateFile(name, dos_error);
  if (fd_ < 0) return false;
  if (!platform::LockFileExclusive(fd_, dos_error)) {
    Close();
    return false;
  }
  char text[kDigits + 2];
  long n = platform::ReadStateFile(fd_, text, sizeof text, dos_error);
  if (n < 0) return false;
  std::optional<std::uint64_t> stored =
      DecodeStoredSerial(std::string_view(text, static_cast<std::size_t>(n)));
  // A longer file is not one of ours (a keyword naming the wrong file): it
  // is left as it is. A shorter damaged one is ours, cut by a crash.
  if (!stored && n > kDigits + 1) {
    *dos_error = 0;
    return false;
  }
  next_ = FirstSerial(stored, clock_units);
  reserved_ = next_ - 1;
  block_ = kFirstBlock;
  usable_ = Reserve(dos_error);
  return usable_;
}

bool SerialStore::Reserve(int* dos_error) {
  std::uint64_t end = next_ + block_ - 1;
  if (end < next_) {
    *dos_error = 0;  // the serials are used up: no fault of the system
    return false;
  }
  if (!platform::WriteStateFile(fd_, EncodeStoredSerial(end), dos_error)) return false;
  reserved_ = end;
  if (block_ < kLargestBlock) block_ *= 2;
  return true;
}

std::optional<std::uint64_t> SerialStore::Take() {
  if (!usable_) return std::nullopt;
  int dos_error = 0;
  if (next_ > reserved_ && !Reserve(&dos_error)) {
    usable_ = false;
    return std::nullopt;
  }
  return next_++;
}

void SerialStore::Close() {
  usable_ = false;
  if (fd_ < 0) return;
  int dos_error = 0;
  platform::CloseFile(fd_, &dos_error);
  fd_ = -1;
}

}  // namespace zelta
