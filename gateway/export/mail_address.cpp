#include "gateway/export/mail_address.h"

#include <gmime/gmime.h>

#include <cstring>

#include "common/text_scan.h"
#include "gateway/mime/gmime_session.h"
#include "gateway/mime/mail_address.h"

namespace zelta {
namespace {

bool IsAddress(std::string_view address) {
  std::size_t at = address.rfind('@');
  return at != std::string_view::npos && at > 0 && at + 1 < address.size();
}

void CollectAddresses(InternetAddressList* list, std::vector<std::string>* out) {
  const int count = internet_address_list_length(list);
  for (int i = 0; i < count; ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    if (INTERNET_ADDRESS_IS_GROUP(address)) {
      CollectAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
      continue;
    }
    const char* bare = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
    if (bare != nullptr && IsAddress(bare)) out->emplace_back(bare);
  }
}

// RFC 5322 atext, with 8-bit bytes allowed as in RFC 6532.
bool IsAtomText(unsigned char c) {
  if (c >= 0x80) return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr;
}

// The value as the parser is given it: one line, up to a NUL.
std::string ListLine(std::string_view text) {
  std::string line = OneLine(text);
  if (line.find('\0') != std::string::npos) line.resize(line.find('\0'));
  return line;
}

Recipients RecipientsOfLine(std::string line) {
  mime::StartGMime();
  Recipients recipients;
  if (InternetAddressList* list = internet_address_list_parse(nullptr, line.c_str())) {
    CollectAddresses(list, &recipients.Arguments);
    g_object_unref(list);
  }
  if (recipients.Arguments.size() > 1 && line.find(',') == std::string::npos) {
    // The old habit of addresses apart by blanks is no address list: the
    // header gets them with commas.
    for (const std::string& address : recipients.Arguments)
      recipients.ToValue += (recipients.ToValue.empty() ? "" : ", ") + address;
  } else if (!recipients.Arguments.empty()) {
    recipients.ToValue = std::move(line);
  } else {
    recipients.Arguments = common::SplitWordCopies(line, " \t");
    recipients.ToValue = recipients.Arguments.empty() ? std::string("undisclosed-recipients:;")
                                                      : DisplayPhrase(line) + ":;";
  }
  return recipients;
}

}  // namespace

Recipients ParseRecipients(std::string_view text) {
  std::string line = ListLine(text);
  // The parser's objects were most of a plain netmail's GMime time; one
  // plain mailbox is read without them, as the parser would read it.
  mime::MailboxAddress mailbox;
  if (!mime::ParseSimpleMailbox(line, &mailbox)) return RecipientsOfLine(std::move(line));
  Recipients recipients;
  recipients.Arguments.push_back(std::move(mailbox.Address));
  recipients.ToValue = std::move(line);
  return recipients;
}

Recipients ParseRecipientsWithParser(std::string_view text) {
  return RecipientsOfLine(ListLine(text));
}

std::string DisplayPhrase(std::string_view name) {
  std::string line = OneLine(name);
  // Blanks only between words: a phrase neither starts nor ends with one.
  bool plain = !line.empty() && line.front() != ' ' && line.back() != ' ';
  for (std::size_t i = 0; plain && i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    plain = IsAtomText(c) || (c == ' ' && line[i + 1] != ' ');
  }
  if (plain) return line;
  std::string quoted = "\"";
  for (char c : line) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  return line;
}

}  // namespace zelta
