// What the export writes differently with a CHARSET: the MIME header lines,
// header values as encoded words and the text in the mail's set.
#ifndef GATEWAY_MIME_OUTGOING_MAIL_H_
#define GATEWAY_MIME_OUTGOING_MAIL_H_

#include <string>
#include <string_view>
#include <vector>

namespace zelta::mime {

// The character sets of one exported message.
struct OutgoingCharsets {
  std::string Text;  // of the Fido message: its CHRS kludge, else CP866
  std::string Mail;  // CHARSET
};

// MIME-Version, Content-Type with the mail's charset, and the transfer
// encoding (8bit), each without its line end.
std::vector<std::string> MimeHeaderLines(const OutgoingCharsets& charsets);

// A header value of the message (subject; organization: CP866 of the
// configuration, Text "CP866") with its non-ASCII words encoded.
std::string MailHeaderText(std::string_view text, const OutgoingCharsets& charsets);
// The display name of From:, quoted or encoded as an address needs.
std::string MailDisplayName(std::string_view text, const OutgoingCharsets& charsets);
// A To: value (an RFC 5322 address list): its names encoded as
// MailDisplayName does, the addresses as they were; a value that is no
// address list as MailHeaderText.
std::string MailRecipient(std::string_view text, const OutgoingCharsets& charsets);

// A body line in the mail's set (transliterated, else '?').
std::string MailBodyLine(std::string_view line, const OutgoingCharsets& charsets);

// RFC 5322's limit of a line, without its line end.
inline constexpr std::size_t kMaxMailLineBytes = 998;

// A file sent with the mail.
struct OutgoingFile {
  std::string Name;   // its base name, in the message's text set
  std::string Bytes;  // its content
};

// What follows the mail's own header lines: MIME-Version, the entity's
// header lines, an empty line and the content, lines ending with LF. The
// text (in the mail's set, each line ending with LF) goes 8bit, or
// quoted-printable when a line is longer than kMaxMailLineBytes; with files
// it is the first part of a multipart/mixed and each file follows as a
// base64 attachment under its name.
std::string MailEntity(std::string_view text, const OutgoingCharsets& charsets,
                       const std::vector<OutgoingFile>& files);

}  // namespace zelta::mime

#endif  // GATEWAY_MIME_OUTGOING_MAIL_H_
