#include "gateway/import/mailbox.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "common/byte_vectors.h"
#include "platform/background_transfer.h"
#include "platform/file_io.h"
#include "platform/io_buffer.h"

namespace zelta {
namespace {

using common::ShortString;

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kCtrlZ = 0x1A;

bool IsLineStop(std::uint8_t c) { return c == kCr || c == kLf || c == kCtrlZ; }

using common::Bytes16;
using common::Bytes32;
using common::FirstMarked;
using common::Splat;

// The first CR, LF or Ctrl-Z in [start, stop), or stop. Sixteen bytes at a
// time are tested for any byte below 0x1B, which all three are; tabs and
// other control bytes that pass that test are rare in mail.
const std::uint8_t* FirstLineStop(const std::uint8_t* start, const std::uint8_t* stop) {
  Bytes16 below;
  Splat(kCtrlZ + 1, &below);
  while (stop - start >= 16) {
    Bytes16 bytes;
    std::memcpy(&bytes, start, sizeof bytes);
    const Bytes16 stops = (Bytes16)(bytes < below);
    int first = FirstMarked(stops);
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

// The line with NUL dropped and Replaced replaced.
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
    {"MESSAGE-ID", &MailHeaders::MessageId},
    {"IN-REPLY-TO", &MailHeaders::InReplyTo},
    {"REFERENCES", &MailHeaders::References},
};

// Appends text to the field, dropping bytes from its front when it is full.
void AppendKeepingTail(ShortString* field, std::string_view text) {
  if (field->size() + text.size() <= ShortString::kCapacity) {
    field->Append(text);
    return;
  }
  std::string joined = field->str();
  joined += text;
  field->Assign(std::string_view(joined).substr(joined.size() - ShortString::kCapacity));
}

constexpr std::size_t LongestKept() {
  std::size_t longest = 0;
  for (const KeptHeader& kept : kKeptHeaders)
    if (kept.Name.size() > longest) longest = kept.Name.size();
  return longest;
}
constexpr std::size_t kLongestKept = LongestKept();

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

// Most header lines are of names not kept: the length and the first letter
// (bit 0x20 cleared, which maps only a letter's two cases together) turn
// nearly all of them away before a full comparison.
ShortString* KeptField(MailHeaders* headers, std::string_view name) {
  if (name.empty()) return nullptr;
  const char first = static_cast<char>(name[0] & ~0x20);
  for (const KeptHeader& kept : kKeptHeaders)
    if (name.size() == kept.Name.size() && first == kept.Name[0] && IsNamed(name, kept.Name))
      return &(headers->*kept.Field);
  return nullptr;
}

}  // namespace

bool IsSeparatorLine(const ShortString& line) { return line.StartsWith("From "); }

Mailbox::Mailbox() : buffer_(platform::MakeIoBuffer(kBufferSize)) {}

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
  int ignored = 0;
  if (reader_ != nullptr) reader_->Wait(&ignored);
  if (fd_ >= 0) platform::CloseFile(fd_, &ignored);
  fd_ = -1;
  ended_ = true;
  pos_ = end_ = 0;
}

// A full block means more may follow (a short read comes only at the end),
// so the next one is read ahead; small files never start a thread.
void Mailbox::Fill() {
  int dos_error = 0;
  long n = 0;
  if (fd_ >= 0 && reader_ != nullptr && reader_->Busy()) {
    n = reader_->Wait(&dos_error);
    std::swap(buffer_, spare_);
  } else if (fd_ >= 0) {
    n = platform::ReadFile(fd_, buffer_.get(), kBufferSize, &dos_error);
  }
  if (n == static_cast<long>(kBufferSize)) ReadAhead();
  if (n <= 0) {
    failed_ = failed_ || n < 0;
    ended_ = true;
    pos_ = end_ = 0;
    return;
  }
  pos_ = 0;
  end_ = static_cast<std::size_t>(n);
}

void Mailbox::ReadAhead() {
  if (reader_ == nullptr) {
    reader_ = std::make_unique<platform::BackgroundTransfer>();
    spare_ = platform::MakeIoBuffer(kBufferSize);
  }
  reader_->StartRead(fd_, spare_.get(), kBufferSize);
}

bool Mailbox::HasByteSlow() {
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

// ReadLineView and the copy in one pass, 32 bytes at a time; a line
// near the buffer's end or longer than is kept takes the plain way. Made
// part of its one caller's loop, which then sets up the vectors only once.
[[gnu::always_inline]] inline bool Mailbox::ReadLineCopy(std::string_view* line, LineCopy copy,
                                                         std::uint8_t* out, std::size_t* size) {
  if (!HasByte()) return false;
  const std::uint8_t* start = buffer_.get() + pos_;
  const std::uint8_t* stop = buffer_.get() + end_;
  Bytes32 below, replaced, change;
  Splat(kCtrlZ + 1, &below);
  Splat(copy.Replaced, &replaced);
  Splat(copy.Replaced ^ copy.Replacement, &change);
  constexpr std::ptrdiff_t kWidth = sizeof(Bytes32);
  const std::uint8_t* p = start;
  std::uint8_t* o = out;
  while (stop - p >= kWidth && p - start + kWidth <= static_cast<std::ptrdiff_t>(ShortString::kCapacity)) {
    Bytes32 v;
    std::memcpy(&v, p, sizeof v);
    const Bytes32 stops = (Bytes32)(v < below);
    const int first = FirstMarked(stops);
    v ^= (Bytes32)(v == replaced) & change;
    std::memcpy(o, &v, sizeof v);
    if (first == kWidth) {
      p += kWidth;
      o += kWidth;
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
      if (continued == &headers.References)
        AppendKeepingTail(continued, line);
      else if (continued != nullptr)
        continued->Append(line);
      continue;
    }
    // No kept name is longer than kLongestKept: a colon further on is not
    // looked for.
    std::size_t colon = line.substr(0, kLongestKept + 1).find(':');
    continued =
        colon == std::string_view::npos ? nullptr : KeptField(&headers, line.substr(0, colon));
    // The value starts after the colon and the one character after it.
    if (continued == &headers.References) continued->Clear();
    std::string_view value = line.substr(colon + 2 < line.size() ? colon + 2 : line.size());
    if (continued == &headers.References)
      AppendKeepingTail(continued, value);
    else if (continued != nullptr)
      continued->Assign(value);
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
  if (has_pending_) {
    has_pending_ = false;
    *line = pending_;
    return true;
  }
  while (ReadLineView(line)) {
    if (line->empty()) {
      // Of a run of empty lines the last is held back: it may stand in front
      // of the next separator.
      if (holding_empty_) return true;
      holding_empty_ = true;
      continue;
    }
    if (!holding_empty_) return true;
    holding_empty_ = false;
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

// The same cutting as ReadBodyLine. A line read while an empty one is held
// is copied one byte further on, where it stays unless it is a separator.
// Most of a run is spent here: on x86-64 a second copy for processors with
// 32-byte registers is chosen at load time (GCC; Clang does not link
// cloned member functions).
#if defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
bool Mailbox::ReadBodyText(LineCopy copy, std::uint8_t* out, std::size_t room, std::size_t* size) {
  std::size_t n = 0;
  auto end_line = [&](std::size_t count) {
    if (count != 0 && out[n] == copy.LeadReplaced) out[n] = copy.LeadReplacement;
    n += count;
    out[n++] = copy.LineEnd;
  };
  if (has_pending_) {
    has_pending_ = false;
    end_line(CopyLine(pending_, copy, out));
  }
  while (room - n >= kTextRoom) {
    const std::size_t held = holding_empty_ ? 1 : 0;
    std::string_view line;
    std::size_t count = 0;
    if (!ReadLineCopy(&line, copy, out + n + held, &count)) {
      holding_empty_ = false;
      *size = n;
      return false;
    }
    if (line.empty()) {
      if (holding_empty_) out[n++] = copy.LineEnd;
      holding_empty_ = true;
      continue;
    }
    if (holding_empty_) {
      holding_empty_ = false;
      if (line.starts_with("From ")) {
        *size = n;
        return false;
      }
      out[n++] = copy.LineEnd;
    }
    end_line(count);
  }
  *size = n;
  return true;
}

}  // namespace zelta
