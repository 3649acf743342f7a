#include "gateway/mime/outgoing_mail.h"

#include <gtest/gtest.h>

#include <string>

#include "common/cp866.h"
#include "gateway/mime/header_words.h"

namespace zelta::mime {
namespace {

using common::operator""_cp866;

// Text comes first and Mail second; swapped, the two sets would still compile.
const OutgoingCharsets kCp866ToUtf8{"CP866", "UTF-8"};

// True for an empty string. The cast matters where char is signed: a byte such as 0x84 would be
// negative there and pass as ASCII.
bool IsAsciiText(const std::string& text) {
  for (char ch : text)
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  return true;
}

TEST(OutgoingMail, MimeHeadersNameTheMailSet) {
  std::vector<std::string> lines = MimeHeaderLines({"CP866", "KOI8-R"});
  // ASSERT stops the test here on a wrong count, before the indexing below could run past the end.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "MIME-Version: 1.0");
  EXPECT_EQ(lines[1], "Content-Type: text/plain; charset=KOI8-R");
  EXPECT_EQ(lines[2], "Content-Transfer-Encoding: 8bit");
}

// Wanted strings without _cp866 are the UTF-8 bytes of this source. In the row whose kludge is
// contradicted, 84 A0 is no valid UTF-8, so the declared set cannot be the one used.
TEST(OutgoingMail, BodyLinesInTheMailSet) {
  struct Case {
    OutgoingCharsets charsets;
    std::string line;
    std::string want;
  } cases[] = {
      {kCp866ToUtf8, "plain", "plain"},
      {kCp866ToUtf8, std::string("Да, мир"_cp866), "Да, мир"},
      {{"CP866", "KOI8-R"}, std::string("Да"_cp866), "\xE4\xC1"},
      {{"KOI8-R", "UTF-8"}, "\xE4\xC1", "Да"},
      {{"UTF-8", "UTF-8"}, "Да", "Да"},
      // A CHRS kludge the bytes contradict: read as the likely set.
      {{"UTF-8", "UTF-8"}, std::string("Да"_cp866), "Да"},
      // What Latin-1 lacks: box drawing transliterated, Cyrillic '?'.
      {{"CP866", "ISO-8859-1"}, "\xC4\xC4 x \x84", "-- x ?"},
  };
  for (const Case& c : cases) EXPECT_EQ(MailBodyLine(c.line, c.charsets), c.want) << c.line;
}

TEST(OutgoingMail, HeaderValuesRoundTripThroughEncodedWords) {
  std::string subject = MailHeaderText("Re: Встреча в 10:00"_cp866, kCp866ToUtf8);
  // rfind from position 0 tests only the start of the string: the ASCII "Re: " must stay readable
  // in front of the encoded word.
  EXPECT_EQ(subject.rfind("Re: =?UTF-8?", 0), 0u) << subject;
  EXPECT_EQ(DecodeHeaderText(subject, "UTF-8"), std::string("Re: Встреча в 10:00"_cp866));
  EXPECT_EQ(MailHeaderText("ASCII only", kCp866ToUtf8), "ASCII only");
}

// The ASCII rows come back by the early return of MailRecipient, unparsed. The comma in the quoted
// name must not split the list; the quotes themselves are gone after decoding. The group row gains
// a blank before its colon, which MailRecipient adds.
TEST(OutgoingMail, RecipientsKeepTheirAddresses) {
  struct Case {
    std::string to;
    std::string decoded;  // the header value read back
  } cases[] = {
      {"ivan@example.org", "ivan@example.org"},
      {"Ivan <ivan@example.org>", "Ivan <ivan@example.org>"},
      {std::string("Иван Петров <ivan@example.org>"_cp866),
       std::string("Иван Петров <ivan@example.org>"_cp866)},
      {std::string("Иван <ivan@example.org>, \"Ольга, О.\" <o@example.ru>"_cp866),
       std::string("Иван <ivan@example.org>, Ольга, О. <o@example.ru>"_cp866)},
      // A to-name without an address goes as an empty group.
      {std::string("Иван Петров:;"_cp866), std::string("Иван Петров :;"_cp866)},
  };
  for (const Case& c : cases) {
    std::string to = MailRecipient(c.to, kCp866ToUtf8);
    // The decoded comparison alone would not show raw 8-bit bytes left in the header.
    EXPECT_TRUE(IsAsciiText(to)) << to;
    EXPECT_EQ(DecodeHeaderText(to, "UTF-8"), c.decoded) << to;
  }
  std::string from = MailDisplayName("Иван Петров"_cp866, kCp866ToUtf8);
  EXPECT_TRUE(IsAsciiText(from)) << from;
  EXPECT_EQ(DecodeHeaderText(from, "UTF-8"), std::string("Иван Петров"_cp866));
}

}  // namespace
}  // namespace zelta::mime

namespace zelta::mime {
namespace {

// The longest line mail allows goes as it is; one byte more makes the whole
// text quoted-printable, in lines a mail server passes.
TEST(OutgoingMail, ALineOverTheMailLimitGoesQuotedPrintable) {
  const OutgoingCharsets koi8{"CP866", "KOI8-R"};
  const std::string longest = std::string(kMaxMailLineBytes - 2, 'a') + "\xE4\xC1";
  EXPECT_EQ(MailEntity("x\n" + longest + "\n", koi8, {}),
            "MIME-Version: 1.0\nContent-Type: text/plain; charset=KOI8-R\n"
            "Content-Transfer-Encoding: 8bit\n\nx\n" +
                longest + "\n");
  const std::string entity = MailEntity("x\n" + longest + "a\n", koi8, {});
  EXPECT_TRUE(
      entity.starts_with("MIME-Version: 1.0\nContent-Type: text/plain; charset=KOI8-R\n"
                         "Content-Transfer-Encoding: quoted-printable\n\nx\naaa"))
      << entity;
  EXPECT_NE(entity.find("=E4=C1a\n"), std::string::npos) << entity;
  std::size_t start = 0;
  for (std::size_t end; (end = entity.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 76u);
}

}  // namespace
}  // namespace zelta::mime
