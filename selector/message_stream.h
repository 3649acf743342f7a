// A plain buffered reader of one stored message. It never reports a
// failure: a file that cannot be opened or ends early reads as zero bytes
// from the point of failure on, and the failure stays.
#ifndef SELECTOR_MESSAGE_STREAM_H_
#define SELECTOR_MESSAGE_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/short_string.h"

namespace vornik {

class MessageStream {
 public:
  explicit MessageStream(std::string_view file_name);
  ~MessageStream();
  MessageStream(const MessageStream&) = delete;
  MessageStream& operator=(const MessageStream&) = delete;

  bool Failed() const { return failed_; }
  // Moves to an offset; the next read fails when it lies past the end.
  void Seek(std::uint32_t offset);
  // Fills count bytes; those past a failure are zero.
  void Read(void* data, std::size_t count);
  // False (and the stream failed) when no byte is left.
  // Appends the bytes up to the next CR to line, without LF bytes and cut
  // at 255; the CR is consumed. False when the stream failed first.
  bool AppendUntilCr(common::ShortString& line);
  bool ReadByte(std::uint8_t* byte) {
    if (pos_ < end_) {
      *byte = buffer_[pos_++];
      return true;
    }
    return ReadByteSlow(byte);
  }

 private:
  bool ReadByteSlow(std::uint8_t* byte);
  bool Fill();
  void Close();

  int fd_ = -1;
  bool failed_ = false;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  // Bigger than the old 256 bytes: fewer system calls, same bytes. On a
  // cache line: the kernel copies into it much faster (platform/io_buffer.h).
  alignas(64) std::uint8_t buffer_[16384];
};

}  // namespace vornik

#endif  // SELECTOR_MESSAGE_STREAM_H_
