// The body of a MIME message as the CP866 text a Fido reader can show.
#ifndef GATEWAY_MIME_MIME_BODY_H_
#define GATEWAY_MIME_MIME_BODY_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct _GByteArray;

namespace zelta::mime {

// The MIME header values of a message, unfolded, as they came.
struct MimeHeaders {
  std::string MimeVersion;
  std::string ContentType;
  std::string TransferEncoding;
};

// Where the attachments of imported mail are kept (the FILES folder, DOS
// form with its final backslash) and how large one may be.
struct AttachmentFiles {
  std::string Folder;
  std::size_t LimitBytes = 0;
};

// True when the body needs the MIME parser: an encoding other than 7bit,
// 8bit and binary, or a type other than text/plain. Other bodies are read
// line by line in DeclaredCharset.
bool NeedsMimeParser(const MimeHeaders& headers);
// The charset parameter of the Content-Type (empty when none).
std::string DeclaredCharset(const MimeHeaders& headers);

// Collects one message body (header values first, then the body lines) and
// turns it into CP866 text. Holds the body once, also while it is parsed:
// up to 32 MB and the parser's objects, whatever the body holds.
class MimeBody {
 public:
  MimeBody() = default;
  explicit MimeBody(const MimeHeaders& headers);
  // Starts collecting the body of another message, in the room of the last:
  // a string grown anew for each message cost 4% of the instructions of the
  // MIME benchmark import.
  void Restart(const MimeHeaders& headers);
  // Gives up the room past this many bytes that a large body left.
  void TrimRoom(std::size_t kept);

  void AppendLine(std::string_view line) { AppendPiece(line, true); }
  // A piece of a line; ends is true for its last piece.
  void AppendPiece(std::string_view piece, bool ends);
  std::size_t BodySize() const;
  // About what the parse of the body collected so far takes: its bytes and
  // the parser's objects for its parts.
  std::size_t ParseCost() const;

  // The text, each line ending in LF, no empty lines at its end:
  // multipart/alternative gives its text/plain part (else its HTML as text);
  // other multiparts their text parts in order and one line per other part
  // (file name, type, decoded size); message/rfc822 its From, To, Date and
  // Subject and its text. Text parts are read in their declared charset,
  // else the configured one (ToUtf8). What cannot be parsed comes raw. A
  // body past 32 MB, or past 5,000 lines that begin with "--" (each may
  // begin a part), is parsed up to there, and a last line says how many
  // bytes were left.
  // A delivery report (multipart/report, report-type=delivery-status)
  // gives its text, each recipient's address, action, status and
  // diagnostic, and the returned message's From, To, Date and Subject.
  // With files, each part that gets a line of its own (an attachment) and
  // is no larger than files->LimitBytes is saved as a new file in
  // files->Folder under a name of our own (a stamp and the part's file
  // name's extension when that is a plain one), and its line names the
  // file's host path.
  // Consumes the collected body.
  std::string TakeCp866(std::string_view configured, const AttachmentFiles* files = nullptr);
  // After TakeCp866 of a delivery report: the Message-ID of the message it
  // returns, brackets included; else empty.
  const std::string& ReturnedMessageId() const { return returned_message_id_; }

 private:
  struct Unref {
    void operator()(_GByteArray* bytes) const;
  };
  void Append(std::string_view bytes);

  MimeHeaders headers_;
  // A head of the MIME header values, then the body: the buffer the parser
  // reads, so that the body is not copied for it.
  std::unique_ptr<_GByteArray, Unref> bytes_;
  std::size_t room_ = 0;  // the largest size bytes_ had since it was made
  std::size_t header_size_ = 0;
  std::size_t dropped_ = 0;
  std::size_t part_lines_ = 0;  // lines that begin with "--"
  bool line_start_ = true;      // the next piece begins a line
  bool has_parts_ = false;  // not a single text part  // bytes past the size the parser is given
  std::string returned_message_id_;
};

}  // namespace zelta::mime

#endif  // GATEWAY_MIME_MIME_BODY_H_
