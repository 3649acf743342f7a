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

// The first CR, LF or Ctrl-Z in [start, stop), or stop. Eight bytes at a
// time are tested for any byte below 0x1B, which all three are; tabs and
// other control bytes that pass that test are rare in mail.
const std::uint8_t* FirstLineStop(const std::uint8_t* start, const std::uint8_t* stop) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    constexpr std::uint64_t kBelow = kOnes * (kCtrlZ + 1);
    while (stop - start >= 8) {
      std::uint64_t word;
      std::memcpy(&word, start, sizeof word);
      // A borrow only runs upwards, so the lowest marked byte is a true one.
      std::uint64_t marks = (word - kBelow) & ~word & kHighBits;
      if (marks == 0) {
        start += 8;
        continue;
      }
      const std::uint8_t* at = start + std::countr_zero(marks) / 8;
      if (IsLineStop(*at)) return at;
      start = at + 1;
    }
  }
  for (; start < stop; ++start)
    if (IsLineStop(*start)) return start;
  return stop;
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

bool IsContinuation(const ShortString& line) { return line[0] == ' ' || line[0] == '\t'; }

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

void Mailbox::SkipLine() {
  ShortString ignored;
  ReadLine(&ignored);
}

MailHeaders Mailbox::ReadHeaders() {
  MailHeaders headers;
  holding_empty_ = false;
  has_pending_ = false;
  ShortString* continued = nullptr;
  ShortString line;
  while (ReadLine(&line) && !line.empty()) {
    if (IsContinuation(line)) {
      if (continued != nullptr) continued->Append(line.view());
      continue;
    }
    int colon = line.Pos(":");
    continued = colon == 0 ? nullptr
                           : KeptField(&headers,
                                       line.view().substr(0, static_cast<std::size_t>(colon - 1)));
    // The value starts after the colon and the one character after it.
    if (continued != nullptr) *continued = line.From(colon + 2);
  }
  return headers;
}

bool Mailbox::ReadBodyLine(ShortString* line) {
  if (has_pending_) {
    has_pending_ = false;
    *line = pending_;
    return true;
  }
  while (ReadLine(line)) {
    if (line->empty()) {
      // Of a run of empty lines the last is held back: it may stand in front
      // of the next separator.
      if (holding_empty_) return true;
      holding_empty_ = true;
      continue;
    }
    if (!holding_empty_) return true;
    holding_empty_ = false;
    if (IsSeparatorLine(*line)) {
      line->Clear();
      return false;
    }
    pending_ = *line;
    has_pending_ = true;
    line->Clear();
    return true;
  }
  holding_empty_ = false;
  return false;
}

}  // namespace zelta
