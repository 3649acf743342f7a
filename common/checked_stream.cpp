#include "common/checked_stream.h"

#include <charconv>
#include <cstring>
#include <exception>

#include "common/cp866.h"
#include "common/fatal_error.h"
#include "platform/file_io.h"
#include "platform/host_path.h"
#include "platform/io_buffer.h"

namespace common {
namespace {

using common::operator""_cp866;

// Bytes of the previous buffer kept in front when reading moves on, so that
// a reader that steps back a line's length never goes to the disk.
constexpr std::size_t kKeptOnRefill = 128;
// The unit of transfer with the system beneath the buffer. The one-core
// plain import took 0.243 to 0.254 s with 512 KB, 0.242 to 0.285 s with
// 256 KB and 0.254 to 0.302 s with 128 KB; 1 MB, 0.239 to 0.271 s, was
// within the noise of 512 KB for twice the memory.
constexpr std::size_t kBlockSize = 512 * 1024;

// Host paths have no length limit: the name is kept whole for the message.
std::string g_current_stream_name;

void AppendNumber(std::string* s, int value) {
  char digits[16];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  s->append(digits, static_cast<std::size_t>(result.ptr - digits));
}

std::size_t Smaller(std::size_t a, std::uint64_t b) {
  return b < a ? static_cast<std::size_t>(b) : a;
}

}  // namespace

const std::string& CurrentStreamName() { return g_current_stream_name; }

CheckedStream::CheckedStream(std::string_view file_name, std::uint16_t mode) {
  g_current_stream_name = file_name;
  int dos_error = 0;
  fd_ = platform::OpenFile(file_name, mode, &dos_error);
  file_name_ = file_name;
  if (fd_ < 0) Error(-2, dos_error);
  mode_ = mode;
  block_ = platform::MakeIoBuffer(kBlockSize);
}

CheckedStream::~CheckedStream() {
  if (!IsOpen()) return;
  if (std::uncaught_exceptions() > 0) {
    // A harness is unwinding from a fatal error: nothing more is written.
    int ignored = 0;
    platform::CloseFile(fd_, &ignored);
    fd_ = -1;
    return;
  }
  Close();
}

std::uint8_t CheckedStream::ReadByteSlow() {
  SyncEnd();
  if (pos_ == end_) Fill();
  if (pos_ == end_) {
    Error(-3, 0);
    return 0;
  }
  return window_[pos_++];
}

std::span<const std::uint8_t> CheckedStream::Buffered() {
  SyncEnd();
  if (pos_ == end_) Fill();
  return std::span<const std::uint8_t>(window_ + pos_, end_ - pos_);
}

void CheckedStream::WriteByteSlow(std::uint8_t b) {
  if (pos_ == room_) {
    Flush();
    MoveWindow(base_ + end_);
  }
  StartWriting();
  window_[pos_++] = b;
}

// The window is written out and moved on to the current position when the
// bytes would not fit behind it, or when it holds file bytes after it that
// the room would cover.
std::uint8_t* CheckedStream::ReserveWriteSlow(std::size_t count) {
  SyncEnd();
  if (pos_ < end_ || room_ - pos_ < count) {
    Flush();
    MoveWindow(base_ + pos_);
  }
  StartWriting();
  return window_ + pos_;
}

// An empty window, at file offset base, in the buffer.
void CheckedStream::MoveWindow(std::uint64_t base) {
  base_ = base;
  pos_ = 0;
  end_ = 0;
  window_ = buffer_;
  room_ = kBufferSize;
}

// Before bytes are written at pos_. An empty window moves into the block:
// after the bytes of a block being written when it goes on from them and
// has a buffer's room left, else at the start of a new block. Copying each
// buffer into the block had been 1.4% of the one-core plain import; without
// it, and with most reservations inline, its user time sampled under perf
// went from 170-176 ms to 154-161 ms.
void CheckedStream::StartWriting() {
  if (dirty_) return;
  if (end_ == 0 && !WindowInBlock()) {
    const bool continues = base_ == block_base_ + block_len_ && (block_dirty_ || block_len_ == 0);
    if (!continues || kBlockSize - block_len_ < kBufferSize) {
      WriteOutBlock();
      block_base_ = base_;
      block_len_ = 0;
    }
    window_ = block_.get() + block_len_;
    room_ = kBlockSize - block_len_;
  }
  dirty_ = true;
  write_end_ = room_;
}

void CheckedStream::Read(void* data, std::size_t count) {
  SyncEnd();
  auto* out = static_cast<std::uint8_t*>(data);
  while (count > 0) {
    if (pos_ == end_) {
      Fill();
      if (pos_ == end_) {
        Error(-3, 0);
        std::memset(out, 0, count);
        return;
      }
    }
    std::size_t n = Smaller(end_ - pos_, count);
    std::memcpy(out, window_ + pos_, n);
    pos_ += n;
    out += n;
    count -= n;
  }
}

void CheckedStream::Write(const void* data, std::size_t count) {
  if (pos_ < write_end_ && write_end_ - pos_ >= count) {  // fits a window being written
    std::memcpy(window_ + pos_, data, count);
    pos_ += count;
    return;
  }
  SyncEnd();
  const auto* in = static_cast<const std::uint8_t*>(data);
  while (count > 0) {
    if (pos_ == room_) {
      Flush();
      MoveWindow(base_ + end_);
    }
    StartWriting();
    std::size_t n = Smaller(room_ - pos_, count);
    std::memcpy(window_ + pos_, in, n);
    pos_ += n;
    SyncEnd();
    in += n;
    count -= n;
  }
}

void CheckedStream::Seek(std::uint32_t position) {
  SyncEnd();
  if (position >= base_ && position <= base_ + end_) {
    pos_ = static_cast<std::size_t>(position - base_);
    return;
  }
  Flush();
  MoveWindow(position);
}

void CheckedStream::ReserveRoom(std::uint64_t bytes) {
  if (!IsOpen() || Failed()) return;
  platform::ReserveFileRoom(fd_, bytes);
  reserved_ = true;
}

bool CheckedStream::Close() {
  if (!IsOpen()) return !Failed();
  Flush();
  WriteOutBlock();
  if (reserved_) platform::ReleaseRoomPastEnd(fd_);
  int dos_error = 0;
  bool closed = platform::CloseFile(fd_, &dos_error);
  fd_ = -1;
  if (!closed) Error(-1, dos_error);
  return !Failed();
}

void CheckedStream::Flush() {
  SyncEnd();
  if (!dirty_) return;
  dirty_ = false;
  write_end_ = 0;
  if (!WindowInBlock()) {
    PutBytes(base_, buffer_, end_);
  } else if (end_ != 0 && !Failed()) {  // the bytes are in the block already
    block_len_ = static_cast<std::size_t>(window_ - block_.get()) + end_;
    block_dirty_ = true;
  }
}

// Called with pos_ == end_: moves the window on to the next bytes of the
// file, keeping the tail of the old window in front of them.
void CheckedStream::Fill() {
  Flush();
  std::size_t keep = Smaller(kKeptOnRefill, end_);
  if (keep != 0) std::memmove(buffer_, window_ + end_ - keep, keep);
  MoveWindow(base_ + end_ - keep);
  pos_ = keep;
  end_ = keep + GetBytes(base_ + keep, buffer_ + keep, kBufferSize - keep);
}

// Copies file bytes from offset at; fewer than count only at the end.
std::size_t CheckedStream::GetBytes(std::uint64_t at, std::uint8_t* data, std::size_t count) {
  WriteOutBlock();
  if (Failed()) return 0;
  std::size_t done = 0;
  while (done < count) {
    std::uint64_t here = at + done;
    if (here < block_base_ || here >= block_base_ + block_len_) {
      int dos_error = 0;
      if (disk_pos_ != here &&
          !platform::SeekFile(fd_, static_cast<std::uint32_t>(here), &dos_error))
        Error(-1, dos_error);
      if (Failed()) break;
      disk_pos_ = here;
      block_base_ = here;
      block_len_ = 0;
      long n = platform::ReadFile(fd_, block_.get(), kBlockSize, &dos_error);
      if (n < 0) {
        Error(-1, dos_error);
        break;
      }
      block_len_ = static_cast<std::size_t>(n);
      disk_pos_ += block_len_;
      if (block_len_ == 0) break;
    }
    std::size_t offset = static_cast<std::size_t>(here - block_base_);
    std::size_t n = Smaller(count - done, block_len_ - offset);
    std::memcpy(data + done, block_.get() + offset, n);
    done += n;
  }
  return done;
}

// Stores file bytes at offset at: appended to a block being written when
// they continue it, otherwise in a new block.
void CheckedStream::PutBytes(std::uint64_t at, const std::uint8_t* data, std::size_t count) {
  if (count == 0 || Failed()) return;
  bool continues = block_dirty_ && at == block_base_ + block_len_;
  if (!continues || block_len_ + count > kBlockSize) {
    WriteOutBlock();
    block_base_ = at;
    block_len_ = 0;
  }
  std::memcpy(block_.get() + block_len_, data, count);
  block_len_ += count;
  block_dirty_ = true;
}

// Blocks go out on the caller's thread: a writer thread measured no faster
// (packet benchmark, 1 GB written: 0.93 s with it, 0.80 s without; import
// on the real clock: 62.5 s either way).
void CheckedStream::WriteOutBlock() {
  if (!block_dirty_) return;
  block_dirty_ = false;
  if (Failed()) return;
  int dos_error = 0;
  if (disk_pos_ != block_base_ &&
      !platform::SeekFile(fd_, static_cast<std::uint32_t>(block_base_), &dos_error)) {
    Error(-1, dos_error);
    return;
  }
  long n = platform::WriteFile(fd_, block_.get(), block_len_, &dos_error);
  if (n < 0) {
    Error(-1, dos_error);
    return;
  }
  disk_pos_ = block_base_ + static_cast<std::uint64_t>(n);
  if (static_cast<std::size_t>(n) != block_len_) Error(-4, 0);
  // The block now matches the file and stays as read cache.
}

Failure CheckedStream::FirstFailure() const {
  const bool system_call = error_code_ == -1 || error_code_ == -2;
  return Failure{error_text_, file_name_, system_call ? error_info_ : 0};
}

void CheckedStream::Error(int code, int info) {
  if (Failed()) return;
  static constexpr std::string_view kPrefix = "Ошибка работы с "_cp866;
  std::string message(kPrefix);
  message += '"';
  message += platform::ShownPath(CurrentStreamName());
  message += "\" (";
  AppendNumber(&message, code);
  message += ", ";
  AppendNumber(&message, info);
  message += ')';
  error_code_ = code;
  error_info_ = info;
  error_text_ = std::move(message);
}

}  // namespace common
