#include "gateway/mime/outgoing_mail.h"

#include "gateway/mime/charset_choice.h"
#include "gateway/mime/gmime_session.h"
#include "gateway/mime/header_words.h"

namespace zelta::mime {
namespace {

std::string Utf8Of(std::string_view text, const OutgoingCharsets& charsets) {
  // Text from a packet is checked like text from the mail: a CHRS kludge
  // may name a set the bytes do not fit.
  if (IsAscii(text)) return std::string(text);
  return ToUtf8(text, charsets.Text, "CP866");
}

// Names are encoded in the mail's set, as every other header value.
void SetCharset(InternetAddressList* list, const std::string& charset) {
  for (int i = 0; i < internet_address_list_length(list); ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    internet_address_set_charset(address, charset.c_str());
    if (INTERNET_ADDRESS_IS_GROUP(address))
      SetCharset(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), charset);
  }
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
  InternetAddressList* list =
      internet_address_list_parse(ParserOptions(), Utf8Of(text, charsets).c_str());
  if (list == nullptr || internet_address_list_length(list) == 0) {
    if (list != nullptr) g_object_unref(list);
    return MailHeaderText(text, charsets);
  }
  SetCharset(list, charsets.Mail);
  InternetAddress* first = internet_address_list_get_address(list, 0);
  std::string value;
  if (internet_address_list_length(list) == 1 && INTERNET_ADDRESS_IS_GROUP(first) &&
      internet_address_list_length(
          internet_address_group_get_members(INTERNET_ADDRESS_GROUP(first))) == 0) {
    // A name without an address: readers want a blank between an encoded
    // word and the colon of the empty group.
    value = EncodeDisplayName(internet_address_get_name(first), charsets.Mail) + " :;";
  } else {
    value = TakeGString(internet_address_list_to_string(list, nullptr, TRUE));
  }
  g_object_unref(list);
  return value;
}

std::string MailBodyLine(std::string_view line, const OutgoingCharsets& charsets) {
  if (IsAscii(line)) return std::string(line);
  std::string out;
  AppendConverted(ToUtf8(line, charsets.Text, "CP866"), "UTF-8", charsets.Mail, &out);
  return out;
}

}  // namespace zelta::mime
