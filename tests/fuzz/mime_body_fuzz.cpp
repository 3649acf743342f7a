// Decodes any bytes as a MIME body (first line: Content-Type, second line:
// Content-Transfer-Encoding, the rest: the body) and as header text. The
// results must keep their promises: lines that end in LF without CR, and
// header values without control bytes. A crash, a hang or a sanitizer
// report is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gateway/mime/header_words.h"
#include "gateway/mime/html_text.h"
#include "gateway/mime/mime_body.h"

namespace {

std::string_view NextLine(std::string_view* rest) {
  std::size_t end = rest->find('\n');
  std::string_view line = rest->substr(0, end);
  rest->remove_prefix(end == std::string_view::npos ? rest->size() : end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view whole = rest;
  zelta::mime::MimeHeaders headers;
  headers.MimeVersion = "1.0";
  headers.ContentType = NextLine(&rest);
  headers.TransferEncoding = NextLine(&rest);
  zelta::mime::MimeBody body(headers);
  while (!rest.empty()) body.AppendLine(NextLine(&rest));
  std::string text = body.TakeCp866("UTF-8");
  if (!text.empty() && text.back() != '\n') __builtin_trap();
  if (text.find('\r') != std::string::npos) __builtin_trap();

  std::string header = zelta::mime::DecodeHeaderText(whole.substr(0, 4096), "KOI8-R");
  for (char ch : header)
    if (static_cast<unsigned char>(ch) < 0x20) __builtin_trap();
  std::string plain = zelta::mime::HtmlToText(whole);
  if (!plain.empty() && plain.back() != '\n') __builtin_trap();
  return 0;
}
