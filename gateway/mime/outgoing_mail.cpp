#include "gateway/mime/outgoing_mail.h"

#include "gateway/mime/charset_choice.h"
#include "gateway/mime/header_words.h"

namespace zelta::mime {
namespace {

std::string Utf8Of(std::string_view text, const OutgoingCharsets& charsets) {
  // Text from a packet is checked like text from the mail: a CHRS kludge
  // may name a set the bytes do not fit.
  if (IsAscii(text)) return std::string(text);
  return ToUtf8(text, charsets.Text, "CP866");
}

std::string_view Trimmed(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

}  // namespace

std::vector<std::string> MimeHeaderLines(const OutgoingCharsets& charsets) {
  return {"MIME-Version: 1.0", "Content-Type: text/plain; charset=" + charsets.Mail,
          "Content-Transfer-Encoding: 8bit"};
}

std::string MailHeaderText(std::string_view text, const OutgoingCharsets& charsets) {
  return EncodeHeaderText(Utf8Of(text, charsets), charsets.Mail);
}

std::string MailDisplayName(std::string_view text, const OutgoingCharsets& charsets) {
  return EncodeDisplayName(Utf8Of(text, charsets), charsets.Mail);
}

std::string MailRecipient(std::string_view text, const OutgoingCharsets& charsets) {
  if (IsAscii(text)) return std::string(text);
  std::size_t open = text.find('<');
  if (open == std::string_view::npos || text.find('>', open) == std::string_view::npos)
    return MailHeaderText(text, charsets);
  std::string name = MailDisplayName(Trimmed(text.substr(0, open)), charsets);
  return (name.empty() ? "" : name + " ") + std::string(text.substr(open));
}

std::string MailBodyLine(std::string_view line, const OutgoingCharsets& charsets) {
  if (IsAscii(line)) return std::string(line);
  std::string out;
  AppendConverted(ToUtf8(line, charsets.Text, "CP866"), "UTF-8", charsets.Mail, &out);
  return out;
}

}  // namespace zelta::mime
