// The mistakes a sysop makes in setting up the gateway, each with the line
// a run prints and the one zelta --check prints, and their exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/packet_bytes.h"

namespace {

const std::string kBanner = "ZELTA  Версия 2.9\n\n";
const std::string kAllWell = "Настройка в порядке\n";
const common::FidoAddress kGate = {2, 5020, 1234, 0};
const common::FidoAddress kIvan = {2, 5020, 1234, 1};

// A gateway of one user, every folder in place, as the sysop set it up.
struct Gateway {
  e2e::TempFolder dir;
  std::string rmail;
  // The lines of ZELTA.CFG, edited by a case before Write.
  std::vector<std::string> lines;
  std::map<std::string, std::string> env;

  Gateway() {
    for (const char* folder : {"run", "tmp", "spool", "in", "out", "uucp/mail/boxes"})
      std::filesystem::create_directories(dir / folder);
    rmail = e2e::LinkStandInRmail(dir.Path());
    lines = {"GATE gate.example.org 2:5020/1234.0 Zelta_Gate",
             "ORGANIZATION Example Point",
             "TIMEZONE +0300",
             "SERVER news@srv.example.org",
             "NEWSSUBJECT Lists",
             "RMAIL " + rmail,
             "USER ivan 2:5020/1234.1 Ivan_Petrov " + (dir / "in") + " " + (dir / "out"),
             "AREA FROMSERVER SRV.MAIL",
             "AREA NEWSSERVER SRV.NEWS",
             "AREA BADMAIL BAD"};
    env = e2e::GateEnvironment(dir.Path());
  }
  std::string Mailbox() const { return dir / "uucp/mail/boxes/ivan"; }
  void Replace(const std::string& start, const std::string& line) {
    for (std::string& l : lines)
      if (l.starts_with(start)) l = line;
  }
  void Remove(const std::string& start) { Replace(start, "; removed"); }
  void Write() const {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // Last, so that the cases' line numbers stay.
    text += "LOG " + (dir / "zelta.log") + "\n";
    e2e::WriteFile(dir / "ZELTA.CFG", text);
  }
  void OneMessage() const {
    test_support::TestMessage m;
    m.Text = "TO: ann@example.org\rHello\r";
    e2e::WriteFile(dir / "out/1.pkt", test_support::PacketBytes(kIvan, kGate, {m}));
  }
  // zelta as the sysop's user would run it: without root's pass over
  // permissions, so that a denied access is denied here too.
  e2e::RunResult Zelta(const std::string& parameter) const {
    std::vector<std::string> argv = {ZELTA_BIN, parameter};
    if (geteuid() == 0)
      argv.insert(argv.begin(),
                  {"/usr/bin/setpriv", "--bounding-set", "-dac_override,-dac_read_search"});
    return e2e::Run(argv, dir / "run", env);
  }
};

// The names of the programs' own making hold the time: "XXXXXXXX" for it.
std::string WithoutStamps(const std::string& output) {
  static const std::regex kStamp("/[0-9a-f]{8}\\.(ppp|uu)\\?");
  return std::regex_replace(output, kStamp, "/XXXXXXXX.$1?");
}

struct Mistake {
  const char* Name;
  std::function<void(Gateway&)> Make;
  std::string Parameter;  // of the run
  std::string RunLine;    // a whole line of the run's output; DIR for the folder
  int RunStatus;
  std::string CheckOutput;  // after the banner, all of it; DIR for the folder
  int CheckStatus;
  friend void PrintTo(const Mistake& m, std::ostream* os) { *os << m.Name; }
};

std::string InDir(std::string text, const std::string& dir) {
  for (std::size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at))
    text.replace(at, 3, dir);
  return text;
}

class SetupMistakes : public ::testing::TestWithParam<Mistake> {
 protected:
  void SetUp() override {
    if (geteuid() == 0 && !e2e::Exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv";
  }
};

TEST_P(SetupMistakes, NameTheirLineAndStatus) {
  const Mistake& m = GetParam();
  Gateway s;
  m.Make(s);
  const std::string dir = s.dir.Path();

  e2e::RunResult check = s.Zelta("--check");
  EXPECT_EQ(check.ExitCode, m.CheckStatus) << check.Output;
  EXPECT_EQ(check.Output, kBanner + InDir(m.CheckOutput, dir));
  // The check changed nothing.
  EXPECT_FALSE(e2e::Exists(s.dir / "zelta.seq"));

  e2e::RunResult run = s.Zelta(m.Parameter);
  EXPECT_EQ(run.ExitCode, m.RunStatus) << run.Output;
  EXPECT_NE(("\n" + WithoutStamps(run.Output)).find("\n" + InDir(m.RunLine, dir) + "\n"),
            std::string::npos)
      << run.Output;
  // Once the log is open, a line that needs the operator is there at err.
  const std::string log = s.dir / "zelta.log";
  if (m.RunStatus == 1 && e2e::Exists(log)) {
    // The console's "  login: " and points are not the failure's.
    const std::string line =
        std::regex_replace(InDir(m.RunLine, dir), std::regex("^  ivan: \\.*"), "");
    const std::string logged = "\n" + WithoutStamps(e2e::ReadFile(log));
    const std::size_t at = logged.find(line + "\n");
    ASSERT_NE(at, std::string::npos) << logged;
    const std::size_t start = logged.rfind('\n', at) + 1;
    EXPECT_NE(logged.substr(start, at - start).find(" err "), std::string::npos) << logged;
  }
}

const std::string kInFolder = "ivan: папка входящих пакетов DIR/in";
const std::string kOutFolder = "ivan: папка исходящих пакетов DIR/out";
const std::string kMailbox = "ivan: почтовый ящик DIR/uucp/mail/boxes/ivan";

INSTANTIATE_TEST_SUITE_P(
    Table, SetupMistakes,
    ::testing::Values(
        Mistake{"MisspeltKeyword",
                [](Gateway& s) {
                  s.lines.push_back("USR olga 2:5020/1234.2 Olga /in /out");
                  s.Write();
                },
                "OutIn", "Неизвестное слово USR на строке 11, пропускаю", 0,
                "Неизвестное слово USR на строке 11, пропускаю\n" + kAllWell, 0},
        Mistake{"TimeZoneNonsense",
                [](Gateway& s) {
                  s.Replace("TIMEZONE", "TIMEZONE Moscow");
                  s.Write();
                },
                "OUT", "Странный часовой пояс на строке 3", 1,
                "Странный часовой пояс на строке 3\n", 1},
        Mistake{"MissingKeywords",
                [](Gateway& s) {
                  s.Remove("NEWSSUBJECT");
                  s.Remove("SERVER");
                  s.Write();
                },
                "OUT", "Недописан .CFG: нет SERVER, NEWSSUBJECT", 1,
                "Недописан .CFG: нет SERVER, NEWSSUBJECT\n", 1},
        Mistake{"BadAddress",
                [](Gateway& s) {
                  s.Replace("USER",
                            "USER ivan 2:5020/1234 Ivan " + (s.dir / "in") + " " + (s.dir / "out"));
                  s.Write();
                },
                "IN", "Странное число на строке 7", 1, "Странное число на строке 7\n", 1},
        Mistake{"MissingArea",
                [](Gateway& s) {
                  s.Remove("AREA BADMAIL");
                  s.Write();
                },
                "IN", "Не указана AREA BADMAIL", 1, "Не указана AREA BADMAIL\n", 1},
        Mistake{"NoConfigurationWhereZeltaPoints",
                [](Gateway& s) { s.env["ZELTA"] = s.dir / "etc"; }, "OUT",
                "Что-то случилось с .CFG: ZELTA.CFG не найден, искал в DIR/etc/", 1,
                "Что-то случилось с .CFG: ZELTA.CFG не найден, искал в DIR/etc/\n", 1},
        Mistake{"NoUser",
                [](Gateway& s) {
                  s.Remove("USER");
                  s.Write();
                },
                "OutIn", "В .CFG нет ни одной строки USER", 1, "В .CFG нет ни одной строки USER\n",
                1},
        Mistake{"UnwritableSerialFile",
                [](Gateway& s) {
                  s.lines.push_back("SERIALFILE " + (s.dir / "state/zelta.seq"));
                  s.Write();
                  e2e::MakeFolder(s.dir / "state");
                  chmod((s.dir / "state").c_str(), 0555);
                },
                "OUT", "Как записать DIR/state/zelta.seq? (Permission denied)", 1,
                "папка файла номеров DIR/state (Permission denied)\n", 1},
        Mistake{"SerialFileOfAnotherKind",
                [](Gateway& s) {
                  s.lines.push_back("SERIALFILE " + (s.dir / "ZELTA.CFG"));
                  s.Write();
                },
                "OUT", "Не файл номеров: DIR/ZELTA.CFG", 1, kAllWell, 0},
        Mistake{"MissingOutFolder",
                [](Gateway& s) {
                  s.Write();
                  std::filesystem::remove(s.dir / "out");
                },
                "OUT", "  ivan: Как прочитать DIR/out? (No such file or directory)", 1,
                kOutFolder + " (No such file or directory)\n", 1},
        Mistake{"UnreadableOutFolder",
                [](Gateway& s) {
                  s.Write();
                  chmod((s.dir / "out").c_str(), 0333);
                },
                "OUT", "  ivan: Как прочитать DIR/out? (Permission denied)", 1,
                kOutFolder + " (Permission denied)\n", 1},
        Mistake{"MissingInFolder",
                [](Gateway& s) {
                  s.Write();
                  std::filesystem::remove(s.dir / "in");
                  e2e::WriteFile(s.Mailbox(), "From a\nFrom: a@x.org\nSubject: 1\n\nx\n");
                },
                "IN", "  ivan: Как создать DIR/IN/XXXXXXXX.ppp? (No such file or directory)", 1,
                kInFolder + " (No such file or directory)\n", 1},
        Mistake{"UnwritableInFolder",
                [](Gateway& s) {
                  s.Write();
                  chmod((s.dir / "in").c_str(), 0555);
                  e2e::WriteFile(s.Mailbox(), "From a\nFrom: a@x.org\nSubject: 1\n\nx\n");
                },
                "IN", "  ivan: Как создать DIR/in/XXXXXXXX.ppp? (Permission denied)", 1,
                kInFolder + " (Permission denied)\n", 1},
        Mistake{"MailProgramNotExecutable",
                [](Gateway& s) {
                  e2e::WriteFile(s.dir / "uucp/rmail-sh", "#!/bin/sh\nexit 0\n");
                  s.Replace("RMAIL", "RMAIL " + (s.dir / "uucp/rmail-sh"));
                  s.Write();
                  s.OneMessage();
                },
                "OUT", "  ivan: .Как запустить DIR/uucp/rmail-sh (Ошибка #5)?", 1,
                "почтовая программа DIR/uucp/rmail-sh (Permission denied)\n", 1},
        Mistake{"MailProgramNotOnPath",
                [](Gateway& s) {
                  s.Replace("RMAIL", "RMAIL no-such-rmail -x");
                  s.Write();
                  s.OneMessage();
                },
                "OUT", "  ivan: .Как запустить no-such-rmail -x (Ошибка #2)?", 1,
                // The mailboxes are then looked for beside it, in the working folder.
                "ivan: папка почтового ящика DIR/run/MAIL/boxes (No such file or directory)\n"
                "почтовая программа no-such-rmail (не найдена в PATH)\n",
                1},
        Mistake{"UnwritableTemp",
                [](Gateway& s) {
                  s.Write();
                  chmod((s.dir / "tmp").c_str(), 0555);
                  s.OneMessage();
                },
                "OUT", "  ivan: Как создать DIR/tmp/XXXXXXXX.uu? (Permission denied)", 1,
                "папка рабочих файлов DIR/tmp (Permission denied)\n", 1},
        // Without TEMP the working folder is used, and named whole.
        Mistake{"NoTempAndAnUnwritableWorkingFolder",
                [](Gateway& s) {
                  s.Write();
                  s.env["TEMP"] = "";
                  chmod((s.dir / "run").c_str(), 0555);
                  s.OneMessage();
                },
                "OUT", "  ivan: Как создать DIR/run/XXXXXXXX.uu? (Permission denied)", 1,
                "папка рабочих файлов DIR/run (Permission denied)\n", 1},
        Mistake{"MailboxNotWritable",
                [](Gateway& s) {
                  s.Write();
                  e2e::WriteFile(s.Mailbox(), "From a\nFrom: a@x.org\nSubject: 1\n\nx\n");
                  chmod(s.Mailbox().c_str(), 0444);
                },
                "IN", "  ivan: Как открыть DIR/uucp/mail/boxes/ivan? (Permission denied)", 1,
                kMailbox + " (Permission denied)\n", 1},
        Mistake{"MailboxNotReadable",
                [](Gateway& s) {
                  s.Write();
                  e2e::WriteFile(s.Mailbox(), "From a\nFrom: a@x.org\nSubject: 1\n\nx\n");
                  chmod(s.Mailbox().c_str(), 0222);
                },
                "IN", "  ivan: Как открыть DIR/uucp/mail/boxes/ivan? (Permission denied)", 1,
                kMailbox + " (Permission denied)\n", 1},
        Mistake{"MailboxFolderNotWritableForTheDotLock",
                [](Gateway& s) {
                  s.Write();
                  e2e::WriteFile(s.Mailbox(), "From a\nFrom: a@x.org\nSubject: 1\n\nx\n");
                  chmod((s.dir / "uucp/mail/boxes").c_str(), 0555);
                },
                "IN", "  ivan: .Как записать DIR/uucp/mail/boxes/ivan.bak? (Permission denied)", 1,
                "ivan: папка почтового ящика DIR/uucp/mail/boxes (Permission denied)\n", 1},
        Mistake{"FifoInTheMailboxsPlace",
                [](Gateway& s) {
                  s.Write();
                  mkfifo(s.Mailbox().c_str(), 0600);
                },
                "IN", "  ivan: Не ящик: DIR/uucp/mail/boxes/ivan (канал FIFO)", 1,
                kMailbox + " (канал FIFO)\n", 1}),
    [](const auto& test_case) { return std::string(test_case.param.Name); });

TEST(SetupCheck, AllWellChangesNothing) {
  Gateway s;
  s.Write();
  e2e::WriteFile(s.Mailbox(), "From a\nFrom: a@x.org\nSubject: 1\n\nx\n");
  s.OneMessage();
  e2e::RunResult r = s.Zelta("--check");
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(r.Output, kBanner + kAllWell);
  EXPECT_EQ(e2e::ListFolder(s.dir / "out"), std::vector<std::string>{"1.pkt"});
  EXPECT_TRUE(e2e::ListFolder(s.dir / "in").empty());
  EXPECT_TRUE(e2e::ListFolder(s.dir / "spool").empty());
  EXPECT_FALSE(e2e::Exists(s.dir / "zelta.seq"));
  EXPECT_FALSE(e2e::Exists(s.Mailbox() + ".lock"));
}

// Without ZELTA every place tried is named, in the order tried.
TEST(SetupCheck, NoConfigurationAnywhereListsThePlacesSearched) {
  const std::string system_config = std::string(ZELTA_SYSCONFDIR) + "/zelta";
  for (const char* name : {"/zelta.cfg", "/ZELTA.CFG"})
    if (e2e::Exists(system_config + name)) GTEST_SKIP() << "a configuration is installed";
  Gateway s;
  s.env.erase("ZELTA");
  s.env["HOME"] = s.dir / "home";
  s.env["XDG_CONFIG_HOME"] = "";
  e2e::RunResult r = s.Zelta("--check");
  EXPECT_EQ(r.ExitCode, 1);
  const std::string own = std::filesystem::path(ZELTA_BIN).parent_path().string();
  const std::string start = kBanner + "Что-то случилось с .CFG: ZELTA.CFG не найден, искал в " +
                            own + "/, " + (s.dir / "home/.config/zelta/") + ", " + system_config +
                            "/\n";
  EXPECT_EQ(r.Output, start);
}

// TIMEZONE by a name the import knows: kept as its offset, which export
// writes into Date: as it would write +0300.
TEST(SetupCheck, TimeZoneByNameIsItsOffset) {
  Gateway s;
  s.Replace("TIMEZONE", "TIMEZONE msk");
  s.Write();
  s.OneMessage();
  e2e::RunResult check = s.Zelta("--check");
  EXPECT_EQ(check.ExitCode, 0) << check.Output;
  EXPECT_EQ(check.Output, kBanner + kAllWell);
  e2e::RunResult r = e2e::RunOnFakeClock(s.dir.Path(), "OUT");
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::string> mails;
  for (const std::string& name : e2e::ListFolder(s.dir / "spool"))
    if (name.ends_with(".mail")) mails.push_back(e2e::ReadFile(s.dir / ("spool/" + name)));
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_NE(mails[0].find("\nDate: Thu, 05 Jan 1995 12:00:00 +0300\n"), std::string::npos)
      << mails[0];
}

TEST(VornikCheck, TheNewsFolder) {
  const struct {
    const char* name;
    std::function<void(const e2e::TempFolder&)> make;
    std::string output;  // DIR for the folder
    int status;
  } cases[] = {
      {"well", [](const e2e::TempFolder& d) { e2e::MakeFolder(d / "news"); },
       "Настройка в порядке\n", 0},
      {"missing", [](const e2e::TempFolder&) {},
       "папка NEWS DIR/news (No such file or directory)\n", 1},
      {"a file", [](const e2e::TempFolder& d) { e2e::WriteFile(d / "news", "x"); },
       "папка NEWS DIR/news (не папка)\n", 1},
      {"read only",
       [](const e2e::TempFolder& d) {
         e2e::MakeFolder(d / "news");
         chmod((d / "news").c_str(), 0555);
       },
       "папка NEWS DIR/news (Permission denied)\n", 1},
  };
  for (const auto& c : cases) {
    e2e::TempFolder dir;
    e2e::WriteFile(dir / "VORNIK.CFG", "NEWS " + (dir / "news") + "\r\nFRIND a b\r\n");
    c.make(dir);
    std::vector<std::string> argv = {VORNIK_BIN, "--check"};
    if (geteuid() == 0)
      argv.insert(argv.begin(),
                  {"/usr/bin/setpriv", "--bounding-set", "-dac_override,-dac_read_search"});
    e2e::RunResult r = e2e::Run(argv, dir.Path(), {{"VORNIK", dir.Path()}});
    EXPECT_EQ(r.ExitCode, c.status) << c.name;
    EXPECT_EQ(r.Output,
              "Неизвестное слово FRIND на строке 2, пропускаю\n" + InDir(c.output, dir.Path()))
        << c.name;
  }
}

TEST(Options, VersionAndCheckInTheHelp) {
  e2e::TempFolder dir;
  for (const char* program : {ZELTA_BIN, VORNIK_BIN}) {
    for (const char* option : {"-v", "-V"}) {
      e2e::RunResult r = e2e::Run({program, option}, dir.Path());
      EXPECT_EQ(r.ExitCode, 0) << program << option;
      EXPECT_EQ(r.Output, e2e::Run({program, "--version"}, dir.Path()).Output) << option;
    }
    e2e::RunResult help = e2e::Run({program, "--help"}, dir.Path());
    EXPECT_NE(help.Output.find("  --check      проверить настройку, ничего не меняя\n"),
              std::string::npos)
        << help.Output;
  }
}

}  // namespace
