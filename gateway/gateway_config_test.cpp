#include "gateway/gateway_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/console_text.h"

namespace zelta {
namespace {

// Loads a configuration text from a scratch file; *failure the outcome.
GatewayConfig LoadText(const std::string& text, common::Failure* failure) {
  auto path = std::filesystem::temp_directory_path() /
              ("zelta-config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".cfg");
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  GatewayConfig config;
  if (!config.LoadFrom(common::ShortString(path.string()), failure) && failure->Message.empty())
    failure->Message = "(a failure without a message)";
  std::filesystem::remove(path);
  return config;
}

// A text that loads; any failure fails the test.
GatewayConfig LoadText(const std::string& text) {
  common::Failure failure;
  GatewayConfig config = LoadText(text, &failure);
  EXPECT_EQ(failure.Message, "") << text;
  return config;
}

// The console line of the text's failure, empty when it loads.
std::string FailureOf(const std::string& text) {
  common::Failure failure;
  LoadText(text, &failure);
  return test_support::ConsoleText(failure.Message);
}

const std::string kRequired =
    "ORGANIZATION  Example Point ; comment\n"
    "TIMEZONE +0300\n"
    "SERVER news@news.example.org\n"
    "NEWSSUBJECT Article list\n"
    "RMAIL   c:\\uucp\\rmail.exe   ; the mail program\n"
    "AREA fromserver server.mail\n"
    "AREA NEWSSERVER SERVER.NEWS\n"
    "AREA BADMAIL BAD.NEWS\n";

TEST(GatewayConfig, FillsEveryFieldAsWritten) {
  GatewayConfig c = LoadText(
      "gate Fido.Example.org 2:5020/1234.0 Zelta_Main_Gate\n"
      "USER Ivan 2:5020/1234.1 Ivan_Petrov c:\\fido\\in /home/fido/out/\n" +
      kRequired);
  EXPECT_EQ(c.Domain, "Fido.Example.org");
  EXPECT_EQ(c.GateAddress, (common::FidoAddress{2, 5020, 1234, 0}));
  EXPECT_EQ(c.GateName, "Zelta Main Gate");
  EXPECT_EQ(c.Organization, "Example Point");
  EXPECT_EQ(c.TimeZone, "+0300");
  EXPECT_EQ(c.NewsSubject, "Article list");
  EXPECT_EQ(c.RmailPath, "c:\\uucp\\rmail.exe");
  ASSERT_EQ(c.Users.size(), 1u);
  EXPECT_EQ(c.Users[0].Login, "Ivan");
  EXPECT_EQ(c.Users[0].Address, (common::FidoAddress{2, 5020, 1234, 1}));
  EXPECT_EQ(c.Users[0].RealName, "Ivan Petrov");
  EXPECT_EQ(c.Users[0].InFolder, "C:\\FIDO\\IN\\");
  EXPECT_EQ(c.Users[0].OutFolder, "/HOME/FIDO/OUT/\\");
  EXPECT_EQ(c.FromServerTag, "SERVER.MAIL");
  EXPECT_EQ(c.NewsServerTag, "SERVER.NEWS");
  EXPECT_EQ(c.BadMailTag, "BAD.NEWS");
}

// kRequired without the lines that start with each of the keywords.
std::string Without(std::initializer_list<std::string_view> keywords) {
  std::string text = kRequired;
  for (std::string_view keyword : keywords) {
    std::size_t at = text.find(keyword);
    text.erase(at, text.find('\n', at) + 1 - at);
  }
  return text;
}

// Each text holds one mistake of a sysop; the line that names it.
TEST(GatewayConfig, MistakesNameTheirLineOrWhatIsMissing) {
  const std::string no_zone = Without({"TIMEZONE"});
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"ORGANIZATION again\n" + kRequired, "Повтор ORGANIZATION на строке 2\n"},
      {"ORGANIZATION again\n" + no_zone, "Повтор ORGANIZATION на строке 2\n"},
      {no_zone, "Недописан .CFG: нет TIMEZONE\n"},
      {Without({"TIMEZONE", "RMAIL"}), "Недописан .CFG: нет TIMEZONE, RMAIL\n"},
      {"GATE d 2:5020/12 G\n" + kRequired, "Странное число на строке 1\n"},
      {kRequired + "USER a 1:2/x.4 A in out\n", "Странное число на строке 9\n"},
      {Without({"AREA fromserver"}), "Не указана AREA FROMSERVER\n"},
      {Without({"AREA fromserver", "AREA NEWSSERVER", "AREA BADMAIL"}),
       "Не указана AREA FROMSERVER, NEWSSERVER, BADMAIL\n"},
      {"TIMEZONE nonsense\n" + no_zone, "Странный часовой пояс на строке 1\n"},
      {"TIMEZONE +03\n" + no_zone, "Странный часовой пояс на строке 1\n"},
      {"TIMEZONE +0360\n" + no_zone, "Странный часовой пояс на строке 1\n"},
      {"TIMEZONE +0300 MSK\n" + no_zone, "Странный часовой пояс на строке 1\n"},
      // Without the import's table of names (LoadFrom alone) a name is no offset.
      {"TIMEZONE MSK\n" + no_zone, "Странный часовой пояс на строке 1\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureOf(c.text) + "\n", c.message) << c.text;
}

TEST(GatewayConfig, UnknownKeywordIsALineAndTheRestLoads) {
  GatewayConfig c;
  const std::string printed = test_support::CaptureConsole(
      [&] { c = LoadText("USR ivan 2:5020/1234.1 Ivan in out\n" + kRequired + "Charst UTF-8\n"); });
  EXPECT_EQ(printed,
            "Неизвестное слово USR на строке 1, пропускаю\n"
            "Неизвестное слово Charst на строке 10, пропускаю\n");
  EXPECT_EQ(c.Users.size(), 0u);
  EXPECT_EQ(c.Organization, "Example Point");
}

std::optional<int> TestZones(std::string_view name) {
  if (name == "MSK") return 180;
  return std::nullopt;
}

TEST(GatewayConfig, TimeZoneIsKeptAsItsOffset) {
  auto with = [](const std::string& zone) {
    std::string text = kRequired;
    text.replace(text.find("+0300"), 5, zone);
    return text;
  };
  auto load = [](const std::string& text) {
    GatewayConfig config;
    const auto path = std::filesystem::temp_directory_path() /
                      ("zelta-zone-" + std::to_string(getpid()) + ".cfg");
    std::ofstream(path, std::ios::binary) << text;
    common::Failure failure;
    EXPECT_TRUE(config.LoadFrom(common::ShortString(path.string()), &failure, TestZones))
        << failure.Message;
    std::filesystem::remove(path);
    return config.TimeZone;
  };
  EXPECT_EQ(load(with("MSK")), "+0300");
  EXPECT_EQ(load(with("-0130")), "-0130");
  EXPECT_EQ(load(with("+0000")), "+0000");
}

TEST(GatewayConfig, LookupsTakeTheFirstEntryInFileOrder) {
  GatewayConfig c = LoadText(kRequired +
                             "AREA relcom.comp RU.COMP\n"
                             "AREA RELCOM.COMP OTHER.TAG\n"
                             "AREA relcom.second ru.comp\n");
  EXPECT_EQ(c.FindTagByName("Relcom.Comp"), "RU.COMP");
  EXPECT_EQ(c.FindNameByTag("RU.COMP"), "relcom.comp");
  EXPECT_EQ(c.FindNameByTag("ru.comp"), "") << "stored tags are upper case";
  EXPECT_EQ(c.FindTagByName("relcom.none"), "");
  EXPECT_EQ(c.FindNameByTag("OTHER.TAG"), "RELCOM.COMP");
}

TEST(GatewayConfig, MailboxesIsOptionalAndNotCounted) {
  struct Case {
    const char* Line;
    const char* Folder;
  };
  const Case cases[] = {
      {"", ""},
      {"mailboxes /var/mail\n", "/var/mail\\"},
      {"MAILBOXES C:\\UUPC\\MAIL\\ ; with its backslash\n", "C:\\UUPC\\MAIL\\"},
      {"MAILBOXES /var/mail\nMAILBOXES /srv/mail/\n", "/srv/mail/\\"},
  };
  for (const Case& c : cases) {
    GatewayConfig config = LoadText(c.Line + kRequired);
    EXPECT_EQ(config.MailboxesFolder, c.Folder) << c.Line;
  }
}

TEST(GatewayConfig, FilesFolderIsOptionalAndItsLimitHasADefault) {
  GatewayConfig defaults = LoadText(kRequired);
  EXPECT_TRUE(defaults.FilesFolder.empty());
  EXPECT_EQ(defaults.FilesLimitKb, 10240);
  GatewayConfig given = LoadText("files /var/spool/ftn/files\nFILESLIMIT 512\n" + kRequired);
  EXPECT_EQ(given.FilesFolder, "/var/spool/ftn/files\\");
  EXPECT_EQ(given.FilesLimitKb, 512);
}

TEST(GatewayConfig, SerialFileLiesBesideTheFileUnlessNamed) {
  GatewayConfig beside = LoadText(kRequired);
  const std::string folder = std::filesystem::temp_directory_path().string() + "/";
  EXPECT_EQ(beside.SerialFile, folder + "zelta.seq");
  GatewayConfig named = LoadText("SERIALFILE c:\\var\\zelta\\serials\n" + kRequired);
  EXPECT_EQ(named.SerialFile, "c:\\var\\zelta\\serials");
}

TEST(GatewayConfig, ReleaseEmptiesTheLists) {
  GatewayConfig c = LoadText("USER a 1:2/3.4 A in out\n" + kRequired);
  c.Release();
  EXPECT_TRUE(c.Users.empty());
  EXPECT_TRUE(c.Areas.empty());
}

TEST(GatewayConfig, CharsetIsOptionalAndTakesAnIconvName) {
  EXPECT_TRUE(LoadText(kRequired).Charset.empty());
  EXPECT_EQ(LoadText(kRequired + "charset utf-8 ; the mail side\n").Charset, "utf-8");
  EXPECT_EQ(LoadText("CHARSET KOI8-R\n" + kRequired + "CHARSET UTF-8\n").Charset, "UTF-8");
}

TEST(GatewayConfig, CharsetErrorsNameTheLine) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"CHARSET NO-SUCH-SET", "Неизвестная кодировка на строке 9\n"},
      {"CHARSET UTF-8//IGNORE", "Неизвестная кодировка на строке 9\n"},
      {"CHARSET", "Неожиданный конец строки 9\n"},
      {"CHARSET UTF-8 KOI8-R", "Лишние символы на строке 9\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FailureOf(kRequired + c.line + "\n") + "\n", c.message) << c.line;
}

TEST(GatewayConfig, TimeOutAndRetryHoursHaveDefaultsAndTakeWholeNumbers) {
  GatewayConfig defaults = LoadText(kRequired);
  EXPECT_EQ(defaults.RmailTimeout, 300);
  EXPECT_EQ(defaults.RetryHours, 120);
  GatewayConfig given = LoadText("rmailtimeout 20\nRETRYHOURS 1 ; at once\n" + kRequired);
  EXPECT_EQ(given.RmailTimeout, 20);
  EXPECT_EQ(given.RetryHours, 1);
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"RMAILTIMEOUT 0", "Странное число на строке 9\n"},
      {"RMAILTIMEOUT -5", "Странное число на строке 9\n"},
      {"RETRYHOURS five", "Странное число на строке 9\n"},
      {"RETRYHOURS 99999999999", "Странное число на строке 9\n"},
      {"RETRYHOURS", "Неожиданный конец строки 9\n"},
      {"RMAILTIMEOUT 5 6", "Лишние символы на строке 9\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FailureOf(kRequired + c.line + "\n") + "\n", c.message) << c.line;
}

TEST(GatewayConfig, LogNamesSyslogOrAFileAsWritten) {
  EXPECT_EQ(LoadText(kRequired).Log, "");
  EXPECT_EQ(LoadText("LOG syslog ; the mail facility\n" + kRequired).Log, "syslog");
  EXPECT_EQ(LoadText("log /var/log/Zelta.log\n" + kRequired).Log, "/var/log/Zelta.log");
  EXPECT_EQ(FailureOf(kRequired + "LOG\n"), "Неожиданный конец строки 9");
  EXPECT_EQ(FailureOf(kRequired + "LOG /var/log/a b\n"), "Лишние символы на строке 9");
}

TEST(GatewayConfig, SmtpNamesTheServerAndItsSubmission) {
  GatewayConfig none = LoadText(kRequired);
  EXPECT_TRUE(none.SmtpHost.empty());
  EXPECT_EQ(none.SmtpSecurity, SmtpTls::kNone);
  struct Case {
    const char* lines;
    const char* host;
    int port;
    SmtpTls tls;
  } cases[] = {
      {"smtp localhost ; the local server", "localhost", 25, SmtpTls::kNone},
      {"SMTP mail.example.net:587\nSMTPTLS starttls", "mail.example.net", 587, SmtpTls::kStartTls},
      {"SMTP 127.0.0.1:2525\nSMTPTLS TLS", "127.0.0.1", 2525, SmtpTls::kTls},
      {"SMTP [::1]", "::1", 25, SmtpTls::kNone},
      {"SMTP [2001:db8::5]:465", "2001:db8::5", 465, SmtpTls::kNone},
      {"SMTP a:1\nSMTP b:65535", "b", 65535, SmtpTls::kNone},
  };
  for (const Case& c : cases) {
    GatewayConfig config = LoadText(kRequired + c.lines + "\n");
    EXPECT_EQ(config.SmtpHost, c.host) << c.lines;
    EXPECT_EQ(config.SmtpPort, c.port) << c.lines;
    EXPECT_EQ(config.SmtpSecurity, c.tls) << c.lines;
  }
  GatewayConfig submission = LoadText(kRequired +
                                      "SMTP smtp.example.net:587\nSMTPTLS starttls\n"
                                      "SMTPUSER ivan.petrov\nSMTPPASSFILE /etc/zelta/smtp.pass\n"
                                      "SMTPCAFILE /etc/zelta/ca.pem\n");
  EXPECT_EQ(submission.SmtpUser, "ivan.petrov");
  EXPECT_EQ(submission.SmtpPassFile, "/etc/zelta/smtp.pass");
  EXPECT_EQ(submission.SmtpCaFile, "/etc/zelta/ca.pem");
}

// A server word that could change the URL it goes into is refused, and so
// is a password that would cross a plain connection.
TEST(GatewayConfig, SmtpMistakesAreRefused) {
  struct Case {
    const char* lines;
    const char* message;
  } cases[] = {
      {"SMTP", "Неожиданный конец строки 9\n"},
      {"SMTP host:0", "Странный адрес SMTP на строке 9\n"},
      {"SMTP host:65536", "Странный адрес SMTP на строке 9\n"},
      {"SMTP host:", "Странный адрес SMTP на строке 9\n"},
      {"SMTP host:25x", "Странный адрес SMTP на строке 9\n"},
      {"SMTP :25", "Странный адрес SMTP на строке 9\n"},
      {"SMTP user@host", "Странный адрес SMTP на строке 9\n"},
      {"SMTP host/path", "Странный адрес SMTP на строке 9\n"},
      {"SMTP host:25:26", "Странный адрес SMTP на строке 9\n"},
      {"SMTP ::1", "Странный адрес SMTP на строке 9\n"},
      {"SMTP [::1", "Странный адрес SMTP на строке 9\n"},
      {"SMTP [::1]25", "Странный адрес SMTP на строке 9\n"},
      {"SMTP [::1]:", "Странный адрес SMTP на строке 9\n"},
      {"SMTP []", "Странный адрес SMTP на строке 9\n"},
      {"SMTP host 25", "Лишние символы на строке 9\n"},
      {"SMTPTLS ssl", "Странный SMTPTLS на строке 9\n"},
      {"SMTPUSER ivan", "SMTPUSER и SMTPPASSFILE нужны вместе\n"},
      {"SMTPPASSFILE /p", "SMTPUSER и SMTPPASSFILE нужны вместе\n"},
      {"SMTPUSER ivan\nSMTPPASSFILE /p",
       "SMTPUSER без SMTPTLS: пароль пошёл бы открытым текстом\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FailureOf(kRequired + c.lines + "\n") + "\n", c.message) << c.lines;
}

}  // namespace
}  // namespace zelta
