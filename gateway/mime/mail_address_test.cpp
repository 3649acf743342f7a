#include "gateway/mime/mail_address.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zelta::mime {
namespace {

const char* const kCharsets[] = {"", "UTF-8", "KOI8-R", "CP1251"};

// The shortcut's result, when it takes the value, is the parser's.
void ExpectSameAsParser(const std::string& header) {
  MailboxAddress simple;
  if (!ParseSimpleMailbox(header, &simple)) return;
  for (const char* charset : kCharsets) {
    MailboxAddress parsed;
    ASSERT_TRUE(ParseMailboxWithParser(header, charset, &parsed)) << header << " " << charset;
    EXPECT_EQ(simple.Address, parsed.Address) << header << " " << charset;
    EXPECT_EQ(simple.Name, parsed.Name) << header << " " << charset;
  }
}

TEST(ParseSimpleMailbox, TakesTheCommonFormsAsTheParserReadsThem) {
  const char* const taken[] = {
      "bare@example.org",
      "  bare@example.org  ",
      "first.last@mail.example.org",
      "a!#$%&'*+-/=^_`{|}~@x.y",
      "q?x=y@example.org",
      "Ivan Petrov <ivan@example.org>",
      "Ivan <ivan@example.org>",
      "\"Sender 12\" <sender12@example.org>",
      "\"Sender\" <s@example.org>",
      "poster@news.example.net (Poster)",
      "poster@news.example.net (Petr Poster)",
      "O'Brien <ob@example.ie>",
      "a+tag@b",
      "x@y",
  };
  for (const char* header : taken) {
    MailboxAddress simple;
    EXPECT_TRUE(ParseSimpleMailbox(header, &simple)) << header;
    ExpectSameAsParser(header);
  }
}

TEST(ParseSimpleMailbox, LeavesEveryOtherFormToTheParser) {
  const char* const left[] = {
      "",
      "   ",
      "no address",
      "<bare@example.org>",
      "NoBlank<addr@example.org>",
      "poster@example.net(Petr Poster)",
      "Ivan  Petrov <ivan@example.org>",
      "Ivan Petrov <ivan@example.org> (Sales)",
      "\"Petrov, Ivan\" <ivan@example.org>",
      "\"Ivan \\\"I\\\" Petrov\" <ivan@example.org>",
      "\" Ivan\" <ivan@example.org>",
      "Ivan P. <ivan@example.org>",
      "=?utf-8?B?0JjQstCw0L0=?= <ivan@example.org>",
      "\"=?utf-8?B?0JjQstCw0L0=?=\" <ivan@example.org>",
      "ivan@example.org (=?utf-8?B?0JjQstCw0L0=?=)",
      "a=?b@example.org",
      "\"quoted local\"@example.org",
      "ivan@[192.0.2.1]",
      "a..b@example.org",
      ".a@example.org",
      "a.@example.org",
      "a@b@c",
      "a@",
      "@b",
      "a@b.",
      "a@b, c@d",
      "group: a@b;",
      "a@b (x (y))",
      "a@b (x\\)",
      "a@b ()",
      "Ivan <>",
      "Ivan <@route:a@b>",
      "a@b\t",
      "\ta@b",
      "a@b\r\n",
      "\xd0\x98 <a@b>",
      "a@b (\xd0\x98)",
      "a\x01@b",
  };
  for (const char* header : left) {
    MailboxAddress simple;
    EXPECT_FALSE(ParseSimpleMailbox(header, &simple)) << header;
  }
}

// Values built of the bytes the forms turn on, in the forms' frames and
// none: wherever the shortcut takes one, the parser reads the same.
TEST(ParseSimpleMailbox, GeneratedValuesReadAsTheParserReadsThem) {
  const std::string alphabet = "aZ9.@ \"<>()\\,;:[]=?!#$%&'*+-/^_`{|}~\t\x7f\x80\xd0";
  std::mt19937 random(2026);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(1, 9);
  auto word = [&] {
    std::string text;
    for (int n = length(random); n > 0; --n) text += alphabet[pick(random)];
    return text;
  };
  int taken = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string local = word();
    const std::string domain = word();
    const std::string name = word();
    const std::string addr = local + "@" + domain;
    const std::vector<std::string> values = {
        addr,
        name + " <" + addr + ">",
        "\"" + name + "\" <" + addr + ">",
        addr + " (" + name + ")",
        word() + addr + word(),
    };
    for (const std::string& value : values) {
      MailboxAddress simple;
      if (ParseSimpleMailbox(value, &simple)) ++taken;
      ExpectSameAsParser(value);
    }
  }
  // The variants reach the shortcut often enough to say something.
  EXPECT_GT(taken, 500);
}

}  // namespace
}  // namespace zelta::mime
