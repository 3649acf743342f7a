// The gateway's command line, banner and configuration messages, as the
// user sees them on a UTF-8 (here: C locale) console.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/e2e/e2e_support.h"

namespace {

const std::string kBanner = "ZELTA  Версия 2.9\n\n";

const std::string kAreas =
    "AREA FROMSERVER SERVER.MAIL\n"
    "AREA NEWSSERVER SERVER.NEWS\n"
    "AREA BADMAIL BAD.NEWS\n";

const std::string kValues =
    "ORGANIZATION Example Point\n"
    "TIMEZONE +0300\n"
    "SERVER news@news.example.org\n"
    "NEWSSUBJECT Lists\n"
    "RMAIL /bin/true\n";

// One user whose folders are the run's working folder, which holds no packet.
const std::string kValidConfig =
    "GATE fido.example.org 2:5020/1234.0 Zelta_Gate\n"
    "USER ivan 2:5020/1234.1 Ivan . .\n" +
    kValues + kAreas;

e2e::RunResult RunZelta(const e2e::TempFolder& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {ZELTA_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  return e2e::Run(argv, dir.Path(), {{"ZELTA", dir.Path()}, {"TEMP", dir.Path()}});
}

TEST(ZeltaDriver, WrongArgumentCountIsReportedBeforeAnyConfiguration) {
  e2e::TempFolder dir;  // holds no configuration at all
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"IN", "OUT"}}) {
    e2e::RunResult r = RunZelta(dir, args);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, kBanner + "Ты забыл параметр: IN или OUT или OutIn\n");
  }
}

TEST(ZeltaDriver, HelpAndVersionAnswerWithoutReadingAnything) {
  e2e::TempFolder dir;  // no configuration: none may be needed
  const struct {
    const char* program;
    const char* option;
    const char* first_line;
  } cases[] = {
      {ZELTA_BIN, "--help", "Запуск: zelta OUT | IN | OutIn\n"},
      {ZELTA_BIN, "-h", "Запуск: zelta OUT | IN | OutIn\n"},
      {ZELTA_BIN, "--version", "zelta 2.9\n"},
      {VORNIK_BIN, "--help", "Запуск: vornik\n"},
      {VORNIK_BIN, "-h", "Запуск: vornik\n"},
      {VORNIK_BIN, "--version", "vornik 2.9\n"},
  };
  for (const auto& c : cases) {
    e2e::RunResult r = e2e::Run({c.program, c.option}, dir.Path(),
                                {{"ZELTA", dir.Path()}, {"VORNIK", dir.Path()}});
    EXPECT_EQ(r.ExitCode, 0) << c.option;
    EXPECT_EQ(r.Output.substr(0, r.Output.find('\n') + 1), c.first_line) << c.option;
    EXPECT_EQ(e2e::ListFolder(dir.Path()), std::vector<std::string>{}) << c.option;
  }
}

TEST(ZeltaDriver, UnknownOptionsAreStrangeBeforeTheConfigurationAndRunNothing) {
  e2e::TempFolder dir;  // --info contains IN, yet must import nothing
  for (const std::string typed : {"--info", "-OUT", "--version=1"}) {
    e2e::RunResult r = RunZelta(dir, {typed});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, kBanner + "Странный параметр \"" + typed + "\"\n");
  }
}

TEST(ZeltaDriver, StrangeParameterIsReportedAfterTheConfigurationLoads) {
  e2e::TempFolder dir;
  e2e::WriteFile(dir / "ZELTA.CFG", kValidConfig);
  for (const std::string typed : {"Hello", "Привет"}) {  // shown as typed, also in Russian
    e2e::RunResult r = RunZelta(dir, {typed});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output, kBanner + "Странный параметр \"" + typed + "\"\n");
  }
}

TEST(ZeltaDriver, StrangeParameterWithoutConfigurationReportsTheConfiguration) {
  e2e::TempFolder dir;
  e2e::RunResult r = RunZelta(dir, {"Hello"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Output, kBanner + "Что-то случилось с .CFG: ZELTA.CFG не найден, искал в " +
                          dir.Path() + "/\n");
}

TEST(ZeltaDriver, DirectionsRunInFixedOrderWhateverTheParameterSays) {
  e2e::TempFolder dir;
  e2e::WriteFile(dir / "zelta.cfg", kValidConfig);  // found in any letter case
  struct Case {
    std::string Parameter;
    std::string Output;
  };
  const std::string out = "Из Fido в INTERNET\n  ivan: Ничего\n\n";
  const std::string in = "Из INTERNET в Fido\n  ivan: Ничего\n\n";
  for (const Case& c :
       {Case{"out", out}, Case{"INPUT", in}, Case{"InOut", out + in}, Case{"OutIn", out + in}}) {
    e2e::RunResult r = RunZelta(dir, {c.Parameter});
    EXPECT_EQ(r.ExitCode, 0) << c.Parameter;
    EXPECT_EQ(r.Output, kBanner + c.Output) << c.Parameter;
  }
}

// Each configuration is run with OUT; the last line printed is the message.
struct ConfigCase {
  const char* Name;
  std::string Text;
  std::string Message;
  friend void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.Name; }
};

class ZeltaConfigMessages : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ZeltaConfigMessages, ArePrintedWithTheirLineNumbers) {
  e2e::TempFolder dir;
  e2e::WriteFile(dir / "ZELTA.CFG", GetParam().Text);
  e2e::RunResult r = RunZelta(dir, {"OUT"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Output, kBanner + GetParam().Message + "\n");
}

const std::string kMegabyteLine = "; " + std::string(1 << 20, 'x') + "\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ZeltaConfigMessages,
    ::testing::Values(
        ConfigCase{"MissingWordOfUser",
                   "; users\n\nUSER ivan 2:5020/1234.1 Ivan_Petrov /in\n" + kValues + kAreas,
                   "Неожиданный конец строки 3"},
        ConfigCase{"ExtraWordOfArea", kValues + "AREA a.b A.B extra\n" + kAreas,
                   "Лишние символы на строке 6"},
        ConfigCase{"ExtraWordOfGate", "GATE d 2:1/2.3 Name more\n", "Лишние символы на строке 1"},
        ConfigCase{"AddressWithoutPoint", "GATE d 2:463/12 Name\n" + kValues + kAreas,
                   "Странное число на строке 1"},
        ConfigCase{"NoAreas", kValues, "Не указана AREA FROMSERVER, NEWSSERVER, BADMAIL"},
        ConfigCase{"NoNewsServer", kValues + "area fromserver server.mail\n",
                   "Не указана AREA NEWSSERVER, BADMAIL"},
        ConfigCase{"NoBadMail", kValues + "AREA FROMSERVER S.M\nAREA NEWSSERVER S.N\n",
                   "Не указана AREA BADMAIL"},
        ConfigCase{"RepeatedValueKeyword", "ORGANIZATION again\n" + kValues + kAreas,
                   "Повтор ORGANIZATION на строке 2"},
        ConfigCase{"OnlyComments", "; nothing\n\n   ; here\n",
                   "Не указана AREA FROMSERVER, NEWSSERVER, BADMAIL"},
        ConfigCase{"CrLfAndLoneLfLines", "; one\r\n; two\n; three\r\nAREA x\r\n",
                   "Неожиданный конец строки 4"},
        ConfigCase{"LineOfAMegabyteCountsAsOne", kMegabyteLine + "AREA a b c\n",
                   "Лишние символы на строке 2"},
        ConfigCase{"BinaryAndNulBytes",
                   std::string("\x01\x02\0\0\xff\xfe GATE\n\0AREA\n", 18) + kValues,
                   "Неизвестное слово ????\u00a0■ на строке 1, пропускаю\n"
                   "Неизвестное слово ?AREA на строке 2, пропускаю\n"
                   "Не указана AREA FROMSERVER, NEWSSERVER, BADMAIL"},
        ConfigCase{"CtrlZEndsTheFile", kValues + kAreas.substr(0, 28) + "\x1a" + kAreas.substr(28),
                   "Не указана AREA NEWSSERVER, BADMAIL"}),
    [](const auto& test_info) { return std::string(test_info.param.Name); });

TEST(ZeltaDriver, ConfigurationThatIsAFolderCannotBeRead) {
  e2e::TempFolder dir;
  e2e::MakeFolder(dir / "ZELTA.CFG");
  e2e::RunResult r = RunZelta(dir, {"OUT"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Output,
            kBanner + "Что-то случилось с .CFG " + (dir / "ZELTA.CFG") + " (Permission denied)\n");
}

TEST(ZeltaDriver, ThousandsOfUserAndAreaLinesLoad) {
  e2e::TempFolder dir;
  std::string config = "GATE d 2:1/1.0 G\n" + kValues + kAreas;
  for (int i = 0; i < 5000; ++i) {
    config +=
        "USER u" + std::to_string(i) + " 2:1/1." + std::to_string(i + 1) + " U /nowhere /none\n";
    config += "AREA group." + std::to_string(i) + " TAG." + std::to_string(i) + "\n";
  }
  e2e::WriteFile(dir / "ZELTA.CFG", config);
  e2e::RunResult r = RunZelta(dir, {"Hello"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Output, kBanner + "Странный параметр \"Hello\"\n");
}

}  // namespace
