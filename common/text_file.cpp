#include "common/text_file.h"

#include <cstring>

#include "common/cp866.h"
#include "platform/file_io.h"

namespace common {
namespace {

using common::operator""_cp866;

constexpr std::string_view kCannotRead = "Как прочитать "_cp866;
constexpr std::string_view kCannotWrite = "Как записать "_cp866;
constexpr int kCr = 0x0D;
constexpr int kLf = 0x0A;
constexpr int kCtrlZ = 0x1A;

}  // namespace

TextReader::~TextReader() { Close(); }

bool TextReader::Open(std::string_view name) {
  Close();
  name_ = name;
  failed_ = false;
  ended_ = false;
  pos_ = 0;
  end_ = 0;
  int dos_error = 0;
  error_ = 0;
  fd_ = platform::OpenFile(name, platform::kOpenRead, &dos_error);
  if (fd_ < 0) {
    error_ = dos_error;
    failed_ = true;
    ended_ = true;
    return false;
  }
  return true;
}

int TextReader::Peek() {
  if (ended_) return -1;
  if (pos_ == end_) {
    int dos_error = 0;
    long n = fd_ < 0 ? -1 : platform::ReadFile(fd_, buffer_, sizeof buffer_, &dos_error);
    if (n <= 0) {
      if (n < 0 && !failed_) error_ = dos_error;
      failed_ = failed_ || n < 0;
      ended_ = true;
      return -1;
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(n);
  }
  int b = buffer_[pos_];
  if (b == kCtrlZ) {
    ended_ = true;
    return -1;
  }
  return b;
}

bool TextReader::ReadLine(ShortString* line) {
  line->Clear();
  // Tells an empty line, which returns true, from having no line left.
  if (Peek() < 0) return false;
  for (int c = Peek(); c >= 0; c = Peek()) {
    Skip();
    if (c == kLf) break;
    if (c == kCr) {
      // This Peek may refill the buffer, so a CR LF pair split between two reads still ends one
      // line.
      if (Peek() == kLf) Skip();
      break;
    }
    // Past 255 bytes Append refuses, so the rest of the line is skipped.
    line->Append(static_cast<char>(c));
  }
  return true;
}

bool TextReader::AtEnd() { return Peek() < 0; }

std::optional<Failure> TextReader::FirstFailure() const {
  if (!failed_) return std::nullopt;
  return FileFailure(kCannotRead, name_, error_);
}

void TextReader::Close() {
  if (fd_ >= 0) {
    int ignored = 0;
    platform::CloseFile(fd_, &ignored);
  }
  fd_ = -1;
  ended_ = true;
}

TextWriter::~TextWriter() { Close(); }

bool TextWriter::Create(std::string_view name) { return Open(name, platform::kOpenCreate); }

bool TextWriter::OpenCreated(std::string_view name) { return Open(name, platform::kOpenReadWrite); }

void TextWriter::OpenInMemory(std::string* text) {
  Close();
  name_.clear();
  used_ = 0;
  error_ = 0;
  failed_ = false;
  memory_ = text;
}

void TextWriter::OpenDescriptor(int fd) {
  Close();
  name_.clear();
  used_ = 0;
  error_ = 0;
  fd_ = fd;
  owns_fd_ = false;
  failed_ = fd_ < 0;
}

bool TextWriter::Open(std::string_view name, std::uint16_t mode) {
  Close();
  owns_fd_ = true;
  name_ = name;
  used_ = 0;
  error_ = 0;
  fd_ = platform::OpenFile(name, mode, &error_);
  failed_ = fd_ < 0;
  return !failed_;
}

void TextWriter::Write(std::string_view text) {
  if (memory_ != nullptr) {
    written_ += text.size();
    memory_->append(text);
    return;
  }
  if (fd_ < 0) {
    failed_ = true;
    return;
  }
  written_ += text.size();
  while (!text.empty()) {
    if (used_ == sizeof buffer_) FlushBuffer();
    std::size_t n = sizeof buffer_ - used_ < text.size() ? sizeof buffer_ - used_ : text.size();
    std::memcpy(buffer_ + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void TextWriter::WriteLine(std::string_view text) {
  Write(text);
  Write("\n");
}

bool TextWriter::Close() {
  memory_ = nullptr;
  if (fd_ < 0) return !failed_;
  FlushBuffer();
  int dos_error = 0;
  if (owns_fd_ && !platform::CloseFile(fd_, &dos_error)) Fail(dos_error);
  fd_ = -1;
  owns_fd_ = true;
  return !failed_;
}

void TextWriter::FlushBuffer() {
  if (used_ == 0) return;
  int dos_error = 0;
  long n = platform::WriteFile(fd_, buffer_, used_, &dos_error);
  if (n < 0) Fail(dos_error);
  if (n >= 0 && static_cast<std::size_t>(n) != used_) Fail(platform::kDiskFull);
  used_ = 0;
}

std::optional<Failure> TextWriter::FirstFailure() const {
  if (!failed_) return std::nullopt;
  return FileFailure(kCannotWrite, name_, error_);
}

void TextWriter::Fail(int dos_error) {
  if (!failed_) error_ = dos_error;
  failed_ = true;
}

}  // namespace common
