#include "gateway/mime/mail_address.h"

#include "gateway/mime/charset_choice.h"
#include "gateway/mime/gmime_session.h"

namespace zelta::mime {
namespace {

// Without a charset the bytes of the value are not read in any set: each
// 8-bit byte travels through the parser as a private-use character
// (U+E080 to U+E0FF, which the parser keeps) and comes back as itself.
constexpr unsigned char kEscapeLead = 0xEE;

void AppendEscaped(std::string_view raw, std::string* out) {
  for (char ch : raw) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) {
      *out += ch;
      continue;
    }
    *out += static_cast<char>(kEscapeLead);
    *out += static_cast<char>(0x82 + ((byte - 0x80) >> 6));
    *out += static_cast<char>(0x80 + (byte & 0x3F));
  }
}

bool IsEscape(std::string_view utf8, std::size_t i) {
  return i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i]) == kEscapeLead &&
         (static_cast<unsigned char>(utf8[i + 1]) == 0x82 ||
          static_cast<unsigned char>(utf8[i + 1]) == 0x83);
}

// The parser's UTF-8 back to the packet's bytes: escaped bytes as they
// came, what encoded words held as CP866.
void AppendUnescaped(std::string_view utf8, std::string* out) {
  std::size_t run = 0;  // start of the text not yet appended
  for (std::size_t i = 0; i < utf8.size();) {
    if (!IsEscape(utf8, i)) {
      ++i;
      continue;
    }
    AppendUtf8AsCp866(utf8.substr(run, i - run), out);
    const auto high = static_cast<unsigned char>(utf8[i + 1]) - 0x82;
    const auto low = static_cast<unsigned char>(utf8[i + 2]) & 0x3F;
    *out += static_cast<char>(0x80 + (high << 6) + low);
    i += 3;
    run = i;
  }
  AppendUtf8AsCp866(utf8.substr(run), out);
}

void BlankControls(std::string* text) {
  for (char& ch : *text)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = ' ';
}

std::string ParserInput(std::string_view header, std::string_view charset) {
  std::string text;
  if (charset.empty())
    AppendEscaped(header, &text);
  else
    text = ToUtf8(header, "", charset);
  // The parser reads up to a NUL; one inside the value would cut it.
  for (char& ch : text)
    if (ch == '\0') ch = ' ';
  return text;
}

std::string FromParser(const char* utf8, std::string_view charset) {
  std::string text;
  if (utf8 == nullptr) return text;
  if (charset.empty())
    AppendUnescaped(utf8, &text);
  else
    AppendUtf8AsCp866(utf8, &text);
  BlankControls(&text);
  return text;
}

// Depth first, so that a group's first member counts where the group stands.
InternetAddressMailbox* FirstMailbox(InternetAddressList* list, int depth) {
  constexpr int kMaxDepth = 8;
  if (list == nullptr || depth > kMaxDepth) return nullptr;
  for (int i = 0; i < internet_address_list_length(list); ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    if (INTERNET_ADDRESS_IS_MAILBOX(address)) return INTERNET_ADDRESS_MAILBOX(address);
    if (INTERNET_ADDRESS_IS_GROUP(address)) {
      InternetAddressList* members =
          internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address));
      if (InternetAddressMailbox* found = FirstMailbox(members, depth + 1)) return found;
    }
  }
  return nullptr;
}

// RFC 5322 atext.
bool IsAtext(char ch) {
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
  return std::string_view("!#$%&'*+-/=?^_`{|}~").find(ch) != std::string_view::npos;
}

// Atoms of atext joined by single separators, none empty, and no "=?" that
// could begin an encoded word.
bool IsPlainWords(std::string_view text, char separator) {
  if (text.empty() || text.front() == separator || text.back() == separator) return false;
  if (text.find("=?") != std::string_view::npos) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == separator) {
      if (text[i - 1] == separator) return false;
    } else if (!IsAtext(text[i])) {
      return false;
    }
  }
  return true;
}

bool IsDotAtomAddress(std::string_view text) {
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos) return false;
  return IsPlainWords(text.substr(0, at), '.') && IsPlainWords(text.substr(at + 1), '.');
}

bool IsPlainName(std::string_view text) { return IsPlainWords(text, ' '); }

}  // namespace

bool ParseSimpleMailbox(std::string_view header, MailboxAddress* mailbox) {
  while (!header.empty() && header.front() == ' ') header.remove_prefix(1);
  while (!header.empty() && header.back() == ' ') header.remove_suffix(1);
  if (header.empty()) return false;
  std::string_view addr = header;
  std::string_view name;
  if (header.back() == '>') {
    // name <addr>, the name plain words, or plain words in quotes
    const std::size_t open = header.find(" <");
    if (open == std::string_view::npos) return false;
    addr = header.substr(open + 2, header.size() - open - 3);
    name = header.substr(0, open);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
      name = name.substr(1, name.size() - 2);
    if (!IsPlainName(name)) return false;
  } else if (header.back() == ')') {
    // addr (name)
    const std::size_t open = header.find(" (");
    if (open == std::string_view::npos) return false;
    addr = header.substr(0, open);
    name = header.substr(open + 2, header.size() - open - 3);
    if (!IsPlainName(name)) return false;
  }
  if (!IsDotAtomAddress(addr)) return false;
  mailbox->Address.assign(addr);
  mailbox->Name.assign(name);
  return true;
}

bool ParseMailbox(std::string_view header, std::string_view charset, MailboxAddress* mailbox) {
  // The parser's objects and the conversions around it were a fifth of the
  // plain import's time on one core (100,000 messages).
  return ParseSimpleMailbox(header, mailbox) || ParseMailboxWithParser(header, charset, mailbox);
}

bool ParseMailboxWithParser(std::string_view header, std::string_view charset,
                            MailboxAddress* mailbox) {
  const std::string input = ParserInput(header, charset);
  InternetAddressList* list = internet_address_list_parse(ParserOptions(), input.c_str());
  InternetAddressMailbox* found = FirstMailbox(list, 0);
  if (found != nullptr) {
    mailbox->Address = FromParser(internet_address_mailbox_get_addr(found), charset);
    // The parser takes a comment for the name when there is no other.
    mailbox->Name = FromParser(internet_address_get_name(INTERNET_ADDRESS(found)), charset);
  }
  if (list != nullptr) g_object_unref(list);
  return found != nullptr && !mailbox->Address.empty();
}

}  // namespace zelta::mime
