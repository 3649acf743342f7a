#include "gateway/packets/message_id.h"

#include <libdeflate.h>

#include <cstdint>
#include <string>

#include "common/text.h"
#include "common/text_scan.h"

namespace zelta {
namespace {

using common::ShortString;

constexpr std::string_view kGatedPrefix = "<MSGID_";
constexpr std::string_view kNoMsgidPrefix = "<NOMSGID_";
constexpr std::string_view kSpecials = "()<>@,;:\\\"[]/=_";

// FTS-0009: an address part holding a blank or a quote is quoted, its
// quotes doubled.
ShortString QuoteAddressPart(std::string_view text) {
  // An empty text counts as plain and stays empty, without quotes.
  bool plain = true;
  for (char c : text) plain = plain && c != ' ' && c != '"';
  if (plain) return ShortString(text);
  ShortString out("\"");
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

// A MSGID value taken apart into its address part (unquoted) and serial.
struct MsgidParts {
  std::string Address;
  // Points into the msgid given to SplitMsgid and is valid only as long as that text. Address is a
  // copy because unquoting changes it.
  std::string_view Serial;
};

MsgidParts SplitMsgid(std::string_view msgid) {
  MsgidParts parts;
  std::size_t rest = 0;
  if (!msgid.empty() && msgid[0] == '"') {
    std::size_t i = 1;
    for (; i < msgid.size(); ++i) {
      if (msgid[i] != '"') {
        parts.Address += msgid[i];
      } else if (i + 1 < msgid.size() && msgid[i + 1] == '"') {
        parts.Address += '"';
        ++i;
      } else {
        break;
      }
    }
    rest = i + 1 < msgid.size() ? i + 1 : msgid.size();
  } else {
    std::size_t blank = msgid.rfind(' ');
    parts.Address = msgid.substr(0, blank == std::string_view::npos ? msgid.size() : blank);
    rest = blank == std::string_view::npos ? msgid.size() : blank;
  }
  std::string_view serial = msgid.substr(rest);
  parts.Serial = common::TrimmedOf(serial, " ");
  return parts;
}

bool IsInternetId(std::string_view text) {
  // The shortest text to pass is <@>. The size test comes first because front and back need a text
  // that is not empty.
  if (text.size() < 3 || text.front() != '<' || text.back() != '>') return false;
  for (unsigned char c : text)
    if (c < 0x20 || c >= 0x7F) return false;
  return text.find('@') != std::string_view::npos;
}

void AppendQuoted(std::string_view text, std::string* out) {
  for (unsigned char c : text) {
    if (c == ' ') {
      *out += '_';
    } else if (c < 0x20 || c >= 0x7F || kSpecials.find(static_cast<char>(c)) != kSpecials.npos) {
      *out += '=';
      *out += common::kUpperHexDigits[c >> 4];
      *out += common::kUpperHexDigits[c & 0x0F];
    } else {
      *out += static_cast<char>(c);
    }
  }
}

// The text of AppendQuoted back, or nothing when it is not of that form or
// would give a control byte, which has no place in a kludge line.
std::optional<std::string> Unquote(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '_') {
      out += ' ';
    } else if (c == '=') {
      // Both digits must be inside the text: in a=4 the = is at 1 and the size is 3, so this is
      // refused.
      if (i + 2 >= text.size()) return std::nullopt;
      int high = common::HexValue(static_cast<unsigned char>(text[i + 1]));
      int low = common::HexValue(static_cast<unsigned char>(text[i + 2]));
      if (high < 0 || low < 0 || high * 16 + low < 0x20) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// "<MSGID_address_serial@domain>" back to "address serial".
std::optional<ShortString> ReverseGated(std::string_view message_id) {
  // The prefix test also proves that the id is not empty, which back needs.
  if (!message_id.starts_with(kGatedPrefix) || message_id.back() != '>') return std::nullopt;
  std::string_view inner = message_id.substr(kGatedPrefix.size());
  // AppendQuoted writes an @ of the address or serial as =40, so the last bare one starts the
  // domain.
  std::size_t at = inner.rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  inner = inner.substr(0, at);
  // Blanks in the address are _ as well, so only the last _ is the separator: any_thing_0001 gives
  // "any thing" and 0001.
  std::size_t last = inner.rfind('_');
  if (last == std::string_view::npos) return std::nullopt;
  std::optional<std::string> address = Unquote(inner.substr(0, last));
  std::optional<std::string> serial = Unquote(inner.substr(last + 1));
  if (!address || !serial || address->empty()) return std::nullopt;
  ShortString msgid = QuoteAddressPart(*address);
  // Without a serial no blank is added: 2=3A5020=2F1_ gives just 2:5020/1.
  if (!serial->empty()) msgid += ' ' + *serial;
  return msgid;
}

}  // namespace

ShortString Crc32Hex(std::string_view first, std::string_view second) {
  std::uint32_t crc = libdeflate_crc32(0, first.data(), first.size());
  crc = libdeflate_crc32(crc, second.data(), second.size());
  char digits[8];
  common::PutHexDigits(crc, 8, common::kLowerHexDigits, digits);
  return ShortString(std::string_view(digits, sizeof digits));
}

std::string_view FirstAngleId(std::string_view text) {
  std::size_t open = text.find('<');
  if (open == std::string_view::npos) return {};
  // Searching from the opening bracket ignores a > that stands before it.
  std::size_t close = text.find('>', open);
  if (close == std::string_view::npos) return {};
  return text.substr(open, close - open + 1);
}

std::string_view LastAngleId(std::string_view text) {
  // Looks for the closing bracket first, so an id cut off at the end is passed over: "<a@b> <c@d"
  // gives <a@b>.
  std::size_t close = text.rfind('>');
  if (close == std::string_view::npos) return {};
  std::size_t open = text.rfind('<', close);
  if (open == std::string_view::npos) return {};
  return text.substr(open, close - open + 1);
}

std::optional<ShortString> MsgidFromMessageId(std::string_view message_id,
                                              std::string_view area_tag) {
  if (message_id.empty() || message_id.starts_with(kNoMsgidPrefix)) return std::nullopt;
  if (std::optional<ShortString> original = ReverseGated(message_id)) return original;
  const ShortString area = common::Cp437UpperText(ShortString(area_tag));
  return QuoteAddressPart(message_id) + " " + Crc32Hex(message_id, area);
}

ShortString MessageIdFromMsgid(std::string_view msgid, std::string_view domain) {
  MsgidParts parts = SplitMsgid(msgid);
  // The serial is dropped here; MsgidFromMessageId computes one anew from the id and the area.
  if (IsInternetId(parts.Address)) return ShortString(parts.Address);
  std::string id(kGatedPrefix);
  AppendQuoted(parts.Address, &id);
  // Written even when the serial is empty, because ReverseGated refuses an id without a separator.
  id += '_';
  // The serial is quoted as well: bytes from outside must not end the id.
  AppendQuoted(parts.Serial, &id);
  id += '@';
  // The domain goes in unquoted. It must hold no @, or ReverseGated would cut at the wrong place.
  id += domain;
  id += '>';
  return ShortString(id);
}

}  // namespace zelta
