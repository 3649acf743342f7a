#include "gateway/packets/packet_check.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "common/little_endian.h"
#include "gateway/packets/packet_format.h"
#include "platform/file_io.h"

namespace zelta {
namespace {

// The longest date, to-name, from-name and subject, their NUL included.
constexpr std::size_t kStringLimits[] = {20, 36, 36, 72};
constexpr std::size_t kChunkSize = 64 * 1024;

// Walks the bytes after the packet header, a chunk at a time.
class MessageWalk {
 public:
  void Take(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n && !bad_ && !ended_; ++i, ++walked_) Step(p[i]);
  }
  // The bytes walked, the end marker included once it is reached.
  std::uint64_t Walked() const { return walked_; }
  bool Whole() const { return ended_ && !bad_; }
  std::size_t Messages() const { return messages_; }

 private:
  enum class Part { kType, kHeader, kString, kText };

  void Step(std::uint8_t c) {
    switch (part_) {
      case Part::kType:
        type_[count_++] = c;
        if (count_ < 2) return;
        count_ = 0;
        if (common::GetWord(type_, 0) == 0) {
          ended_ = true;
        } else if (common::GetWord(type_, 0) == kMessageType) {
          part_ = Part::kHeader;
          ++messages_;
        } else {
          bad_ = true;
        }
        return;
      case Part::kHeader:
        if (++count_ < kMessageHeaderSize - 2) return;
        count_ = 0;
        string_ = 0;
        part_ = Part::kString;
        return;
      case Part::kString:
        ++count_;
        if (c != 0) {
          bad_ = count_ >= kStringLimits[string_];
          return;
        }
        count_ = 0;
        if (++string_ == std::size(kStringLimits)) part_ = Part::kText;
        return;
      case Part::kText:
        if (c == 0) part_ = Part::kType;
        return;
    }
  }

  Part part_ = Part::kType;
  std::uint8_t type_[2] = {};
  std::size_t count_ = 0;
  std::size_t string_ = 0;
  bool bad_ = false;
  bool ended_ = false;
  std::size_t messages_ = 0;
  std::uint64_t walked_ = 0;
};

}  // namespace

PacketCheck CheckPacket(std::string_view file_name) {
  PacketCheck check;
  int dos_error = 0;
  int fd = platform::OpenFile(file_name, platform::kOpenRead, &dos_error);
  if (fd < 0) {
    check.ReadError = dos_error;
    return check;
  }
  std::vector<std::uint8_t> buffer(kChunkSize);
  long n = platform::ReadFile(fd, buffer.data(), kPacketHeaderSize, &dos_error);
  if (n == static_cast<long>(kPacketHeaderSize)) {
    PacketHeaderBytes header;
    std::memcpy(header.data(), buffer.data(), header.size());
    check.Header = DecodePacketHeader(header);
    check.HeaderRead = true;
    MessageWalk walk;
    while ((n = platform::ReadFile(fd, buffer.data(), buffer.size(), &dos_error)) > 0)
      walk.Take(buffer.data(), static_cast<std::size_t>(n));
    check.Whole = n == 0 && walk.Whole();
    check.Messages = walk.Messages();
    if (check.Whole) check.MessagesEnd = kPacketHeaderSize + walk.Walked() - kEndMarkerSize;
  }
  if (n < 0) check.ReadError = dos_error;
  platform::CloseFile(fd, &dos_error);
  return check;
}

}  // namespace zelta
