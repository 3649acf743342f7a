#include "gateway/import/mailbox.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "platform/file_io.h"

namespace zelta {
namespace {

using common::ShortString;

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCtrlZ = 0x1A;

bool IsLineStop(std::uint8_t c) { return c == kCr || c == kLf || c == kCtrlZ; }

// Sixteen bytes as one vector (a compiler extension of GCC and Clang).
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

// The 0-based index of the first marked byte of a comparison mask, or 16.
int FirstMarked(Bytes16 marks) {
  std::uint64_t halves[2];
  std::memcpy(halves, &marks, sizeof halves);
  if constexpr (std::endian::native == std::endian::little) {
    if (halves[0] != 0) return std::countr_zero(halves[0]) / 8;
    if (halves[1] != 0) return 8 + std::countr_zero(halves[1]) / 8;
    return 16;
  }
  for (int i = 0; i < 16; ++i)
    if (marks[i] != 0) return i;
  return 16;
}

// The first CR, LF or Ctrl-Z in [start, stop), or stop. Sixteen bytes at a
// time are tested for any byte below 0x1B, which all three are; tabs and
// other control bytes that pass that test are rare in mail.
const std::uint8_t* FirstLineStop(const std::uint8_t* start, const std::uint8_t* stop) {
  Bytes16 below;
  for (int i = 0; i < 16; ++i) below[i] = kCtrlZ + 1;
  while (stop - start >= 16) {
    Bytes16 bytes;
    std::memcpy(&bytes, start, sizeof bytes);
    int first = FirstMarked((Bytes16)(bytes < below));
    if (first == 16) {
      start += 16;
      continue;
    }
    const std::uint8_t* at = start + first;
    if (IsLineStop(*at)) return at;
    start = at + 1;
  }
  for (; start < stop; ++start)
    if (IsLineStop(*start)) return start;
  return stop;
}

Bytes16 Splat(std::uint8_t c) {
  Bytes16 v;
  for (int i = 0; i < 16; ++i) v[i] = c;
  return v;
}

std::size_t CopyLine(std::string_view line, LineCopy copy, std::uint8_t* out) {
  std::size_t n = 0;
  for (char ch : line) {
    auto c = static_cast<std::uint8_t>(ch);
    if (c == 0) continue;
    out[n++] = c == copy.Replaced ? copy.Replacement : c;
  }
  return n;
}

struct KeptHeader {
  std::string_view Name;
  ShortString MailHeaders::*Field;
};

constexpr KeptHeader kKeptHeaders[] = {
    {"FROM", &MailHeaders::From},
    {"TO", &MailHeaders::To},
    {"SUBJECT", &MailHeaders::Subject},
    {"DATE", &MailHeaders::Date},
    {"ORGANIZATION", &MailHeaders::Organization},
    {"NEWSGROUPS", &MailHeaders::Newsgroups},
};

// The kept names are ASCII capitals, which UpperText's other mapping
// (0x81 to 0xA7) can never produce, so ASCII upper case is enough here.
bool IsNamed(std::string_view name, std::string_view upper) {
  if (name.size() != upper.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

ShortString* KeptField(MailHeaders* headers, std::string_view name) {
  for (const KeptHeader& kept : kKeptHeaders)
    if (IsNamed(name, kept.Name)) return &(headers->*kept.Field);
  return nullptr;
}

}  // namespace

bool IsSeparatorLine(const ShortString& line) { return line.StartsWith("From "); }

Mailbox::Mailbox() : buffer_(new std::uint8_t[kBufferSize]) {}

Mailbox::~Mailbox() { Close(); }

bool Mailbox::Open(const ShortString& name) {
  Close();
  failed_ = false;
  holding_empty_ = false;
  has_pending_ = false;
  pos_ = end_ = 0;
  int dos_error = 0;
  fd_ = platform::OpenFile(name, platform::kOpenRead, &dos_error);
  ended_ = fd_ < 0;
  return fd_ >= 0;
}

void Mailbox::Close() {
  if (fd_ >= 0) {
    int ignored = 0;
    platform::CloseFile(fd_, &ignored);
  }
  fd_ = -1;
  ended_ = true;
}

void Mailbox::Fill() {
  int dos_error = 0;
  long n = fd_ < 0 ? 0 : platform::ReadFile(fd_, buffer_.get(), kBufferSize, &dos_error);
  if (n <= 0) {
    failed_ = failed_ || n < 0;
    ended_ = true;
    pos_ = end_ = 0;
    return;
  }
  pos_ = 0;
  end_ = static_cast<std::size_t>(n);
}

bool Mailbox::HasByte() {
  if (ended_) return false;
  if (pos_ == end_) Fill();
  if (ended_) return false;
  if (buffer_[pos_] == kCtrlZ) ended_ = true;
  return !ended_;
}

bool Mailbox::AtEnd() { return !has_pending_ && !HasByte(); }

bool Mailbox::ReadLine(ShortString* line) {
  line->Clear();
  if (!HasByte()) return false;
  while (HasByte()) {
    const std::uint8_t* start = buffer_.get() + pos_;
    const std::uint8_t* at = FirstLineStop(start, buffer_.get() + end_);
    const std::uint8_t* stop = buffer_.get() + end_;
    // Past 255 bytes Append refuses, so the rest of a long line is skipped.
    line->Append(std::string_view(reinterpret_cast<const char*>(start),
                                  static_cast<std::size_t>(at - start)));
    pos_ += static_cast<std::size_t>(at - start);
    if (at == stop) continue;
    if (*at == kCtrlZ) {
      ended_ = true;
      break;
    }
    ++pos_;
    if (*at == kCr && HasByte() && buffer_[pos_] == kLf) ++pos_;
    break;
  }
  return true;
}

// Most lines end inside the buffer and are given in place; one that runs
// into a refill (or whose CR is the buffer's last byte) is copied.
bool Mailbox::ReadLineView(std::string_view* line) {
  if (!HasByte()) return false;
  const std::uint8_t* start = buffer_.get() + pos_;
  const std::uint8_t* stop = buffer_.get() + end_;
  const std::uint8_t* at = FirstLineStop(start, stop);
  if (at == stop || (*at == kCr && at + 1 == stop)) {
    ReadLine(&line_);
    *line = line_.view();
    return true;
  }
  std::size_t n = static_cast<std::size_t>(at - start);
  pos_ += n;
  if (*at == kCtrlZ) {
    ended_ = true;
  } else {
    ++pos_;
    if (*at == kCr && at[1] == kLf) ++pos_;
  }
  if (n > ShortString::kCapacity) n = ShortString::kCapacity;
  *line = std::string_view(reinterpret_cast<const char*>(start), n);
  return true;
}

// ReadLineView and the copy in one pass, sixteen bytes at a time; a line
// near the buffer's end or longer than is kept takes the plain way.
bool Mailbox::ReadLineCopy(std::string_view* line, LineCopy copy, std::uint8_t* out,
                           std::size_t* size) {
  if (!HasByte()) return false;
  const std::uint8_t* start = buffer_.get() + pos_;
  const std::uint8_t* stop = buffer_.get() + end_;
  const Bytes16 below = Splat(kCtrlZ + 1);
  const Bytes16 replaced = Splat(copy.Replaced);
  const Bytes16 change = Splat(copy.Replaced ^ copy.Replacement);
  const std::uint8_t* p = start;
  std::uint8_t* o = out;
  while (stop - p >= 16 && static_cast<std::size_t>(p - start) + 16 <= ShortString::kCapacity) {
    Bytes16 v;
    std::memcpy(&v, p, sizeof v);
    const int first = FirstMarked((Bytes16)(v < below));
    v ^= (Bytes16)(v == replaced) & change;
    std::memcpy(o, &v, sizeof v);
    if (first == 16) {
      p += 16;
      o += 16;
      continue;
    }
    p += first;
    o += first;
    if (IsLineStop(*p)) {
      if (*p == kCr && p + 1 == stop) break;  // a LF may follow after the refill
      std::size_t n = static_cast<std::size_t>(p - start);
      pos_ += n;
      if (*p == kCtrlZ) {
        ended_ = true;
      } else {
        ++pos_;
        if (*p == kCr && p[1] == kLf) ++pos_;
      }
      *line = std::string_view(reinterpret_cast<const char*>(start), n);
      *size = static_cast<std::size_t>(o - out);
      return true;
    }
    if (*p != 0) ++o;  // other control bytes are kept, as copied
    ++p;
  }
  ReadLineView(line);
  *size = CopyLine(*line, copy, out);
  return true;
}

void Mailbox::SkipLine() {
  ShortString ignored;
  ReadLine(&ignored);
}

MailHeaders Mailbox::ReadHeaders() {
  MailHeaders headers;
  holding_empty_ = false;
  has_pending_ = false;
  ShortString* continued = nullptr;
  std::string_view line;
  while (ReadLineView(&line) && !line.empty()) {
    if (line[0] == ' ' || line[0] == '\t') {
      if (continued != nullptr) continued->Append(line);
      continue;
    }
    std::size_t colon = line.find(':');
    continued = colon == std::string_view::npos ? nullptr : KeptField(&headers, line.substr(0, colon));
    // The value starts after the colon and the one character after it.
    if (continued != nullptr) continued->Assign(line.substr(colon + 2 < line.size() ? colon + 2 : line.size()));
  }
  return headers;
}

bool Mailbox::ReadBodyLine(ShortString* line) {
  std::string_view view;
  bool more = ReadBodyLine(&view);
  line->Assign(view);
  return more;
}

bool Mailbox::ReadBodyLine(std::string_view* line) {
  return NextBodyLine(line, nullptr, nullptr, nullptr);
}

bool Mailbox::ReadBodyLine(std::string_view* line, LineCopy copy, std::uint8_t* out,
                           std::size_t* size) {
  return NextBodyLine(line, &copy, out, size);
}

// Without copy, no bytes are copied and size is not used.
bool Mailbox::NextBodyLine(std::string_view* line, const LineCopy* copy, std::uint8_t* out,
                           std::size_t* size) {
  if (size != nullptr) *size = 0;
  if (has_pending_) {
    has_pending_ = false;
    *line = pending_;
    if (copy != nullptr) *size = CopyLine(pending_, *copy, out);
    return true;
  }
  while (copy == nullptr ? ReadLineView(line) : ReadLineCopy(line, *copy, out, size)) {
    if (line->empty()) {
      // Of a run of empty lines the last is held back: it may stand in front
      // of the next separator.
      if (holding_empty_) return true;
      holding_empty_ = true;
      continue;
    }
    if (!holding_empty_) return true;
    holding_empty_ = false;
    if (size != nullptr) *size = 0;
    if (line->starts_with("From ")) {
      *line = std::string_view();
      return false;
    }
    // Stays valid: nothing is read before it is given.
    pending_ = *line;
    has_pending_ = true;
    *line = std::string_view();
    return true;
  }
  holding_empty_ = false;
  *line = std::string_view();
  return false;
}

}  // namespace zelta
