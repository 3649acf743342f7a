#include "selector/message_stream.h"

#include <cstring>

#include "platform/file_io.h"

namespace vornik {

MessageStream::MessageStream(std::string_view file_name) {
  int error = 0;
  fd_ = platform::OpenFile(file_name, platform::kOpenReadShared, &error);
  if (fd_ < 0) failed_ = true;
}

MessageStream::~MessageStream() { Close(); }

void MessageStream::Close() {
  if (fd_ < 0) return;
  int error = 0;
  platform::CloseFile(fd_, &error);
  fd_ = -1;
}

void MessageStream::Seek(std::uint32_t offset) {
  if (failed_) return;
  int error = 0;
  pos_ = end_ = 0;
  if (!platform::SeekFile(fd_, offset, &error)) failed_ = true;
}

bool MessageStream::Fill() {
  if (failed_) return false;
  int error = 0;
  long got = platform::ReadFile(fd_, buffer_, sizeof buffer_, &error);
  if (got <= 0) {
    failed_ = true;
    return false;
  }
  pos_ = 0;
  end_ = static_cast<std::size_t>(got);
  return true;
}

bool MessageStream::ReadByteSlow(std::uint8_t* byte) {
  if (!Fill()) return false;
  *byte = buffer_[pos_++];
  return true;
}

bool MessageStream::AppendUntilCr(common::ShortString& line) {
  for (;;) {
    if (pos_ == end_ && !Fill()) return false;
    const auto* begin = buffer_ + pos_;
    const auto* cr = static_cast<const std::uint8_t*>(std::memchr(begin, '\r', end_ - pos_));
    const auto* stop = cr != nullptr ? cr : buffer_ + end_;
    for (const auto* piece = begin; piece < stop;) {
      const auto* lf = static_cast<const std::uint8_t*>(std::memchr(piece, '\n', stop - piece));
      const auto* piece_end = lf != nullptr ? lf : stop;
      line.Append(std::string_view(reinterpret_cast<const char*>(piece), piece_end - piece));
      piece = lf != nullptr ? lf + 1 : stop;
    }
    pos_ = static_cast<std::size_t>(stop - buffer_);
    if (cr != nullptr) {
      ++pos_;
      return true;
    }
  }
}

void MessageStream::Read(void* data, std::size_t count) {
  auto* out = static_cast<std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < count) {
    if (pos_ == end_ && !Fill()) break;
    std::size_t n = end_ - pos_ < count - done ? end_ - pos_ : count - done;
    std::memcpy(out + done, buffer_ + pos_, n);
    pos_ += n;
    done += n;
  }
  if (done < count) std::memset(out + done, 0, count - done);
}

}  // namespace vornik
