// The buffered binary file stream of both programs. The first failure is
// kept (Failed, ErrorText) for the caller to report as
//   Ошибка работы с "NAME" (code, info)
// where code is -1 (a system read/write/seek failed; info = DOS error),
// -2 (open or create failed; info = DOS error), -3 (read past the end;
// info 0) or -4 (short write; info 0). From then on reads give zero bytes,
// as at the end of the file, and writes are dropped, so every loop over the
// stream ends; nothing more reaches the disk.
#ifndef COMMON_CHECKED_STREAM_H_
#define COMMON_CHECKED_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/short_string.h"
#include "platform/io_buffer.h"

namespace common {

// The file name most recently given to a CheckedStream opening.
const std::string& CurrentStreamName();

class CheckedStream {
 public:
  static constexpr std::size_t kBufferSize = 1024;

  // Opens; a failure is kept (code -2). mode is a DOS open-mode number.
  CheckedStream(std::string_view file_name, std::uint16_t mode);
  // Closes when still open; a failure is then kept but seen by nobody, so
  // writers Close first.
  ~CheckedStream();
  CheckedStream(const CheckedStream&) = delete;
  CheckedStream& operator=(const CheckedStream&) = delete;

  const std::string& FileName() const { return file_name_; }
  std::uint16_t Mode() const { return mode_; }
  bool IsOpen() const { return fd_ >= 0; }
  // True after the first failure; ErrorText is then its message, and
  // ErrorCode and ErrorInfo its two numbers.
  bool Failed() const { return error_code_ != 0; }
  const std::string& ErrorText() const { return error_text_; }
  int ErrorCode() const { return error_code_; }
  int ErrorInfo() const { return error_info_; }
  // The first failure as it goes up to the caller: ErrorText, the file and,
  // for a failed system call (-1, -2), the DOS error number.
  Failure FirstFailure() const;

  // Byte-at-a-time access through the buffer; the common case stays inline.
  std::uint8_t ReadByte() {
    if (pos_ < end_) return window_[pos_++];
    return ReadByteSlow();
  }
  void WriteByte(std::uint8_t b) {
    if (pos_ < write_end_) {
      window_[pos_++] = b;
      return;
    }
    WriteByteSlow(b);
  }

  // The bytes buffered from the current position on: at least one, unless
  // the file has ended (then none). Skip(n) moves past n of them. Lets a
  // reader scan bytes in a tight loop instead of one call per byte.
  std::span<const std::uint8_t> Buffered();
  void Skip(std::size_t n) { pos_ += n; }

  // Room for count bytes (at most kBufferSize) at the current position, to
  // be filled in place; CommitWrite(n) then writes the first n of them and
  // the file keeps its bytes after those. Lets a writer make its bytes in
  // the buffer instead of copying them in. The room lives until the next
  // call to the stream.
  std::uint8_t* ReserveWrite(std::size_t count) {
    if (pos_ < write_end_ && pos_ >= end_ && write_end_ - pos_ >= count) return window_ + pos_;
    return ReserveWriteSlow(count);
  }
  void CommitWrite(std::size_t n) { pos_ += n; }
  // Reads exactly count bytes (fewer remaining is a failure, code -3; the
  // rest of data is then zero).
  void Read(void* data, std::size_t count);
  void Write(const void* data, std::size_t count);
  std::uint32_t Position() const { return static_cast<std::uint32_t>(base_ + pos_); }
  void Seek(std::uint32_t position);
  // A writer that knows about how long the file will be reserves that room
  // up front (platform::ReserveFileRoom); Close gives back what it did not
  // use. Nothing written changes.
  void ReserveRoom(std::uint64_t bytes);
  // Writes out what is buffered and closes the file; false when the stream
  // failed at any time.
  bool Close();

 private:
  std::uint8_t ReadByteSlow();
  void WriteByteSlow(std::uint8_t b);
  std::uint8_t* ReserveWriteSlow(std::size_t count);
  void SyncEnd() {
    if (pos_ > end_) end_ = pos_;
  }
  bool WindowInBlock() const { return window_ != buffer_; }
  void MoveWindow(std::uint64_t base);
  void StartWriting();
  void Flush();
  void Fill();
  std::size_t GetBytes(std::uint64_t at, std::uint8_t* data, std::size_t count);
  void PutBytes(std::uint64_t at, const std::uint8_t* data, std::size_t count);
  void WriteOutBlock();
  // Keeps the first failure.
  void Error(int code, int info);

  std::string file_name_;
  std::uint16_t mode_ = 0;
  int fd_ = -1;
  // The window holds the bytes of the file from offset base_ on: end_ of
  // them are valid, pos_ is the current position within, dirty_ marks
  // writes. While dirty_, WriteByte moves pos_ without end_ (write_end_ is
  // then room_, else 0), so the valid bytes are max(end_, pos_): SyncEnd.
  // The window is buffer_ (room_ kBufferSize), or, while writing on where
  // the block being written ends, the block's free tail itself, so that
  // those bytes are made where they go out (Flush then only counts them).
  std::uint8_t* window_ = buffer_;
  std::size_t room_ = kBufferSize;
  std::uint64_t base_ = 0;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::size_t write_end_ = 0;
  bool dirty_ = false;
  alignas(64) std::uint8_t buffer_[kBufferSize];
  // Beneath the buffer, the system is read and written in larger blocks to
  // save system calls: block_ holds block_len_ bytes of the file from
  // block_base_ on, not yet written out while block_dirty_.
  platform::IoBuffer block_;
  std::uint64_t block_base_ = 0;
  std::size_t block_len_ = 0;
  bool block_dirty_ = false;
  // Where the descriptor's offset stands, to skip needless seeks.
  std::uint64_t disk_pos_ = 0;
  bool reserved_ = false;  // ReserveRoom was called: Close releases the rest
  int error_code_ = 0;
  int error_info_ = 0;
  std::string error_text_;
};

}  // namespace common

#endif  // COMMON_CHECKED_STREAM_H_
