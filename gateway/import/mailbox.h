// A UUCP mailbox read as a text file and cut into messages: each message
// after the first begins with a "From " line that follows an empty line.
#ifndef GATEWAY_IMPORT_MAILBOX_H_
#define GATEWAY_IMPORT_MAILBOX_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/short_string.h"
#include "platform/io_buffer.h"

namespace platform {
class BackgroundTransfer;
}

namespace zelta {

// The header values the import keeps; empty until a header sets one.
struct MailHeaders {
  common::ShortString From;
  common::ShortString To;
  common::ShortString Subject;
  common::ShortString Date;
  common::ShortString Organization;
  common::ShortString Newsgroups;
  common::ShortString MessageId;
  common::ShortString InReplyTo;
  // The last 255 bytes: the parent's id stands at the end of a long list.
  common::ShortString References;
};

// How body lines are copied for a writer: NUL bytes are dropped, the byte
// Replaced is written as Replacement, a line whose first byte (after NULs)
// is LeadReplaced begins with LeadReplacement instead (0: no such rule, as
// NUL never leads), and every line is followed by LineEnd.
struct LineCopy {
  std::uint8_t Replaced;
  std::uint8_t Replacement;
  std::uint8_t LeadReplaced;
  std::uint8_t LeadReplacement;
  std::uint8_t LineEnd;
};

// True when the line begins with the five characters "From ".
bool IsSeparatorLine(const common::ShortString& line);

// Lines end at CR (a LF right after it is skipped) or at a lone LF; Ctrl-Z
// ends the file; a line keeps its first 255 bytes and the rest is skipped.
// A read failure ends the file early and is kept in Failed().
class Mailbox {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;

  Mailbox();
  ~Mailbox();
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  // False when the file cannot be opened.
  bool Open(const common::ShortString& name);
  void Close();
  bool AtEnd();
  bool Failed() const { return failed_; }

  // Skips one line (the first separator, whatever it holds).
  void SkipLine();
  // The header block of the current message, up to the first empty line.
  // A line that begins with a blank or a tab continues the header before it.
  MailHeaders ReadHeaders();
  // The next body line; false at the end of the message (a separator line,
  // consumed, or the end of the file). The empty line in front of a
  // separator is not given.
  bool ReadBodyLine(common::ShortString* line);
  // The same, without a copy: the view stays valid until the next read.
  bool ReadBodyLine(std::string_view* line);
  // The body lines from here on, copied into out one after another while
  // at least kTextRoom of its room bytes (room >= kTextRoom) are left;
  // *size is the count written. False when the message has ended (it may
  // have given lines still). A writer thus makes the text in place, in one
  // pass per line.
  static constexpr std::size_t kTextRoom = common::ShortString::kCapacity + 18;
  bool ReadBodyText(LineCopy copy, std::uint8_t* out, std::size_t room, std::size_t* size);

 private:
  bool ReadLine(common::ShortString* line);
  bool ReadLineView(std::string_view* line);
  bool ReadLineCopy(std::string_view* line, LineCopy copy, std::uint8_t* out, std::size_t* size);
  // Refills; false at the end of the file.
  bool HasByte() {
    if (pos_ < end_ && buffer_[pos_] != kCtrlZ) return true;
    return HasByteSlow();
  }
  bool HasByteSlow();
  static constexpr std::uint8_t kCtrlZ = 0x1A;
  void Fill();
  void ReadAhead();

  int fd_ = -1;
  bool ended_ = true;
  bool failed_ = false;
  bool holding_empty_ = false;
  bool has_pending_ = false;
  std::string_view pending_;
  common::ShortString line_;  // a line that crossed a refill
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  platform::IoBuffer buffer_;
  // While the buffer is cut into lines, the next block of a large file is
  // read into spare_ in the background.
  platform::IoBuffer spare_;
  std::unique_ptr<platform::BackgroundTransfer> reader_;
};

}  // namespace zelta

#endif  // GATEWAY_IMPORT_MAILBOX_H_
