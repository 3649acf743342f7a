#include "gateway/mime/header_words.h"

#include "gateway/mime/charset_choice.h"
#include "gateway/mime/gmime_session.h"

namespace zelta::mime {
namespace {

void BlankControls(std::string* text) {
  for (char& ch : *text)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = ' ';
}

}  // namespace

std::string DecodeHeaderText(std::string_view raw, std::string_view configured) {
  std::string utf8 = ToUtf8(raw, "", configured);
  if (utf8.find("=?") != std::string::npos) {
    // GMime reads up to a NUL; one inside the value would cut it.
    for (char& ch : utf8)
      if (ch == '\0') ch = ' ';
    utf8 = TakeGString(g_mime_utils_header_decode_text(ParserOptions(), utf8.c_str()));
  }
  std::string cp866;
  AppendUtf8AsCp866(utf8, &cp866);
  BlankControls(&cp866);
  return cp866;
}

std::string EncodeHeaderText(std::string_view utf8, std::string_view charset) {
  if (IsAscii(utf8)) return std::string(utf8);
  ParserOptions();
  std::string text(utf8);
  std::string charset_name(charset);
  return TakeGString(g_mime_utils_header_encode_text(nullptr, text.c_str(), charset_name.c_str()));
}

std::string EncodeDisplayName(std::string_view utf8, std::string_view charset) {
  ParserOptions();
  std::string text(utf8);
  std::string charset_name(charset);
  return TakeGString(
      g_mime_utils_header_encode_phrase(nullptr, text.c_str(), charset_name.c_str()));
}

}  // namespace zelta::mime
