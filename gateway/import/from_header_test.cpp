#include "gateway/import/from_header.h"

#include <gtest/gtest.h>

#include "common/cp866.h"
#include "gateway/import/import_message.h"
#include "tests/support/import_testing.h"

namespace zelta {
namespace {

using common::operator""_cp866;

struct FromCase {
  std::string Header;
  std::string Netmail;  // the from-name of netmail: the address
  std::string Echo;     // the from-name of echomail: the name, else the address
  std::string ReplyAddr;
  std::string RfcFrom;
};

// The From header as netmail and as echomail from it show it, with no
// CHARSET (charset: the CHARSET configured).
void ExpectFrom(const FromCase& c, const std::string& charset) {
  GatewayConfig config = import_testing::TestConfig();
  config.Charset = common::ShortString(charset);
  const ImportRun run(config);
  MailHeaders headers;
  headers.From = c.Header;
  PackedHead netmail;
  MakePackedHead(headers, common::ShortString(), config.Users[0], run, &netmail);
  headers.Newsgroups = "fido.talk";
  PackedHead echo;
  MakePackedHead(headers, common::ShortString(), config.Users[0], run, &echo);
  EXPECT_EQ(netmail.AreaTag.str(), "");
  EXPECT_EQ(echo.AreaTag.str(), "TALK");
  EXPECT_EQ(netmail.FromName.str(), c.Netmail) << c.Header;
  EXPECT_EQ(echo.FromName.str(), c.Echo) << c.Header;
  EXPECT_EQ(netmail.ReplyAddress, c.ReplyAddr) << c.Header;
  EXPECT_EQ(netmail.RfcFrom, c.RfcFrom) << c.Header;
  EXPECT_EQ(echo.ReplyAddress, c.ReplyAddr) << c.Header;
}

TEST(FromHeader, GivesTheBareAddressAndTheName) {
  const FromCase cases[] = {
      // The forms mail of today arrives with.
      {"Ivan Petrov <ivan@example.org>", "ivan@example.org", "Ivan Petrov", "ivan@example.org",
       "ivan@example.org (Ivan Petrov)"},
      {"poster@example.net(Petr Poster)", "poster@example.net", "Petr Poster", "poster@example.net",
       "poster@example.net (Petr Poster)"},
      {"poster@example.net (Petr Poster)", "poster@example.net", "Petr Poster",
       "poster@example.net", "poster@example.net (Petr Poster)"},
      {"Ivan Petrov <ivan@example.org> (Sales)", "ivan@example.org", "Ivan Petrov",
       "ivan@example.org", "ivan@example.org (Ivan Petrov)"},
      {"NoBlank<addr@example.org>", "addr@example.org", "NoBlank", "addr@example.org",
       "addr@example.org (NoBlank)"},
      {"bare@example.org", "bare@example.org", "bare@example.org", "bare@example.org",
       "bare@example.org"},
      {"<bare@example.org>", "bare@example.org", "bare@example.org", "bare@example.org",
       "bare@example.org"},
      {"\"Petrov, Ivan (Sales)\" <ivan@example.org>", "ivan@example.org", "Petrov, Ivan (Sales)",
       "ivan@example.org", "ivan@example.org (Petrov, Ivan (Sales))"},
      {"\"john q. public\"@example.com", "\"john q. public\"@example.com",
       "\"john q. public\"@example.com", "\"john q. public\"@example.com",
       "\"john q. public\"@example.com"},
      {"List: Ann <ann@example.org>, bob@example.org;", "ann@example.org", "Ann", "ann@example.org",
       "ann@example.org (Ann)"},
      // RFC 5322, appendix A.
      {"\"Joe Q. Public\" <john.q.public@example.com>", "john.q.public@example.com",
       "Joe Q. Public", "john.q.public@example.com", "john.q.public@example.com (Joe Q. Public)"},
      {"\"Giant; \\\"Big\\\" Box\" <sysservices@example.net>", "sysservices@example.net",
       "Giant; \"Big\" Box", "sysservices@example.net",
       "sysservices@example.net (Giant; \"Big\" Box)"},
      {"Who? <one@y.test>", "one@y.test", "Who?", "one@y.test", "one@y.test (Who?)"},
      {"A Group:Ed Jones <c@a.test>,joe@where.test,John <jdoe@one.test>;", "c@a.test", "Ed Jones",
       "c@a.test", "c@a.test (Ed Jones)"},
      {"Pete(A nice \\) chap) <pete(his account)@silly.test(his host)>", "pete@silly.test", "Pete",
       "pete@silly.test", "pete@silly.test (Pete)"},
      {"Mary Smith <@node.test,@node2.test:mary@example.net>", "mary@example.net", "Mary Smith",
       "mary@example.net", "mary@example.net (Mary Smith)"},
      {"John Doe <jdoe@machine(comment).  example>", "jdoe@machine.example", "John Doe",
       "jdoe@machine.example", "jdoe@machine.example (John Doe)"},
      {"Joe Q. Public <john.q.public@example.com>", "john.q.public@example.com", "Joe Q. Public",
       "john.q.public@example.com", "john.q.public@example.com (Joe Q. Public)"},
      // No mailbox: the value stands for both, as it came.
      {"Undisclosed recipients:;", "Undisclosed recipients:;", "Undisclosed recipients:;",
       "Undisclosed recipients:;", "Undisclosed recipients:;"},
      {"Ivan Petrov", "Ivan Petrov", "Ivan Petrov", "Ivan Petrov", "Ivan Petrov"},
      {"", "", "", "", ""},
      {std::string("a\0b@example.org", 15), "a b@example.org", "a b@example.org", "a b@example.org",
       "a b@example.org"},
  };
  for (const FromCase& c : cases) ExpectFrom(c, "");
}

TEST(FromHeader, ReadsEncodedWordsAndEightBitNames) {
  const std::string olga(std::string("Ольга"_cp866));
  const FromCase plain[] = {
      // Encoded words are always read; other bytes pass as they came.
      {"=?utf-8?B?0J7Qu9GM0LPQsA==?= <olga@example.ru>", "olga@example.ru", olga, "olga@example.ru",
       "olga@example.ru (" + olga + ")"},
      {"\"\x8E\xAB\xEC\xA3\xA0\" <olga@example.ru>", "olga@example.ru", olga, "olga@example.ru",
       "olga@example.ru (" + olga + ")"},
  };
  for (const FromCase& c : plain) ExpectFrom(c, "");
  const FromCase utf8[] = {
      {"=?utf-8?B?0J7Qu9GM0LPQsA==?= <olga@example.ru>", "olga@example.ru", olga, "olga@example.ru",
       "olga@example.ru (" + olga + ")"},
      {"\xD0\x9E\xD0\xBB\xD1\x8C\xD0\xB3\xD0\xB0 <olga@example.ru>", "olga@example.ru", olga,
       "olga@example.ru", "olga@example.ru (" + olga + ")"},
      {"olga@example.ru (=?koi8-r?B?78zYx8E=?=)", "olga@example.ru", olga, "olga@example.ru",
       "olga@example.ru (" + olga + ")"},
  };
  for (const FromCase& c : utf8) ExpectFrom(c, "UTF-8");
}

}  // namespace
}  // namespace zelta
