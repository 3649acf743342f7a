// Text files: reading with the system's line rules and writing with LF.
#ifndef COMMON_TEXT_FILE_H_
#define COMMON_TEXT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/short_string.h"

namespace common {

// Reads lines: CR ends a line and a LF right after it is skipped; a lone LF
// also ends a line; Ctrl-Z (0x1A) ends the file; a line longer than 255 bytes
// keeps its first 255 and the rest up to the line end is skipped. A last line
// without a line end is still a line; nothing follows a final line end.
// The first failure is kept: from then on the file reads as ended.
class TextReader {
 public:
  TextReader() = default;
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // False when the file cannot be opened (FirstFailure says why).
  bool Open(std::string_view name);
  // False at the end of the file or after a failure; *line is then empty.
  bool ReadLine(ShortString* line);
  // True when no further line can be read.
  bool AtEnd();
  // The first failure to open or read ("Как прочитать NAME? (reason)", the
  // name, the DOS error number); none while there was none.
  std::optional<Failure> FirstFailure() const;
  void Close();
  const std::string& Name() const { return name_; }

 private:
  int Peek();  // next byte, -1 at the end (Ctrl-Z included) or on failure
  void Skip() { ++pos_; }

  std::string name_;
  int fd_ = -1;
  bool owns_fd_ = true;
  bool failed_ = false;
  int error_ = 0;
  bool ended_ = false;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  // On a cache line: the kernel copies into it much faster (platform/io_buffer.h).
  alignas(64) std::uint8_t buffer_[4096];
};

// Writes a text file; lines end with LF, as Linux mail programs expect.
// The first failure is kept for FirstFailure, and Close reports it.
class TextWriter {
 public:
  TextWriter() = default;
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates or empties the file; false when that fails.
  bool Create(std::string_view name);
  // Writes into an existing file that its creator just made, without
  // emptying it again: ext4 flushes a file that was truncated and rewritten
  // at its close, which cost an export a disk write for every message.
  bool OpenCreated(std::string_view name);
  // Writes into a descriptor the caller made and keeps (from its offset):
  // Close writes out but leaves it open.
  void OpenDescriptor(int fd);
  // Writes into *text instead of a file (the SMTP hand-over needs no work
  // file); text must outlive the writing.
  void OpenInMemory(std::string* text);
  void Write(std::string_view text);
  void WriteLine(std::string_view text);
  // Writes out and closes; false when any write or the close failed.
  bool Close();
  // The first failure to create, write or close ("Как записать NAME?
  // (reason)", the name, the DOS error number: platform::kDiskFull for a
  // write cut short, 0 when none is known); none while there was none.
  std::optional<Failure> FirstFailure() const;
  // FirstFailure's DOS error number, 0 when none.
  int ErrorNumber() const { return error_; }
  // The name the file was created under (TextFileName).
  const std::string& Name() const { return name_; }
  // The bytes given to Write so far.
  std::uint64_t BytesWritten() const { return written_; }

 private:
  bool Open(std::string_view name, std::uint16_t mode);
  void FlushBuffer();
  void Fail(int dos_error);

  std::string name_;
  int fd_ = -1;
  bool owns_fd_ = true;
  std::string* memory_ = nullptr;
  bool failed_ = false;
  int error_ = 0;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;
  alignas(64) std::uint8_t buffer_[4096];
};

inline const std::string& TextFileName(const TextWriter& f) { return f.Name(); }

}  // namespace common

#endif  // COMMON_TEXT_FILE_H_
