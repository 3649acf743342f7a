#include "common/cp866.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

using common::operator""_cp866;

TEST(Cp866Test, LiteralsBecomeCp866Bytes) {
  const struct {
    std::string_view converted;
    std::string bytes;
  } cases[] = {
      {"Ничего"_cp866, "\x8D\xA8\xE7\xA5\xA3\xAE"},
      {"Ошибка работы с "_cp866, "\x8E\xE8\xA8\xA1\xAA\xA0 \xE0\xA0\xA1\xAE\xE2\xEB \xE1 "},
      {"ЁёЯя"_cp866, "\xF0\xF1\x9F\xEF"},
      {"╔═╗│"_cp866, "\xC9\xCD\xBB\xB3"},
      {"ASCII \x01\t~"_cp866, "ASCII \x01\t~"},
      {"€"_cp866, "?"},  // not in the code page
      {""_cp866, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(c.converted), c.bytes);
}

TEST(Cp866Test, GlyphTableRoundTrips) {
  for (int b = 0x80; b < 256; ++b) EXPECT_EQ(Cp866FromUnicode(kCp866Glyphs[b]), b) << b;
  static_assert(Cp866FromUnicode(U'Ж') == 0x86);
  static_assert("Ж"_cp866.size() == 1);
}

}  // namespace
}  // namespace common
