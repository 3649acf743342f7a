#include <gtest/gtest.h>

#include <string>

#include "gateway/export/export_message.h"

namespace zelta {
namespace {

struct Case {
  const char* name;
  std::string line;
  std::string expected;
};

// 0x8D is the CP866 capital EN, 0x80-0xAF Cyrillic capitals and small
// letters, 0xE0 a small letter of the upper half.
const Case kCases[] = {
    {"lone H", "H", "H"},
    {"latin word", "HELLO", "HELLO"},
    {"small h next to Cyrillic", "\x80h\x80", "\x80h\x80"},
    {"H before a capital", "H\x80", "\x8D\x80"},
    {"H after a letter", "\xA0H", "\xA0\x8D"},
    {"run after a letter changes whole", "\x80HH ", "\x80\x8D\x8D "},
    {"run before a letter changes only its last", "HHH\x80", "HH\x8D\x80"},
    {"H between latin letters", "AHA", "AHA"},
    {"H at the end after Cyrillic", "\xE0H", "\xE0\x8D"},
    {"H at the start before blank", "H \x80", "H \x80"},
    {"already EN drives its neighbour", "\x8DH", "\x8D\x8D"},
    {"empty", "", ""},
};

TEST(RestoreCyrillicEn, ChangesOnlyHNextToHighBytes) {
  for (const Case& c : kCases) {
    std::string line = c.line;
    RestoreCyrillicEn(line);
    EXPECT_EQ(line, c.expected) << c.name;
  }
}

TEST(RestoreCyrillicEn, LongLineStaysInside) {
  std::string line(1000, 'H');
  line[999] = '\x80';
  RestoreCyrillicEn(line);
  std::string expected(998, 'H');
  expected += "\x8D\x80";
  EXPECT_EQ(line, expected);
}

}  // namespace
}  // namespace zelta
