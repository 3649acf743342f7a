// The byte count of an attachment line takes the noun form of its number.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/cp866.h"
#include "gateway/mime/mime_body.h"

namespace zelta::mime {
namespace {

using common::operator""_cp866;

std::string AttachmentLineOf(std::size_t bytes) {
  MimeBody mime({"1.0", "multipart/mixed; boundary=m", ""});
  std::istringstream lines(
      "--m\nContent-Type: text/plain\n\nsee\n--m\n"
      "Content-Type: application/octet-stream\n"
      "Content-Disposition: attachment; filename=a.bin\n\n" +
      std::string(bytes, 'x') + "\n--m--\n");
  std::string line;
  while (std::getline(lines, line)) mime.AppendLine(line);
  std::string text = mime.TakeCp866("UTF-8");
  std::size_t at = text.find('[');
  return at == std::string::npos ? text : text.substr(at, text.find('\n', at) - at);
}

TEST(MimeByteCount, AttachmentLineSaysBytesInTheFormOfItsNumber) {
  const struct {
    std::size_t bytes;
    std::string_view noun;
  } cases[] = {
      {1, "байт"_cp866},  {2, "байта"_cp866},  {5, "байт"_cp866},   {11, "байт"_cp866},
      {21, "байт"_cp866}, {22, "байта"_cp866}, {111, "байт"_cp866},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AttachmentLineOf(c.bytes),
              std::string("[Вложение: a.bin, application/octet-stream, "_cp866) +
                  std::to_string(c.bytes) + " " + std::string(c.noun) + "]")
        << c.bytes;
}

}  // namespace
}  // namespace zelta::mime
