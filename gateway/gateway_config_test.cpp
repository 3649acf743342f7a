#include "gateway/gateway_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_in_child.h"

namespace zelta {
namespace {

// Loads a configuration text from a scratch file.
GatewayConfig LoadText(const std::string& text) {
  auto path = std::filesystem::temp_directory_path() /
              ("zelta-config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".cfg");
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  GatewayConfig config;
  config.LoadFrom(common::ShortString(path.string()));
  std::filesystem::remove(path);
  return config;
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

TEST(GatewayConfig, RepeatedValueReplacesTheFirstAndStillCounts) {
  // TIMEZONE is missing but ORGANIZATION is written twice: five values in all.
  std::string text = kRequired;
  text.replace(text.find("TIMEZONE +0300\n"), 15, "ORGANIZATION Second\n");
  GatewayConfig c = LoadText(text);
  EXPECT_EQ(c.Organization, "Second");
  EXPECT_TRUE(c.TimeZone.empty());
  EXPECT_EQ(c.GateAddress, common::FidoAddress{});
  EXPECT_TRUE(c.Users.empty());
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
  for (const Case& c : cases) {
    test_support::ChildResult outcome =
        test_support::CatchFatal([&] { LoadText(kRequired + c.line + "\n"); });
    EXPECT_EQ(outcome.ExitCode, 1) << c.line;
    EXPECT_EQ(outcome.Output, c.message) << c.line;
  }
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
  for (const Case& c : cases) {
    test_support::ChildResult outcome =
        test_support::CatchFatal([&] { LoadText(kRequired + c.line + "\n"); });
    EXPECT_EQ(outcome.ExitCode, 1) << c.line;
    EXPECT_EQ(outcome.Output, c.message) << c.line;
  }
}

TEST(GatewayConfig, LogNamesSyslogOrAFileAsWritten) {
  EXPECT_EQ(LoadText(kRequired).Log, "");
  EXPECT_EQ(LoadText("LOG syslog ; the mail facility\n" + kRequired).Log, "syslog");
  EXPECT_EQ(LoadText("log /var/log/Zelta.log\n" + kRequired).Log, "/var/log/Zelta.log");
  for (const char* line : {"LOG", "LOG /var/log/a b"}) {
    test_support::ChildResult outcome =
        test_support::CatchFatal([&] { LoadText(kRequired + line + "\n"); });
    EXPECT_EQ(outcome.ExitCode, 1) << line;
    EXPECT_NE(outcome.Output.find(" 9\n"), std::string::npos) << outcome.Output;
  }
}

}  // namespace
}  // namespace zelta
