#include "gateway/mime/mime_body.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp866.h"
#include "gateway/mime/charset_choice.h"
#include "tests/support/byte_files.h"
#include "tests/support/temp_folder.h"

namespace zelta::mime {
namespace {

using common::operator""_cp866;

// One row of kCases. It owns a copy of its body, and its name is printed when the row fails.
struct BodyCase {
  const char* name;
  MimeHeaders headers;
  std::string body;  // lines end in LF
  std::string want;  // CP866
};

// getline takes off only the LF, so a CR reaches AppendLine as part of its line, as in the second
// soft break of QuotedPrintableUtf8. An empty body makes no AppendLine call at all.
std::string Decode(const MimeHeaders& headers, const std::string& body, const char* configured) {
  MimeBody mime(headers);
  std::istringstream lines(body);
  std::string line;
  while (std::getline(lines, line)) mime.AppendLine(line);
  return mime.TakeCp866(configured);
}

// The plain part breaks its last word with a soft line break (a = at the line end), so the two
// halves must join without a line end. CP866 has no curly quotes and no long dash; the wanted text
// has " and -- for them. Neither the line before the first boundary nor the HTML part may show up
// in the result.
const std::string kAlternative =
    "This is a multi-part message in MIME format.\n"
    "--b1\n"
    "Content-Type: text/plain; charset=\"utf-8\"\n"
    "Content-Transfer-Encoding: quoted-printable\n"
    "\n"
    "=D0=94=D0=BE=D0=B1=D1=80=D1=8B=D0=B9 =D0=B4=D0=B5=D0=BD=D1=8C!\n"
    "\n"
    "=E2=80=9C=D0=A6=D0=B8=D1=82=D0=B0=D1=82=D0=B0=E2=80=9D =E2=80=94 =D0=BA=\n"
    "=D0=BE=D0=BD=D0=B5=D1=86\n"
    "--b1\n"
    "Content-Type: text/html; charset=\"utf-8\"\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "PGh0bWw+PGJvZHk+PHA+SFRNTDwvcD48L2JvZHk+PC9odG1sPg==\n"
    "--b1--\n";

// <html><head><title>T</title><style>p{}</style></head><body><p>Привет,&nbsp;мир&hellip;</p>
// <p>Вторая<br>строка &laquo;в&raquo;
// &#1044;&#x430;</p><ul><li>один</li><li>два</li></ul></body></html>
const std::string kHtmlOnly =
    "--h\n"
    "Content-Type: text/html; charset=utf-8\n"
    "Content-Transfer-Encoding: 8bit\n"
    "\n"
    "<html><head><title>T</title><style>p{}</style></head><body><p>\xD0\x9F\xD1\x80\xD0\xB8"
    "\xD0\xB2\xD0\xB5\xD1\x82,&nbsp;\xD0\xBC\xD0\xB8\xD1\x80&hellip;</p>\n"
    "<p>\xD0\x92\xD1\x82\xD0\xBE\xD1\x80\xD0\xB0\xD1\x8F<br>\xD1\x81\xD1\x82\xD1\x80\xD0\xBE"
    "\xD0\xBA\xD0\xB0   &laquo;\xD0\xB2&raquo; &#1044;&#x430;</p><ul><li>\xD0\xBE\xD0\xB4"
    "\xD0\xB8\xD0\xBD</li><li>\xD0\xB4\xD0\xB2\xD0\xB0</li></ul></body></html>\n"
    "--h--\n";

// The first attachment carries its name twice, as an encoded word in name and percent-encoded in
// filename*, and must be listed once. Its size is the decoded one: 12 base64 characters without
// padding are 9 bytes. The second attachment is text/plain, but its disposition makes it a listed
// file instead of shown text; "not shown" is 9 bytes too, since the line end before a boundary
// belongs to the boundary.
const std::string kMixed =
    "--m\n"
    "Content-Type: text/plain; charset=koi8-r\n"
    "Content-Transfer-Encoding: 8bit\n"
    "\n"
    "\xF3\xCD. \xD7\xCC\xCF\xD6\xC5\xCE\xC9\xC5\n"
    "--m\n"
    "Content-Type: application/pdf; name=\"=?utf-8?B?0L7RgtGH0ZHRgi5wZGY=?=\"\n"
    "Content-Disposition: attachment; filename*=utf-8''%D0%BE%D1%82%D1%87%D1%91%D1%82.pdf\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "JVBERi0xLjQK\n"
    "--m\n"
    "Content-Type: text/plain; charset=us-ascii\n"
    "Content-Disposition: attachment; filename=notes.txt\n"
    "\n"
    "not shown\n"
    "--m\n"
    "Content-Type: text/plain; charset=us-ascii\n"
    "\n"
    "-- \n"
    "signature\n"
    "--m--\n";

// The inner message mixes its sets: a UTF-8 name, a KOI8-R subject and a base64 body. Its Subject
// stands before its Date, while the wanted text has Date first, so the order of the output does
// not follow the order of the source.
const std::string kForwarded =
    "--f\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "\n"
    "See below.\n"
    "--f\n"
    "Content-Type: message/rfc822\n"
    "\n"
    "From: =?utf-8?B?0J7Qu9GM0LPQsA==?= <olga@example.ru>\n"
    "To: ivan@example.org\n"
    "Subject: =?koi8-r?Q?=F0=D2=C9=D7=C5=D4?=\n"
    "Date: Tue, 22 Dec 2026 10:00:00 +0300\n"
    "Content-Type: text/plain; charset=utf-8\n"
    "Content-Transfer-Encoding: base64\n"
    "\n"
    "0JTQsA==\n"
    "--f--\n";

// This table must stay below the body constants: the strings of one source file are initialized in
// the order of their definitions, and the rows copy them. The three header values are MimeVersion,
// ContentType and TransferEncoding. HtmlOnlyBecomesText keeps a line break inside its ContentType,
// so the boundary must be found in a folded value. In BadBase64KeepsWhatDecodes the line of
// exclamation marks is skipped and the groups on both sides of it still join into one word.
const BodyCase kCases[] = {
    {"QuotedPrintableUtf8",
     {"1.0", "text/plain; charset=utf-8", "quoted-printable"},
     "=D0=9F=D1=80=D0=B8=D0=B2=D0=B5=D1=82, =\n=D0=BC=D0=B8=D1=80=\r\n!\n",
     std::string("Привет, мир!\n"_cp866)},
    {"Base64Windows1251",
     {"1.0", "text/plain; charset=windows-1251", "base64"},
     "z/Do4uXyDQrs6PA=\n",  // "Привет\r\nмир"
     std::string("Привет\nмир\n"_cp866)},
    {"AlternativeGivesThePlainPart",
     {"1.0", "multipart/alternative; boundary=\"b1\"", ""},
     kAlternative,
     std::string("Добрый день!\n\n\"Цитата\" -- конец\n"_cp866)},
    {"HtmlOnlyBecomesText",
     {"1.0", "multipart/alternative;\n boundary=h", ""},
     kHtmlOnly,
     // The no-break space is CP866's 0xFF.
     std::string("Привет,"_cp866) + "\xFF" +
         std::string("мир...\n\nВторая\nстрока <<в>> Да\n\n* один\n* два\n"_cp866)},
    {"MixedGivesTextAndOneLinePerAttachment",
     {"1.0", "multipart/mixed; boundary=m", ""},
     kMixed,
     std::string("См. вложение\n[Вложение: отчёт.pdf, application/pdf, 9 байт]\n"
                 "[Вложение: notes.txt, text/plain, 9 байт]\n\n-- \nsignature\n"_cp866)},
    {"ForwardedMessageGivesItsHeadersAndText",
     {"1.0", "multipart/mixed; boundary=f", ""},
     kForwarded,
     std::string("See below.\n\nFrom: Ольга <olga@example.ru>\nTo: ivan@example.org\n"
                 "Date: Tue, 22 Dec 2026 10:00:00 +0300\nSubject: Привет\n\nДа\n"_cp866)},
    // Broken MIME: whatever can be decoded, else the body as it came.
    {"BoundaryNeverSeen",
     {"1.0", "multipart/mixed; boundary=nothere", ""},
     "--other\nContent-Type: text/plain\n\nhello\n--other--\n",
     "--other\nContent-Type: text/plain\n\nhello\n--other--\n"},
    {"BadBase64KeepsWhatDecodes",
     {"1.0", "text/plain; charset=utf-8", "base64"},
     "0J/RgNC4\n!!!\n0LLQtdGC\n",
     std::string("Привет\n"_cp866)},
    {"UnknownCharsetIsGuessed",
     {"1.0", "text/plain; charset=x-unknown", "quoted-printable"},
     "=F0=D2=C9=D7=C5=D4\n",  // KOI8-R
     std::string("Привет\n"_cp866)},
    {"DeclaredUtf8ContradictedByKoi8Bytes",
     {"1.0", "text/plain; charset=utf-8", "base64"},
     "8NLJ18XU\n",
     std::string("Привет\n"_cp866)},
    {"EmptyBody", {"1.0", "text/plain; charset=utf-8", "base64"}, "", ""},
};

TEST(MimeBody, RealShapedMessagesGiveCp866Text) {
  // UTF-8 is the configured set for each row, so the KOI8-R bytes of UnknownCharsetIsGuessed and
  // DeclaredUtf8ContradictedByKoi8Bytes must be recognized from the bytes themselves.
  for (const BodyCase& c : kCases) EXPECT_EQ(Decode(c.headers, c.body, "UTF-8"), c.want) << c.name;
}

// The body never gets its closing boundary, yet the text part before the cut must come out whole
// and the rest must be counted to the byte.
TEST(MimeBody, AHugeBodyIsParsedUpToItsLimitAndSaysWhatWasLeft) {
  MimeBody mime({"1.0", "multipart/mixed; boundary=m", ""});
  mime.AppendLine("--m");
  mime.AppendLine("Content-Type: text/plain");
  mime.AppendLine("");
  mime.AppendLine("first");
  mime.AppendLine("--m");
  mime.AppendLine("Content-Type: application/octet-stream");
  mime.AppendLine("");
  // 1023 letters and the line end make 1024 bytes, so the number of lines is also the number of
  // kilobytes.
  const std::string line(1023, 'A');
  const std::size_t lines = 33 * 1024;  // 33 MB of them
  for (std::size_t i = 0; i < lines; ++i) mime.AppendLine(line);
  // Read before TakeCp866, which consumes the collected body.
  const std::size_t kept = mime.BodySize();
  EXPECT_LT(kept, 32u * 1024 * 1024);
  std::string text = mime.TakeCp866("UTF-8");
  const std::size_t before = 80;  // the bytes of the seven lines before the A lines
  // The A lines come to 34603008 bytes, and kept - before of them were collected. Were kept
  // 33554000, then 33553920 of them would be in and 1049088 left. A change to the seven lines
  // above must change before as well.
  const std::string left = std::to_string(lines * 1024 - (kept - before));
  EXPECT_EQ(text.substr(0, 6), "first\n");
  // The blank after the number keeps a longer number that starts with the same digits from
  // matching.
  EXPECT_NE(text.find(std::string("[Остаток письма не разобран: "_cp866) + left + " "),
            std::string::npos)
      << text.substr(0, 200);
}

// The parser's objects for each part cost far more than the part's bytes:
// past 5,000 lines that may begin one, the rest of a body is counted.
TEST(MimeBody, ABodyOfTooManyPartsIsParsedUpToItsLimitAndSaysWhatWasLeft) {
  MimeBody mime({"1.0", "multipart/mixed; boundary=m", ""});
  const std::size_t parts = 6000;
  for (std::size_t i = 0; i < parts; ++i) {
    mime.AppendLine("--m");
    mime.AppendLine("");
    mime.AppendLine("p" + std::to_string(i));
  }
  mime.AppendLine("--m--");
  const std::string text = mime.TakeCp866("UTF-8");
  EXPECT_EQ(text.substr(0, 4), "p0\n\n");
  EXPECT_NE(text.find("\np4999\n"), std::string::npos);
  EXPECT_EQ(text.find("p5000"), std::string::npos);
  // The left lines: "--m", "" and "pN" of parts 5000 to 5999, and "--m--".
  const std::size_t left = 1000 * (4 + 1 + 6) + 6;
  EXPECT_NE(
      text.find(std::string("[Остаток письма не разобран: "_cp866) + std::to_string(left) + " "),
      std::string::npos)
      << text.substr(text.size() - 200);
}

// A single text part makes no objects: its lines are never counted.
TEST(MimeBody, ATextBodyOfManyDashLinesIsTakenWhole) {
  MimeBody mime({"1.0", "text/plain; charset=utf-8", "quoted-printable"});
  for (int i = 0; i < 6000; ++i) mime.AppendLine("-- " + std::to_string(i));
  const std::string text = mime.TakeCp866("UTF-8");
  EXPECT_NE(text.find("\n-- 5999\n"), std::string::npos);
  EXPECT_EQ(text.find("["), std::string::npos);
}

// Type and encoding are compared without regard to case, while the charset comes back spelled as
// in the header, only without its quotes. An encoding alone is enough to need the parser, even
// with no Content-Type. A charset parameter without a value counts as none.
TEST(MimeBody, TellsWhichBodiesNeedTheParser) {
  struct Case {
    MimeHeaders headers;
    bool parser;
    const char* charset;
  } cases[] = {
      {{"", "", ""}, false, ""},
      {{"1.0", "text/plain; charset=\"KOI8-R\"", "8bit"}, false, "KOI8-R"},
      {{"1.0", "TEXT/PLAIN; format=flowed; charset=utf-8", "7BIT"}, false, "utf-8"},
      {{"1.0", "text/plain; charset=utf-8", "quoted-printable"}, true, "utf-8"},
      {{"1.0", "text/html; charset=utf-8", ""}, true, "utf-8"},
      {{"1.0", "multipart/mixed; boundary=x", ""}, true, ""},
      {{"", "", "base64"}, true, ""},
      {{"1.0", "text/plain; charset", ""}, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NeedsMimeParser(c.headers), c.parser) << c.headers.ContentType;
    EXPECT_EQ(DeclaredCharset(c.headers), c.charset) << c.headers.ContentType;
  }
}

// The same two letters are E4 C1 in KOI8-R, C4 E0 in CP1251 and 84 A0 in CP866. None of these
// pairs is valid UTF-8, so the undeclared rows with UTF-8 configured can only pass by a guess from
// the bytes. Read as CP1251, E4 C1 would give "дБ" instead.
TEST(AppendAsCp866, PlainLinesInTheirLikelySet) {
  struct Case {
    const char* line;
    const char* declared;
    const char* configured;
    std::string want;
  } cases[] = {
      {"plain ASCII", "", "UTF-8", "plain ASCII"},
      {"\xD0\x94\xD0\xB0", "", "UTF-8", std::string("Да"_cp866)},
      {"\xE4\xC1", "", "UTF-8", std::string("Да"_cp866)},  // KOI8-R undeclared
      {"\xE4\xC1", "", "KOI8-R", std::string("Да"_cp866)},
      {"\xC4\xE0", "windows-1251", "UTF-8", std::string("Да"_cp866)},
      {"\xC4\xE0", "", "UTF-8", std::string("Да"_cp866)},  // CP1251 undeclared
      {"\x84\xA0", "", "UTF-8", std::string("Да"_cp866)},  // CP866 undeclared
  };
  for (const Case& c : cases) {
    // A new string for each row, because AppendAsCp866 adds to what out already holds.
    std::string out;
    AppendAsCp866(c.line, c.declared, c.configured, &out);
    EXPECT_EQ(out, c.want) << c.line;
  }
}

// Each line read on its own, whether the text converts at once or not.
TEST(AppendLinesAsCp866, SameAsLineByLine) {
  struct Case {
    std::string lines;
    const char* declared;
  } cases[] = {
      {"", ""},
      {"one\ntwo\n", "utf-8"},
      {"\xD0\x94\xD0\xB0\n\xC2\xAB\xE2\x80\x94\xC2\xBB\n", "UTF8"},  // quotes, dash
      {"\xD0\x94\xD0\xB0\n\xE4\xC1\nend", ""},                       // a KOI8-R line among UTF-8
      {"\xD0\x94\n\xE4\xC1\n", "utf-8"},
      {"\xE2\x98\x83 snow\n\xD0\x94\n", "utf-8"},  // no CP866 form, no transliteration
      {"\xD0\n\x94\n", "utf-8"},                   // a character cut by a line end
      {"\xC4\xE0\n\xD0\x94\xD0\xB0\n", "windows-1251"},
      {"a\r\n\xD0\x94\r\n", "utf-8"},
  };
  for (const Case& c : cases) {
    std::string want;
    std::string_view rest = c.lines;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      AppendAsCp866(rest.substr(0, end), c.declared, "UTF-8", &want);
      if (end == std::string_view::npos) break;
      want += '\n';
      rest.remove_prefix(end + 1);
    }
    std::string out = "kept";
    AppendLinesAsCp866(c.lines, c.declared, "UTF-8", &out);
    EXPECT_EQ(out, "kept" + want) << c.lines;
  }
}

}  // namespace
}  // namespace zelta::mime

namespace zelta::mime {
namespace {

// Two attachments of 3 and 5 bytes, the second named to climb out of the
// folder.
const std::string kTwoParts =
    "--m\nContent-Type: text/plain\n\nSee the files.\n"
    "--m\nContent-Type: application/octet-stream\n"
    "Content-Disposition: attachment; filename=\"a.TXT\"\n"
    "Content-Transfer-Encoding: base64\n\nYWJj\n"
    "--m\nContent-Type: application/x-sh\n"
    "Content-Disposition: attachment; filename=\"../../x.sh;rm -rf\"\n\n12345\n--m--\n";

std::string DecodeSaving(const AttachmentFiles& files) {
  MimeBody mime({"1.0", "multipart/mixed; boundary=m", ""});
  std::istringstream lines(kTwoParts);
  std::string line;
  while (std::getline(lines, line)) mime.AppendLine(line);
  return mime.TakeCp866("UTF-8", &files);
}

TEST(MimeBody, AttachmentsWithinTheLimitAreSavedUnderNamesOfOurOwn) {
  test_support::TestFolder dir;
  const std::string text = DecodeSaving({dir.Path() + "/", 4});
  const std::vector<std::string> saved = test_support::ListNames(dir.Path());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_TRUE(saved[0].ends_with(".txt")) << saved[0];
  EXPECT_EQ(test_support::ReadBytes(dir / saved[0]), "abc");
  EXPECT_EQ(
      text,
      std::string(
          "See the files.\n[Вложение: a.TXT, application/octet-stream, 3 байта, файл "_cp866) +
          (dir / saved[0]) +
          std::string("]\n[Вложение: ../../x.sh;rm -rf, application/x-sh, 5 байт]\n"_cp866));

  const std::string both = DecodeSaving({dir.Path() + "/", 5});
  const std::vector<std::string> now = test_support::ListNames(dir.Path());
  ASSERT_EQ(now.size(), 3u);
  // A stamp, and an extension only where the sender's was a plain one.
  for (const std::string& name : now) {
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), name.size() == 8 ? std::string::npos : 8)
        << name;
    EXPECT_TRUE(name.size() == 8 || name.substr(8) == ".txt") << name;
  }
}

TEST(MimeBody, AnAttachmentThatCannotBeSavedSaysWhy) {
  test_support::TestFolder dir;
  const std::string text = DecodeSaving({dir.Path() + "/missing/", 1024});
  EXPECT_NE(text.find(", 3 байта, не сохранено ("_cp866), std::string::npos) << text;
  EXPECT_TRUE(test_support::ListNames(dir.Path()).empty());
}

}  // namespace
}  // namespace zelta::mime
