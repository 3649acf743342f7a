#include "gateway/import/mailbox.h"

#include <cstring>
#include <string>
#include <string_view>

#include "common/byte_vectors.h"
#include "gateway/import/import_journal.h"
#include "platform/ascii_case.h"
#include "platform/file_io.h"
#include "platform/stop_signal.h"

namespace zelta {
namespace {

using common::ShortString;

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr std::string_view kSeparator = "From ";

struct KeptHeader {
  std::string_view Name;
  std::string MailHeaders::*Field;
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
    {"MIME-VERSION", &MailHeaders::MimeVersion},
    {"CONTENT-TYPE", &MailHeaders::ContentType},
    {"CONTENT-TRANSFER-ENCODING", &MailHeaders::ContentTransferEncoding},
};

std::string* KeptField(MailHeaders* headers, std::string_view name) {
  for (const KeptHeader& kept : kKeptHeaders)
    if (platform::EqualIgnoringAsciiCase(name, kept.Name)) return &(headers->*kept.Field);
  return nullptr;
}

// Values are kept up to the buffer's size, so a hostile header cannot make
// the import hold more than that.
void AppendValue(std::string* value, std::string_view text) {
  const std::size_t room = Mailbox::kBufferSize - value->size();
  value->append(text.substr(0, text.size() < room ? text.size() : room));
}

// Unfolded values read with a blank for each tab, without blanks at the ends.
void TidyValue(std::string* value) {
  if (value->empty()) return;
  // Without a branch the loop is vectorized: it had been 1.4% of the plain
  // import's time.
  for (char& c : *value) c = c == '\t' ? ' ' : c;
  const std::size_t first = value->find_first_not_of(' ');
  if (first == std::string::npos) {
    value->clear();
    return;
  }
  const std::size_t end = value->find_last_not_of(' ') + 1;
  if (end != value->size()) value->erase(end);
  if (first != 0) value->erase(0, first);
}

// ">From " quoting as mail servers write it: one '>' comes off.
std::string_view Unquoted(std::string_view line) {
  const std::size_t first = line.find_first_not_of('>');
  if (first == 0 || first == std::string_view::npos) return line;
  if (line.substr(first).starts_with(kSeparator)) line.remove_prefix(1);
  return line;
}

// The first line after from that begins with LF or '>' (the only lines
// PlainRun must look at), when it begins before stop; else null. Sixteen
// bytes are tested at a time, each with the byte after it.
const char* NextOddLine(const char* from, const char* stop) {
  using common::Bytes16;
  Bytes16 lf, quote;
  common::Splat(kLf, &lf);
  common::Splat('>', &quote);
  const char* at = from;
  for (; stop - at > 16; at += 16) {
    Bytes16 v, w;
    std::memcpy(&v, at, sizeof v);
    std::memcpy(&w, at + 1, sizeof w);
    const Bytes16 marks = (Bytes16)(v == lf) & ((Bytes16)(w == lf) | (Bytes16)(w == quote));
    const int first = common::FirstMarked(marks);
    if (first < 16) return at + first + 1;
  }
  for (; stop - at > 1; ++at)
    if (at[0] == kLf && (at[1] == kLf || at[1] == '>')) return at + 1;
  return nullptr;
}

}  // namespace

void TrimHeaderRoom(MailHeaders* headers) {
  constexpr std::size_t kKeptRoom = 4 * 1024;
  for (const KeptHeader& kept : kKeptHeaders) {
    std::string& value = headers->*kept.Field;
    if (value.capacity() > kKeptRoom) std::string().swap(value);
  }
}

Mailbox::Mailbox() {
  buffers_[0] = platform::MakeIoBuffer(kBufferSize);
  buffer_ = buffers_[0].get();
}

void Mailbox::KeepViews(std::function<void(std::uint64_t)> before_reuse) {
  for (std::size_t i = 1; i < kViewBuffers; ++i)
    if (buffers_[i] == nullptr) buffers_[i] = platform::MakeIoBuffer(kBufferSize);
  before_reuse_ = std::move(before_reuse);
}

void Mailbox::CopyInto(int fd) {
  copy_fd_ = fd;
  copy_error_ = 0;
}

Mailbox::~Mailbox() { Close(); }

void Mailbox::Reset() {
  eof_ = fd_ < 0;
  error_code_ = 0;
  failed_ = stopped_ = skip_lf_ = in_line_ = body_start_ = holding_empty_ = has_pending_ = false;
  envelope_.Clear();
  pos_ = end_ = 0;
  cr_known_ = false;
  bytes_read_ = 0;
  read_crc_ = ExtendCrc(0, nullptr, 0);
}

bool Mailbox::Open(const ShortString& name) {
  Close();
  int dos_error = 0;
  fd_ = platform::OpenFile(name, platform::kOpenRead, &dos_error);
  owns_fd_ = fd_ >= 0;
  Reset();
  left_ = UINT64_MAX;
  return fd_ >= 0;
}

void Mailbox::Attach(int fd, std::uint64_t limit) {
  Close();
  fd_ = fd;
  Reset();
  left_ = limit;
}

void Mailbox::Close() {
  int ignored = 0;
  if (fd_ >= 0 && owns_fd_) platform::CloseFile(fd_, &ignored);
  fd_ = -1;
  owns_fd_ = false;
  eof_ = true;
  pos_ = end_ = 0;
  cr_known_ = false;
}

// Keeps the bytes not yet scanned and reads after them: at the front of
// the buffer, or, while views are kept, of the next buffer in turn.
void Mailbox::Fill() {
  if (eof_ || StopNow()) return;
  cr_known_ = false;
  if (pos_ > 0) {
    if (before_reuse_) {
      const std::uint64_t next = generation_ + 1;
      if (next >= kViewBuffers) before_reuse_(next - kViewBuffers);
      std::uint8_t* next_buffer = buffers_[next % kViewBuffers].get();
      std::memcpy(next_buffer, buffer_ + pos_, end_ - pos_);
      buffer_ = next_buffer;
      generation_ = next;
    } else {
      std::memmove(buffer_, buffer_ + pos_, end_ - pos_);
    }
    end_ -= pos_;
    pos_ = 0;
  }
  int dos_error = 0;
  const std::size_t room = kBufferSize - end_;
  const std::size_t want = left_ < room ? static_cast<std::size_t>(left_) : room;
  const long n = want == 0 ? 0 : platform::ReadFile(fd_, buffer_ + end_, want, &dos_error);
  if (n <= 0) {
    if (n < 0 && !failed_) error_code_ = dos_error;
    failed_ = failed_ || n < 0;
    eof_ = true;
    return;
  }
  // Summed and copied while the bytes are still in the cache the read left
  // them in.
  read_crc_ = ExtendCrc(read_crc_, buffer_ + end_, static_cast<std::size_t>(n));
  if (copy_fd_ >= 0 && !platform::WriteFileAt(copy_fd_, bytes_read_, buffer_ + end_,
                                              static_cast<std::size_t>(n), &copy_error_))
    copy_fd_ = -1;
  bytes_read_ += static_cast<std::uint64_t>(n);
  end_ += static_cast<std::size_t>(n);
  left_ -= static_cast<std::uint64_t>(n);
}

// A stop ends the file where the reading stands, so every stage that reads
// on to the end finishes soon.
bool Mailbox::StopNow() {
  if (!stopped_ && platform::StopRequested()) stopped_ = eof_ = true;
  return stopped_;
}

bool Mailbox::HasByte() {
  if (pos_ == end_) Fill();
  return pos_ < end_;
}

bool Mailbox::AtEnd() { return StopNow() || (!has_pending_ && !HasByte()); }

bool Mailbox::NextLine(std::string_view* line, bool* ends) {
  if (skip_lf_) {
    skip_lf_ = false;
    if (HasByte() && buffer_[pos_] == kLf) ++pos_;
  }
  if (!HasByte()) return false;
  for (;;) {
    const char* start = reinterpret_cast<const char*>(buffer_) + pos_;
    const std::size_t left = end_ - pos_;
    const char* lf = static_cast<const char*>(std::memchr(start, kLf, left));
    const std::size_t before_lf = lf != nullptr ? static_cast<std::size_t>(lf - start) : left;
    if (!cr_known_ || cr_at_ < pos_) FindCr();
    const char* stop = cr_at_ < pos_ + before_lf ? start + (cr_at_ - pos_) : lf;
    if (stop != nullptr) {
      const std::size_t n = static_cast<std::size_t>(stop - start);
      skip_lf_ = *stop == kCr;
      pos_ += n + 1;
      *line = std::string_view(start, n);
      *ends = true;
      return true;
    }
    // No end in the buffer: read more, unless the buffer is full (a piece
    // of a long line is given) or the file has ended (its last line).
    if (!eof_ && (pos_ > 0 || end_ < kBufferSize)) {
      Fill();
      continue;
    }
    pos_ = end_;
    *line = std::string_view(start, left);
    *ends = eof_;
    return true;
  }
}

// Unix mailboxes hold no CR: one search of the buffered bytes then serves
// all their lines, where a search in every line cost 6% of the time of the
// plain benchmark import.
void Mailbox::FindCr() {
  const char* start = reinterpret_cast<const char*>(buffer_) + pos_;
  const char* cr = static_cast<const char*>(std::memchr(start, kCr, end_ - pos_));
  cr_at_ = cr != nullptr ? pos_ + static_cast<std::size_t>(cr - start) : end_;
  cr_known_ = true;
}

void Mailbox::StartMessage(std::string_view separator) {
  envelope_.Assign(separator.substr(separator.size() < kSeparator.size() ? separator.size()
                                                                         : kSeparator.size()));
}

void Mailbox::SkipLine() {
  std::string_view line;
  bool ends = false;
  if (!NextLine(&line, &ends)) return;
  StartMessage(line);
  while (!ends && NextLine(&line, &ends)) {
  }
}

const MailHeaders& Mailbox::ReadHeaders() {
  MailHeaders& headers = headers_;
  for (const KeptHeader& kept : kKeptHeaders) (headers.*kept.Field).clear();
  holding_empty_ = has_pending_ = in_line_ = false;
  body_start_ = true;
  std::string* continued = nullptr;
  std::string_view line;
  bool ends = false;
  bool line_begins = true;
  while (NextLine(&line, &ends)) {
    const bool begins = line_begins;
    line_begins = ends;
    if (!begins) {
      if (continued != nullptr) AppendValue(continued, line);
      continue;
    }
    if (line.empty()) break;
    if (line[0] == ' ' || line[0] == '\t') {
      if (continued != nullptr) AppendValue(continued, line);
      continue;
    }
    const std::size_t colon = line.find(':');
    continued =
        colon == std::string_view::npos ? nullptr : KeptField(&headers, line.substr(0, colon));
    if (continued != nullptr) {
      continued->clear();
      AppendValue(continued, line.substr(colon + 1));
    }
  }
  for (const KeptHeader& kept : kKeptHeaders) TidyValue(&(headers.*kept.Field));
  return headers;
}

bool Mailbox::ReadBody(std::string_view* piece, bool* ends) {
  if (has_pending_) {
    has_pending_ = false;
    *piece = pending_;
    *ends = pending_ends_;
    in_line_ = !pending_ends_;
    return true;
  }
  std::string_view line;
  while (NextLine(&line, ends)) {
    if (in_line_) {  // the rest of a long line: ordinary text
      in_line_ = !*ends;
      *piece = line;
      return true;
    }
    const bool separator = line.starts_with(kSeparator);
    const bool at_start = body_start_;
    body_start_ = false;
    if (separator && (at_start || holding_empty_)) {
      holding_empty_ = false;
      StartMessage(line);
      while (!*ends && NextLine(&line, ends)) {
      }
      return false;
    }
    if (line.empty()) {
      // Of a run of empty lines the last is held back: it may stand in front
      // of the next separator.
      if (holding_empty_) {
        *piece = line;
        return true;
      }
      holding_empty_ = true;
      continue;
    }
    in_line_ = !*ends;
    if (holding_empty_) {
      // Stays valid: nothing is read before it is given.
      holding_empty_ = false;
      pending_ = Unquoted(line);
      pending_ends_ = *ends;
      has_pending_ = true;
      in_line_ = false;
      *piece = std::string_view();
      *ends = true;
      return true;
    }
    *piece = Unquoted(line);
    return true;
  }
  holding_empty_ = false;
  return false;
}

bool Mailbox::ReadBodyLines(std::string_view* piece, bool* ends, bool* lines) {
  *lines = false;
  if (has_pending_ || in_line_ || holding_empty_ || body_start_) return ReadBody(piece, ends);
  if (skip_lf_ && pos_ < end_) {
    skip_lf_ = false;
    if (buffer_[pos_] == kLf) ++pos_;
  }
  const std::size_t size = skip_lf_ ? 0 : PlainRun();
  if (size == 0) return ReadBody(piece, ends);
  *piece = std::string_view(reinterpret_cast<const char*>(buffer_) + pos_, size);
  pos_ += size;
  *ends = *lines = true;
  return true;
}

// How many bytes from pos_ on are whole lines that need nothing of ReadBody:
// each ends at LF before any CR, none is quoted (">From "), and an empty
// line is taken only when the line after it is whole in the buffer and is
// no separator, so no line that may stand before one is given early. Only
// lines that begin with LF or '>' are looked at one by one.
std::size_t Mailbox::PlainRun() {
  if (!cr_known_ || cr_at_ < pos_) FindCr();
  const char* begin = reinterpret_cast<const char*>(buffer_) + pos_;
  const char* const stop = reinterpret_cast<const char*>(buffer_) + cr_at_;
  const char* at = begin;  // where a line begins
  while (at < stop) {
    if (*at == kLf) {
      const std::string_view rest(at + 1, static_cast<std::size_t>(stop - at - 1));
      if (rest.find(kLf) == std::string_view::npos || rest.starts_with(kSeparator)) break;
      ++at;
      continue;
    }
    if (*at == '>') {
      const std::string_view rest(at, static_cast<std::size_t>(stop - at));
      const std::size_t lf = rest.find(kLf);
      if (lf == std::string_view::npos) break;
      const std::string_view line = rest.substr(0, lf);
      if (Unquoted(line).size() != line.size()) break;
      at += lf + 1;
      continue;
    }
    const char* next = NextOddLine(at, stop);
    if (next == nullptr) {
      const std::size_t lf = std::string_view(at, static_cast<std::size_t>(stop - at)).rfind(kLf);
      if (lf != std::string_view::npos) at += lf + 1;
      break;
    }
    at = next;
  }
  return static_cast<std::size_t>(at - begin);
}

}  // namespace zelta
