#include "gateway/mime/chrs_kludge.h"

#include <gtest/gtest.h>

namespace zelta::mime {
namespace {

TEST(CharsetOfChrs, FidoIdentifiersAndIconvNames) {
  struct Case {
    const char* value;
    const char* charset;
  } cases[] = {
      {"CP866 2", "CP866"},        {" IBMPC 2", "CP866"},
      {"+7_FIDO 2", "CP866"},      {"KOI8-R 2", "KOI8-R"},
      {"koi8-r 2", "koi8-r"},      {"UTF-8 4", "UTF-8"},
      {"LATIN-1 2", "ISO-8859-1"}, {"CP1251 2", "CP1251"},
      {"CP437 2", "CP437"},        {"", "CP866"},
      {"NO-SUCH 2", "CP866"},      {"UTF-8//IGNORE 4", "CP866"},
  };
  for (const Case& c : cases) EXPECT_EQ(CharsetOfChrs(c.value), c.charset) << c.value;
}

TEST(ChrsValue, OnlyChrsKludges) {
  std::string_view value;
  EXPECT_TRUE(ChrsValue("CHRS: KOI8-R 2", &value));
  EXPECT_EQ(value, " KOI8-R 2");
  EXPECT_TRUE(ChrsValue("chrs:UTF-8 4", &value));
  EXPECT_EQ(value, "UTF-8 4");
  EXPECT_FALSE(ChrsValue("CHARSET: x", &value));
  EXPECT_FALSE(ChrsValue("CHR", &value));
}

}  // namespace
}  // namespace zelta::mime
