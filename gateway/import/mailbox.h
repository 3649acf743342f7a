// A UUCP mailbox cut into messages: each message after the first begins
// with a "From " line that follows an empty line.
#ifndef GATEWAY_IMPORT_MAILBOX_H_
#define GATEWAY_IMPORT_MAILBOX_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/short_string.h"
#include "platform/io_buffer.h"

namespace zelta {

// The header values the import keeps, unfolded and whole (up to
// Mailbox::kBufferSize bytes each); empty until a header sets one.
struct MailHeaders {
  std::string From;
  std::string To;
  std::string Subject;
  std::string Date;
  std::string Organization;
  std::string Newsgroups;
  std::string MessageId;
  std::string InReplyTo;
  std::string References;
  // Read only with a CHARSET: how the body is encoded.
  std::string MimeVersion;
  std::string ContentType;
  std::string ContentTransferEncoding;
};

// Gives up the room of values past what typical mail needs, kept otherwise
// for the headers of the next message copied into these.
void TrimHeaderRoom(MailHeaders* headers);

// Lines end at CR (a LF right after it is skipped) or at a lone LF; every
// other byte, Ctrl-Z included, is data, and no line is cut. A read failure
// ends the file early and is kept in Failed(); so does a stop asked for by a
// signal (platform::StopRequested), kept in Stopped().
class Mailbox {
 public:
  static constexpr std::size_t kBufferSize = 256 * 1024;
  static constexpr std::size_t kViewBuffers = 4;

  Mailbox();
  ~Mailbox();
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  // False when the file cannot be opened.
  bool Open(const common::ShortString& name);
  // Reads a descriptor that stays the caller's to close, from its current
  // position and at most limit bytes: a file that grows meanwhile ends there.
  void Attach(int fd, std::uint64_t limit = UINT64_MAX);
  // How many bytes have been read from the file since it was opened or
  // attached, and their CRC-32 (ExtendCrc): summed as each buffer is read,
  // so the journal's CRC needs no second read of the file. Once AtEnd
  // without Failed or Stopped, they cover the file up to the limit, or to
  // its end when it is shorter.
  std::uint64_t BytesRead() const { return bytes_read_; }
  std::uint32_t ReadCrc() const { return read_crc_; }
  // Makes every view handed out stay valid after later reads, until the
  // caller lets its buffer go: the bytes move through kViewBuffers buffers,
  // and before one is filled again, the one that held the bytes of
  // generation g, before_reuse(g) is called (on the reading thread), which
  // must return only once no view of that generation is used any more. An
  // empty function ends this. How the import uses it: import_mailbox.h.
  void KeepViews(std::function<void(std::uint64_t)> before_reuse);
  // Writes every byte read from now on, at its offset from the first byte
  // read, to fd as well (the caller's, open for writing; -1 ends this): a
  // backup made so needs no second read of the file. The first failed
  // write ends the copying, its DOS error kept in CopyError().
  void CopyInto(int fd);
  int CopyError() const { return copy_error_; }
  // The generation of the bytes the views handed out now lie in.
  std::uint64_t Generation() const { return generation_; }
  void Close();
  bool AtEnd();
  bool Failed() const { return failed_; }
  // The DOS error of the failed read.
  int ErrorCode() const { return error_code_; }
  bool Stopped() const { return stopped_; }

  // Skips the first separator line, whatever it holds.
  void SkipLine();
  // The separator line in front of the current message, without "From "
  // (cut to 255 bytes): its date stands for a missing Date header.
  const common::ShortString& Envelope() const { return envelope_; }
  // The header block of the current message, up to the first empty line.
  // A line that begins with a blank or a tab continues the header before it.
  // The values stay until the next call (their room is used again).
  const MailHeaders& ReadHeaders();
  // The next piece of a body line: the whole line, unless it is longer than
  // the buffer, when *ends is false for every piece but its last. False at
  // the end of the message: a separator line (consumed, also right after
  // the header block) or the end of the file. The empty line in front of a
  // separator is not given; a line ">From ", ">>From " ... loses one '>'.
  // The view lives until the next call to the Mailbox, or while KeepViews
  // keeps it.
  bool ReadBody(std::string_view* piece, bool* ends);
  // ReadBody, or, when *lines is set, a run of whole lines that ReadBody
  // would give one by one unchanged, each with the LF that ends it and no
  // CR in the run (*ends is then true). Saves the caller a call per line of
  // ordinary text. The view lives as ReadBody's.
  bool ReadBodyLines(std::string_view* piece, bool* ends, bool* lines);

 private:
  // The one line scanner: the next line (or piece of one) in the buffer.
  bool NextLine(std::string_view* line, bool* ends);
  void FindCr();
  std::size_t PlainRun();
  bool HasByte();
  void Fill();
  bool StopNow();
  void Reset();
  void StartMessage(std::string_view separator);

  int fd_ = -1;
  bool owns_fd_ = false;
  bool eof_ = true;
  bool failed_ = false;
  bool stopped_ = false;
  int error_code_ = 0;
  std::uint64_t left_ = UINT64_MAX;  // bytes the limit lets be read
  std::uint64_t bytes_read_ = 0;
  std::uint32_t read_crc_ = 0;
  int copy_fd_ = -1;
  int copy_error_ = 0;
  bool skip_lf_ = false;  // the last line ended at CR
  bool in_line_ = false;  // the last piece given did not end its line
  bool body_start_ = false;
  bool holding_empty_ = false;
  bool has_pending_ = false;
  bool pending_ends_ = false;
  std::string_view pending_;
  common::ShortString envelope_;
  MailHeaders headers_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  // No CR in the buffer from pos_ up to cr_at_, where one is (or end_ is),
  // while cr_known_.
  std::size_t cr_at_ = 0;
  bool cr_known_ = false;
  std::uint8_t* buffer_;  // one of buffers_
  platform::IoBuffer buffers_[kViewBuffers];
  std::uint64_t generation_ = 0;  // buffer_ is buffers_[generation_ % kViewBuffers]
  std::function<void(std::uint64_t)> before_reuse_;
};

}  // namespace zelta

#endif  // GATEWAY_IMPORT_MAILBOX_H_
