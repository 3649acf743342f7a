// zelta OUT with CHARSET: every exported message parses with Python's email
// package without a defect and decodes to the text its writer wrote, in
// whatever set its CHRS kludge names.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/cp866.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/packet_bytes.h"

namespace {

using common::operator""_cp866;
using test_support::PacketBytes;
using test_support::TestMessage;

const common::FidoAddress kGate = {2, 5020, 1234, 0};
const common::FidoAddress kIvan = {2, 5020, 1234, 1};

struct Gateway {
  e2e::TempFolder dir;

  explicit Gateway(const std::string& charset_line) {
    for (const char* folder : {"run", "tmp", "spool", "in", "out"}) e2e::MakeFolder(dir / folder);
    e2e::WriteFile(dir / "ZELTA.CFG",
                   "GATE gate.example.org 2:5020/1234.0 Zelta_Gate\n"
                   "ORGANIZATION " +
                       std::string("Пример, Москва"_cp866) +
                       "\nTIMEZONE +0300\nSERVER news@srv.example.org\nNEWSSUBJECT Lists\n"
                       "RMAIL " STAND_IN_RMAIL "\n" +
                       charset_line + "USER ivan 2:5020/1234.1 Ivan_Petrov " + (dir / "in") + " " +
                       (dir / "out") +
                       "\nAREA fido.talk TALK\nAREA FROMSERVER SRV.MAIL\n"
                       "AREA NEWSSERVER SRV.NEWS\nAREA BADMAIL BAD\n");
  }
  e2e::RunResult Out() { return e2e::RunOnFakeClock(dir.Path(), "OUT"); }
  std::vector<std::string> Mails() const { return e2e::SpooledMails(dir / "spool"); }
};

TestMessage Message(const std::string& from, const std::string& to, const std::string& subject,
                    const std::string& text) {
  TestMessage m;
  m.FromName = from;
  m.ToName = to;
  m.Subject = subject;
  m.Text = text;
  return m;
}

// The test passes from and text through JsonText() before comparing, but not to and subject, so
// those two must not hold a quote or a newline.
struct ExportCase {
  const char* name;
  TestMessage message;
  std::string to;       // decoded To: as Python reads it (UTF-8)
  std::string from;     // decoded From:
  std::string subject;  // decoded Subject:
  std::string text;     // decoded body
};

// A Latin H stands for the Cyrillic capital that CP866 puts at 0x8D: beside a Cyrillic letter it
// must come out as that letter, while an H standing alone, as at the end of the first and third
// texts, stays Latin. The literal is split after \x01 before CHRS because C is a hex digit and
// would be read as part of the escape. A recipient name without an address becomes an empty group,
// "name:;", which is still a valid To: header.
std::vector<ExportCase> ExportCases() {
  const std::string ivan = std::string("Иван Петров"_cp866);
  return {
      {"Cp866NetmailToANamedAddress",
       Message(ivan, "Olga", std::string("Привет из Fido"_cp866),
               std::string("\x01MSGID: 2:5020/1234.1 1\rTO: Ольга Орлова <olga@example.ru>\r\r"
                           "Привет, Ольга!\r\rHа связи -- До H\r"_cp866)),
       "Ольга Орлова <olga@example.ru>", "Иван Петров <ivan@gate.example.org>", "Привет из Fido",
       "Привет, Ольга!\n\nНа связи -- До H\n"},
      {"Koi8EchomailByItsChrs",
       Message("Ivan A. Petrov", "All", "\xF0\xD2\xC9\xD7\xC5\xD4",
               "AREA:TALK\r\x01"
               "CHRS: KOI8-R 2\r\xF4\xC5\xCB\xD3\xD4 KOI8\r"),
       "news@srv.example.org", "\"Ivan A. Petrov\" <ivan@gate.example.org>", "Привет",
       "Текст KOI8\n"},
      {"Utf8NetmailByItsChrs",
       Message("Ivan", "x", "\xD0\x94\xD0\xB0",
               "\x01"
               "CHRS: UTF-8 4\rTO: anna@example.org\r\r\xE2\x80\x9CQuote\xE2\x80\x9D H\r"),
       "anna@example.org", "Ivan <ivan@gate.example.org>", "Да", "“Quote” H\n"},
      {"ToNameWithoutAddress",
       Message("Ivan", std::string("Сергей Иванов"_cp866), "Plain", "No address line\r"),
       "Сергей Иванов:;", "Ivan <ivan@gate.example.org>", "Plain", "No address line\n"},
  };
}

// One JSON line per mail from the checker, with the expected fields.
std::string Expected(const ExportCase& c) {
  // The whole line is compared as text, so key order and spacing have to be exactly the checker's.
  // The charset is UTF-8 even for the KOI8-R message, since it follows the CHARSET line and not
  // the CHRS kludge.
  return "{\"defects\": [], \"headers\": {\"Content-Type\": \"text/plain; charset=\\\"UTF-8\\\"\", "
         "\"From\": \"" +
         c.from + "\", \"Organization\": \"Пример, Москва\", \"Subject\": \"" + c.subject +
         "\", \"To\": \"" + c.to + "\"}, \"text\": \"" + c.text + "\"}";
}

// Escapes just the newline and the double quote, which is enough for these cases; a backslash or
// another control character would need its own branch. UTF-8 bytes are copied as they are.
std::string JsonText(std::string text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n')
      out += "\\n";
    else if (ch == '"')
      out += "\\\"";
    else
      out += ch;
  }
  return out;
}

TEST(ZeltaOutWithCharset, MailParsesWithoutDefectsAndReadsAsWritten) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g("CHARSET UTF-8\n");
  std::vector<ExportCase> cases = ExportCases();
  std::vector<TestMessage> messages;
  for (const ExportCase& c : cases) messages.push_back(c.message);
  // All cases travel in one packet, so one run also shows that messages in different character
  // sets do not affect each other.
  e2e::WriteFile(g.dir / "out/00000001.pkt", PacketBytes(kIvan, kGate, messages));
  e2e::RunResult r = g.Out();
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::string> mails = g.Mails();
  ASSERT_EQ(mails.size(), cases.size());
  std::vector<std::string> argv = {"python3", SOURCE_DIR "/tests/e2e/check_mail.py"};
  argv.insert(argv.end(), mails.begin(), mails.end());
  e2e::RunResult checked = e2e::Run(argv, g.dir.Path());
  ASSERT_EQ(checked.ExitCode, 0) << checked.Output;
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Cuts the output at each newline and drops whatever follows the last one: "a\nb\n" gives a and
  // b. Newlines inside a body are escaped in the JSON, so one mail stays one line.
  for (std::size_t end; (end = checked.Output.find('\n', start)) != std::string::npos;
       start = end + 1)
    lines.push_back(checked.Output.substr(start, end - start));
  ASSERT_EQ(lines.size(), cases.size()) << checked.Output;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ExportCase c = cases[i];
    c.text = JsonText(c.text);
    c.from = JsonText(c.from);
    EXPECT_EQ(lines[i], Expected(c)) << cases[i].name;
  }
}

TEST(ZeltaOutWithCharset, MimeHeadersOnlyWithCharset) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  for (const std::string& charset_line : {std::string("CHARSET KOI8-R\n"), std::string()}) {
    Gateway g(charset_line);
    e2e::WriteFile(g.dir / "out/00000001.pkt",
                   PacketBytes(kIvan, kGate,
                               {Message("Ivan", "a", std::string("Тема"_cp866),
                                        std::string("TO: a@example.org\r\rДаH\r"_cp866))}));
    ASSERT_EQ(g.Out().ExitCode, 0);
    std::vector<std::string> mails = g.Mails();
    ASSERT_EQ(mails.size(), 1u);
    std::string mail = e2e::ReadFile(mails[0]);
    if (charset_line.empty()) {
      EXPECT_EQ(mail.find("MIME-Version"), std::string::npos) << mail;
      EXPECT_NE(mail.find("Subject: " + std::string("Тема"_cp866) + "\n"), std::string::npos);
      EXPECT_NE(mail.find("\n\n" + std::string("ДаН\n"_cp866)), std::string::npos) << mail;
    } else {
      EXPECT_NE(mail.find("MIME-Version: 1.0\nContent-Type: text/plain; charset=KOI8-R\n"
                          "Content-Transfer-Encoding: 8bit\n\n\xE4\xC1\xEE\n"),
                std::string::npos)
          << mail;
      EXPECT_EQ(mail.find("MIME-Version"), mail.rfind("MIME-Version")) << mail;
      EXPECT_NE(mail.find("Subject: =?KOI8-R?b?"), std::string::npos) << mail;
    }
  }
}

// A line longer than mail allows (dma refuses it, other servers pass it on)
// makes the text quoted-printable, which decodes to the line as written.
TEST(ZeltaOutWithCharset, ALongLineGoesQuotedPrintable) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g("CHARSET UTF-8\n");
  std::string line;
  for (int i = 0; i < 300; ++i) line += std::string("Длинная "_cp866);
  e2e::WriteFile(
      g.dir / "out/00000001.pkt",
      PacketBytes(kIvan, kGate,
                  {Message("Ivan", "a", "Long", "TO: a@example.org\r\r" + line + "\r")}));
  ASSERT_EQ(g.Out().ExitCode, 0);
  std::vector<std::string> mails = g.Mails();
  ASSERT_EQ(mails.size(), 1u);
  const std::string mail = e2e::ReadFile(mails[0]);
  EXPECT_NE(mail.find("\nContent-Transfer-Encoding: quoted-printable\n\n"), std::string::npos)
      << mail;
  std::size_t start = 0;
  for (std::size_t end; (end = mail.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 998u);
  e2e::RunResult checked = e2e::Run(
      {"/usr/bin/python3", "-c",
       "import email, email.policy, sys\n"
       "m = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)\n"
       "print(len(m.defects), m.get_content() == ('" +
           std::string(300, 'x') + "'.replace('x', 'Длинная ') + '\\n'))",
       mails[0]},
      g.dir.Path());
  EXPECT_EQ(checked.Output, "0 True\n");
}

}  // namespace
