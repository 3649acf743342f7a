// zelta IN with CHARSET: real-shaped MIME mail arrives as CP866 text with
// its CHRS kludge, and a message sent out and read back in is the text its
// writer wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/packet_bytes.h"

namespace {

using common::operator""_cp866;
using test_support::PacketBytes;
using test_support::ParsedMessage;
using test_support::ParsePacket;
using test_support::TestMessage;

const common::FidoAddress kGate{2, 5020, 1234, 0};
const common::FidoAddress kIvan{2, 5020, 1234, 1};
// The literal is split because C is a hex digit: written in one piece, the escape would run on and
// swallow the first letter of CHRS.
const std::string kChrs =
    "\x01"
    "CHRS: CP866 2";

// Converts no characters, since the literal already holds CP866 bytes; it only makes a std::string
// that can be joined with + and stored in the cases.
std::string Cp866(std::string_view text) { return std::string(text); }

struct Gateway {
  e2e::TempFolder dir;

  explicit Gateway(const std::string& charset_line = "CHARSET UTF-8\n") {
    for (const char* folder : {"run", "tmp", "spool", "in", "out", "uucp/mail/boxes"})
      std::filesystem::create_directories(dir / folder);
    std::filesystem::create_symlink(STAND_IN_RMAIL, dir / "uucp/rmail");
    e2e::WriteFile(dir / "ZELTA.CFG",
                   "GATE gate.example.org 2:5020/1234.0 Zelta_Gate\n"
                   "ORGANIZATION " +
                       Cp866("Пример"_cp866) +
                       "\nTIMEZONE +0300\n"
                       "SERVER news@srv.example.org\nNEWSSUBJECT " +
                       Cp866("Списки"_cp866) +
                       "\n"
                       "RMAIL " +
                       (dir / "uucp/rmail") + "\n" + charset_line +
                       "USER ivan 2:5020/1234.1 Ivan_Petrov " + (dir / "in") + " " + (dir / "out") +
                       "\nAREA fido.talk TALK\nAREA FROMSERVER SRV.MAIL\nAREA NEWSSERVER SRV.NEWS\n"
                       "AREA BADMAIL BAD\n");
  }
  std::string Box() const { return dir / "uucp/mail/boxes/ivan"; }
  e2e::RunResult Run(const std::string& parameter) {
    return e2e::RunOnFakeClock(dir.Path(), parameter);
  }
  std::vector<ParsedMessage> Imported() const {
    std::vector<ParsedMessage> messages;
    for (const std::string& name : e2e::ListFolder(dir / "in")) {
      test_support::ParsedPacket packet = ParsePacket(e2e::ReadFile(dir / ("in/" + name)));
      EXPECT_TRUE(packet.WellFormed) << name;
      messages.insert(messages.end(), packet.Messages.begin(), packet.Messages.end());
    }
    return messages;
  }
  std::vector<std::string> Spooled() const { return e2e::SpooledMails(dir / "spool"); }
};

// The text lines of a message (kludges apart) and its kludges.
struct Text {
  std::vector<std::string> Lines;
  std::vector<std::string> Kludges;
};

// Sorts lines by their first byte: 0x01 marks a kludge. An AREA: line has no such byte and so
// counts as text. Just one empty piece is taken off the end, so an extra blank line left by the
// import still shows up as a difference.
Text SplitText(const ParsedMessage& m) {
  Text text;
  for (const std::string& line : m.Lines) {
    if (!line.empty() && line[0] == '\x01')
      text.Kludges.push_back(line);
    else
      text.Lines.push_back(line);
  }
  // The text ends with a CR before its NUL: the last piece is empty.
  if (!text.Lines.empty() && text.Lines.back().empty()) text.Lines.pop_back();
  return text;
}

// Compares the whole line, leading 0x01 included, so a kludge with a longer or shorter value does
// not count as found.
bool HasKludge(const Text& text, const std::string& kludge) {
  for (const std::string& k : text.Kludges)
    if (k == kludge) return true;
  return false;
}

// The lines of a CP866 text as the packet holds them: 0x8D written as "H".
std::vector<std::string> Lines(std::string_view cp866) {
  // getline gives no extra item after the final newline, which matches what SplitText() returns:
  // "a\n\nb\n" becomes a, an empty line and b.
  std::vector<std::string> lines;
  std::istringstream in{std::string(cp866)};
  std::string line;
  while (std::getline(in, line)) {
    // The expected text can thus be spelled in proper Russian, and a capital at 0x8D, as in the
    // heading of the HtmlOnly case, is compared as a Latin H.
    for (char& ch : line)
      if (ch == '\x8D') ch = 'H';
    lines.push_back(line);
  }
  return lines;
}

// One mail and what the import has to make of it. from_name is the bare address, because the
// sender's display name goes into the RFC-From kludge in brackets; a sender without a name leaves
// the brackets empty.
struct ImportCase {
  const char* name;
  std::string mail;  // headers and body, after the envelope line
  std::string from_name;
  std::string subject;
  std::string rfc_from;  // the RFC-From kludge value
  std::vector<std::string> lines;
};

std::vector<ImportCase> ImportCases() {
  const std::string date = "Date: Tue, 22 Dec 2026 10:00:00 +0300\n";
  return {
      {"QuotedPrintableUtf8WithEncodedWords",
       "From: =?utf-8?B?0J7Qu9GM0LPQsA==?= <olga@example.ru>\n"
       "To: =?utf-8?Q?=D0=98=D0=B2=D0=B0=D0=BD?= <ivan@gate.example.org>\n"
       "Subject: =?utf-8?B?0J/RgNC40LLQtdGC?= =?utf-8?Q?_=E2=80=94_=D0=BA=D0=B0=D0=BA?=\n"
       " =?utf-8?Q?_=D0=B4=D0=B5=D0=BB=D0=B0?=\n" +
           date +
           "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n"
           "Content-Transfer-Encoding: quoted-printable\n\n"
           "=D0=94=D0=BE=D0=B1=D1=80=D1=8B=D0=B9 =D0=B4=D0=B5=D0=BD=D1=8C, =\n"
           "=C2=AB=D0=98=D0=B2=D0=B0=D0=BD=C2=BB!\n\n=E2=80=94 =D0=9E.\n",
       "olga@example.ru", Cp866("Привет -- как дела"_cp866), Cp866("olga@example.ru (Ольга)"_cp866),
       Lines("Добрый день, <<Иван>>!\n\n-- О.\n"_cp866)},
      {"Base64Utf8",
       "From: Anna <anna@example.org>\nSubject: Base64\n" + date +
           "MIME-Version: 1.0\nContent-Type: text/plain; charset=\"UTF-8\"\n"
           "Content-Transfer-Encoding: "
           "base64\n\n0KLQtdC60YHRggrQktGC0L7RgNCw0Y8g0YHRgtGA0L7QutCw\n",
       "anna@example.org", "Base64", "anna@example.org (Anna)",
       Lines("Текст\nВторая строка\n"_cp866)},
      {"Koi8rEightBitWithoutDeclaration",
       "From: petr@example.ru\nSubject: \xF0\xD2\xC9\xD7\xC5\xD4\n" + date +
           "\n"
           "\xF3\xD4\xD2\xCF\xCB\xC1 \xD7 KOI8-R\n",
       "petr@example.ru", Cp866("Привет"_cp866), "petr@example.ru",
       Lines("Строка в KOI8-R\n"_cp866)},
      {"Windows1251Declared",
       "From: petr@example.ru\nSubject: cp1251\n" + date +
           "MIME-Version: 1.0\nContent-Type: text/plain; charset=windows-1251\n"
           "Content-Transfer-Encoding: 8bit\n\n\xD1\xF2\xF0\xEE\xEA\xE0 \x96 \x93\xEE\xEA\x94\n",
       "petr@example.ru", "cp1251", "petr@example.ru", Lines("Строка - \"ок\"\n"_cp866)},
      {"AlternativeGivesPlainText",
       "From: shop@example.com\nSubject: Order\n" + date +
           "MIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=\"alt\"\n\n"
           "--alt\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n"
           "\xD0\x97\xD0\xB0\xD0\xBA\xD0\xB0\xD0\xB7 1\n--alt\n"
           "Content-Type: text/html; charset=utf-8\n\n<p>HTML</p>\n--alt--\n",
       "shop@example.com", "Order", "shop@example.com", Lines("Заказ 1\n"_cp866)},
      {"HtmlOnly",
       "From: news@example.com\nSubject: Letter\n" + date +
           "MIME-Version: 1.0\nContent-Type: text/html; charset=utf-8\n"
           "Content-Transfer-Encoding: quoted-printable\n\n"
           "<html><body><h1>=D0=9D=D0=BE=D0=B2=D0=BE=D1=81=D1=82=D0=B8</h1><p>a &amp; b<br>c</p>\n"
           "</body></html>\n",
       "news@example.com", "Letter", "news@example.com", Lines("Новости\n\na & b\nc\n"_cp866)},
      {"Attachment",
       "From: boss@example.org\nSubject: Report\n" + date +
           "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=mix\n\n"
           "preamble\n--mix\nContent-Type: text/plain; charset=utf-8\n\n"
           "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xD0\xB2\xD0\xBE \xD0\xB2\xD0\xBB\xD0\xBE\xD0"
           "\xB6\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB8.\n--mix\n"
           "Content-Type: application/pdf\nContent-Disposition: attachment; filename=\"r.pdf\"\n"
           "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQKJeLjz9MK\n--mix--\n",
       "boss@example.org", "Report", "boss@example.org",
       Lines("Отчёт во вложении.\n[Вложение: r.pdf, application/pdf, 15 байт]\n"_cp866)},
      {"BrokenMimeArrivesRaw",
       "From: odd@example.org\nSubject: Broken\n" + date +
           "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"never\"\n\n"
           "--other\nplain words\n--other--\n",
       "odd@example.org", "Broken", "odd@example.org", Lines("--other\nplain words\n--other--\n")},
  };
}

TEST(ZeltaInWithCharset, RealShapedMailArrivesAsCp866WithChrs) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  std::string box;
  const std::vector<ImportCase> cases = ImportCases();
  // The mailbox holds all cases one after another, each opened by an envelope line and closed by a
  // blank one. The envelope sender is the same for all and differs from the From: headers, so the
  // name checks show that the header is what counts.
  for (const ImportCase& c : cases)
    box += "From sender@example.org Tue Dec 22 10:00:00 2026\n" + c.mail + "\n";
  e2e::WriteFile(g.Box(), box);
  e2e::RunResult r = g.Run("IN");
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<ParsedMessage> messages = g.Imported();
  // Fatal, because the loop below pairs message i with case i and would read past the end if one
  // were lost.
  ASSERT_EQ(messages.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ImportCase& c = cases[i];
    Text text = SplitText(messages[i]);
    EXPECT_EQ(messages[i].FromName, c.from_name) << c.name;
    EXPECT_EQ(messages[i].Subject, c.subject) << c.name;
    // The blank line that closes each mail in the mailbox must not turn up here as an extra text
    // line.
    EXPECT_EQ(text.Lines, c.lines) << c.name;
    EXPECT_TRUE(HasKludge(text, kChrs)) << c.name;
    EXPECT_TRUE(HasKludge(text, "\x01RFC-From: " + c.rfc_from)) << c.name;
  }
}

// The encoded subject has to be decoded before it can match NEWSSUBJECT, which the config holds in
// CP866. The sender is robot@ and not the news@ address of SERVER, so only the host is shared.
TEST(ZeltaInWithCharset, EncodedSubjectFindsTheNewsServerArea) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  e2e::WriteFile(g.Box(),
                 "From robot@srv.example.org Tue Dec 22 10:00:00 2026\n"
                 "From: robot@srv.example.org\n"
                 "Subject: =?koi8-r?B?89DJ08vJ?=\n\nGROUP fido.talk\n");
  ASSERT_EQ(g.Run("IN").ExitCode, 0);
  std::vector<ParsedMessage> messages = g.Imported();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].ToName, "ivan");
  // Guards the access to the first line below. The area tag comes from the AREA NEWSSERVER line of
  // the config.
  ASSERT_FALSE(messages[0].Lines.empty());
  EXPECT_EQ(messages[0].Lines[0], "AREA:SRV.NEWS");
}

// Uses one Gateway for both runs, so the mail is written and read back under the same config.
TEST(ZeltaOutThenIn, TheFidoTextComesBackAsWritten) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  TestMessage written;
  written.FromName = Cp866("Иван Петров"_cp866);
  written.ToName = "Ivan";
  written.Subject = Cp866("Встреча в пятницу"_cp866);
  // The lines are already in the form a packet holds: the first word starts with a Latin H, which
  // the export turns into the Cyrillic letter and the import writes as H again. Spelled with 0x8D,
  // the line would not compare equal at the end.
  const std::vector<std::string> body = {Cp866("Hаташа, привет!"_cp866), "",
                                         Cp866("Встречаемся в 10:00, \"как всегда\"."_cp866),
                                         "Plain ASCII line", Cp866("Иван"_cp866)};
  // The address line and the blank line after it direct the mail and are not part of the text, so
  // body leaves them out.
  written.Text = "TO: ivan@gate.example.org\r\r";
  for (const std::string& line : body) written.Text += line + "\r";
  e2e::WriteFile(g.dir / "out/00000001.pkt", PacketBytes(kIvan, kGate, {written}));
  ASSERT_EQ(g.Run("OUT").ExitCode, 0);
  std::vector<std::string> mails = g.Spooled();
  ASSERT_EQ(mails.size(), 1u);
  // The spooled mail becomes a mailbox with one entry once it has an envelope line in front and a
  // blank line behind.
  e2e::WriteFile(g.Box(), "From ivan@gate.example.org Tue Dec 22 10:00:00 2026\n" +
                              e2e::ReadFile(mails[0]) + "\n");
  ASSERT_EQ(g.Run("IN").ExitCode, 0);
  std::vector<ParsedMessage> messages = g.Imported();
  ASSERT_EQ(messages.size(), 1u);
  Text text = SplitText(messages[0]);
  EXPECT_EQ(messages[0].Subject, written.Subject);
  EXPECT_EQ(text.Lines, body);
  // The writer's name survives the trip inside this kludge, back in the CP866 bytes it started
  // with.
  EXPECT_TRUE(HasKludge(text, "\x01RFC-From: ivan@gate.example.org (" + written.FromName + ")"));
}

TEST(ZeltaInWithoutCharset, MimeStaysAsItCame) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  // An empty string leaves the CHARSET line out of the config and so turns the conversion off.
  Gateway g("");
  e2e::WriteFile(g.Box(),
                 "From a@example.org Tue Dec 22 10:00:00 2026\n"
                 "From: a@example.org\nSubject: =?utf-8?B?0J/RgNC40LLQtdGC?=\n"
                 "Content-Transfer-Encoding: base64\n\n0J/RgNC40LLQtdGC\n");
  ASSERT_EQ(g.Run("IN").ExitCode, 0);
  std::vector<ParsedMessage> messages = g.Imported();
  ASSERT_EQ(messages.size(), 1u);
  Text text = SplitText(messages[0]);
  EXPECT_EQ(messages[0].Subject, "=?utf-8?B?0J/RgNC40LLQtdGC?=");
  // The base64 body comes through undecoded, although the mail declares its transfer encoding.
  EXPECT_EQ(text.Lines, std::vector<std::string>{"0J/RgNC40LLQtdGC"});
  // The text was not converted, so a kludge naming CP866 would be a wrong label for it.
  EXPECT_FALSE(HasKludge(text, kChrs));
}

}  // namespace
