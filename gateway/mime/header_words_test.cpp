#include "gateway/mime/header_words.h"

#include <gtest/gtest.h>

#include <string>

#include "common/cp866.h"

namespace zelta::mime {
namespace {

using common::operator""_cp866;

TEST(DecodeHeaderText, EncodedWordsAndRawBytesBecomeCp866) {
  struct Case {
    const char* raw;
    const char* configured;
    std::string want;
  } cases[] = {
      {"Plain subject", "UTF-8", "Plain subject"},
      {"=?utf-8?B?0J7Qu9GM0LPQsA==?= <olga@example.ru>", "UTF-8",
       std::string("Ольга <olga@example.ru>"_cp866)},
      {"=?UTF-8?Q?=D0=9F=D1=80=D0=B8=D0=B2=D0=B5=D1=82_=D0=B2=D1=81=D0=B5=D0=BC?=", "UTF-8",
       std::string("Привет всем"_cp866)},
      // Two words in a row join without the blank between them.
      {"=?koi8-r?Q?=F0=D2=C9?= =?windows-1251?B?4uXy?= end", "UTF-8",
       std::string("Привет end"_cp866)},
      {"Re: =?utf-8?q?=E2=80=9Cquoted=E2=80=9D?=", "UTF-8", "Re: \"quoted\""},
      // Raw 8-bit: UTF-8, else the configured set.
      {"\xD0\x94\xD0\xB0 yes", "KOI8-R", std::string("Да yes"_cp866)},
      {"\xE4\xC1 yes", "KOI8-R", std::string("Да yes"_cp866)},
      // A line break inside an encoded word would start a kludge line.
      {"=?utf-8?Q?a=0D=0A=01MSGID:_x?=", "UTF-8", "a   MSGID: x"},
      // Not an encoded word: left as it came.
      {"=?utf-8?X?broken?= and =?", "UTF-8", "=?utf-8?X?broken?= and =?"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeHeaderText(c.raw, c.configured), c.want) << c.raw;
}

TEST(EncodeHeaderText, NonAsciiWordsBecomeEncodedWords) {
  EXPECT_EQ(EncodeHeaderText("Plain, as it is", "UTF-8"), "Plain, as it is");
  std::string encoded = EncodeHeaderText("Re: Привет всем", "UTF-8");
  EXPECT_EQ(encoded.rfind("Re: =?", 0), 0u) << encoded;
  EXPECT_EQ(DecodeHeaderText(encoded, "UTF-8"), std::string("Re: Привет всем"_cp866));
  std::string koi = EncodeHeaderText("Да", "KOI8-R");
  EXPECT_EQ(koi.rfind("=?KOI8-R?", 0), 0u) << koi;
  EXPECT_EQ(DecodeHeaderText(koi, "UTF-8"), std::string("Да"_cp866));
}

TEST(EncodeDisplayName, QuotesWhatAnAddressWouldMisread) {
  EXPECT_EQ(EncodeDisplayName("Ivan Petrov", "UTF-8"), "Ivan Petrov");
  EXPECT_EQ(EncodeDisplayName("Ivan A. Petrov", "UTF-8"), "\"Ivan A. Petrov\"");
  std::string name = EncodeDisplayName("Иван Петров", "UTF-8");
  EXPECT_EQ(name.find_first_of("\x80\xFF"), std::string::npos) << name;
  EXPECT_EQ(DecodeHeaderText(name, "UTF-8"), std::string("Иван Петров"_cp866));
}

}  // namespace
}  // namespace zelta::mime
