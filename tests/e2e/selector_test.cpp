// The selector's runs that end before its screen: configuration errors and
// a folder without lists, as the user sees them on a UTF-8 console. And one
// whole run through a terminal, when tmux and faketime are there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/stored_message_bytes.h"

namespace {

using test_support::StoredMessage;

e2e::RunResult RunVornik(const e2e::TempFolder& dir) {
  return e2e::Run({VORNIK_BIN}, dir.Path(), {{"VORNIK", dir.Path()}});
}

TEST(Selector, ConfigurationErrors) {
  struct Case {
    const char* Config;  // nullptr: no file
    std::string Output;  // "DIR" stands for the folder
  };
  const Case cases[] = {
      {nullptr, "Что-то случилось с .CFG: VORNIK.CFG не найден, искал в DIR/\n"},
      {"FRIEND Vasya vasya\r\n", "Недописан .CFG: нет NEWS\n"},
      {"NEWS a\r\nNEWS a\r\n", "Повтор NEWS на строке 2\n"},
      {"news a\r\nFRIEND Vasya\r\n", "Неожиданный конец строки 2\n"},
      {"NEWS a\r\n; friends\r\nFRIEND Vasya vasya more\r\n", "Лишние символы на строке 3\n"},
  };
  for (const Case& c : cases) {
    e2e::TempFolder dir;
    if (c.Config != nullptr) e2e::WriteFile(dir / "VORNIK.CFG", c.Config);
    e2e::RunResult r = RunVornik(dir);
    std::string expected = c.Output;
    if (std::size_t at = expected.find("DIR"); at != std::string::npos)
      expected.replace(at, 3, dir.Path());
    EXPECT_EQ(r.ExitCode, 1) << c.Output;
    EXPECT_EQ(r.Output, expected);
  }
}

TEST(Selector, FolderWithoutListsIsLeftAlone) {
  e2e::TempFolder dir;
  e2e::MakeFolder(dir / "news");
  e2e::WriteFile(dir / "VORNIK.CFG", "GATE 2:5020/1\r\nNEWS " + dir.Path() + "/news\r\n");
  const std::string no_list = StoredMessage("", "GROUP a\r-         1 1K Au Subject\r", 0);
  const std::string no_group = StoredMessage("Ivan", "Hello\rGroup a\r-     1 1K Au Subject\r", 0);
  e2e::WriteFile(dir / "news/1.msg", no_list);
  e2e::WriteFile(dir / "news/2.MSG", no_group);
  e2e::MakeFolder(dir / "news/3.msg");
  e2e::RunResult r = RunVornik(dir);
  EXPECT_EQ(r.ExitCode, 1);
  // A keyword of the gateway's file is none of the selector's: said, and skipped.
  EXPECT_EQ(r.Output, "Неизвестное слово GATE на строке 1, пропускаю\n" + dir.Path() +
                          "/news/*.msg  Нет списков статей\n");
  EXPECT_EQ(e2e::ListFolder(dir / "news"), (std::vector<std::string>{"1.msg", "2.MSG", "3.msg"}));
  EXPECT_EQ(e2e::ReadFile(dir / "news/1.msg"), no_list);
  EXPECT_EQ(e2e::ReadFile(dir / "news/2.MSG"), no_group);
}

// Standard output into a pipe: the message completes the pattern line,
// and no screen sequence is written.
TEST(Selector, OutputThatIsNoTerminalEndsTheRunBeforeTheScreen) {
  e2e::TempFolder dir;
  e2e::MakeFolder(dir / "news");
  e2e::WriteFile(dir / "VORNIK.CFG", "NEWS " + dir.Path() + "/news\r\n");
  const std::string list = StoredMessage("Ivan", "GROUP a\r-         1 1K Au Subject\r", 0);
  e2e::WriteFile(dir / "news/1.msg", list);
  e2e::RunResult r = RunVornik(dir);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Output, dir.Path() + "/news/*.msg  Вывод не на терминал\n");
  EXPECT_EQ(e2e::ListFolder(dir / "news"), std::vector<std::string>{"1.msg"});
  EXPECT_EQ(e2e::ReadFile(dir / "news/1.msg"), list);
}

TEST(Selector, MissingFolderHasNoLists) {
  e2e::TempFolder dir;
  e2e::WriteFile(dir / "VORNIK.CFG", "NEWS " + dir.Path() + "/none/\r\n");
  e2e::RunResult r = RunVornik(dir);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Output, dir.Path() + "/none/*.msg  Нет списков статей\n");
}

bool HaveTmux() { return e2e::Run({"/bin/sh", "-c", "command -v tmux"}, "/").ExitCode == 0; }

// tmux on a server of this test's own, in a UTF-8 locale so that the pane
// keeps the Russian text.
e2e::RunResult Tmux(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"tmux", "-L", "vornik-e2e-" + std::to_string(::getpid())};
  argv.insert(argv.end(), args.begin(), args.end());
  return e2e::Run(argv, "/", {{"LC_ALL", "C.UTF-8"}});
}

// Marks the first article of the first page with Enter, the first of the
// second page with Space after Tab, and leaves with Esc.
TEST(Selector, MarkedArticlesBecomeTheRequest) {
  if (!e2e::HaveFaketime() || !HaveTmux()) GTEST_SKIP() << "needs faketime and tmux";
  e2e::TempFolder dir;
  e2e::MakeFolder(dir / "news");
  e2e::WriteFile(dir / "VORNIK.CFG", "NEWS " + dir.Path() + "/news\r\nFRIEND Вася vasya\r\n");
  e2e::WriteFile(dir / "news/1.msg", StoredMessage("Ivan Petrov",
                                                   "GROUP b.group\r-        17 12K  vasya Alpha\r"
                                                   "-         5  800 Petr  Re: Beta\r\r"
                                                   "GROUP a.group\r-       123 2K   Au Gamma\r",
                                                   0));
  e2e::WriteFile(dir / "news/4.msg", StoredMessage("Ivan Petrov", "my own mail\r\0", 0x0100));
  // Scanned first (names in byte order), so the user's name is the one of 4.msg.
  e2e::WriteFile(dir / "news/0.msg", StoredMessage("Somebody", "sent\r", 0x0108));
  // The screen and the summary both go to the pane; the pane stays after the run.
  const std::string command = "cd '" + dir.Path() + "' && TZ=UTC VORNIK='" + dir.Path() +
                              "' faketime -f '@2026-12-22 10:00:00 i0.01' " VORNIK_BIN "; touch '" +
                              dir.Path() + "/done'; sleep 60";
  Tmux({"new-session", "-d", "-x", "80", "-y", "25", command});
  auto wait_for = [&](auto ready) {
    for (int i = 0; i < 100 && !ready(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  };
  wait_for([&] { return Tmux({"capture-pane", "-p"}).Output.find("(1/2)") != std::string::npos; });
  for (const char* key : {"Enter", "Tab", "Space", "Escape"}) {
    Tmux({"send-keys", key});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  wait_for([&] { return e2e::Exists(dir / "done"); });
  std::string pane = Tmux({"capture-pane", "-p", "-J"}).Output;
  Tmux({"kill-server"});
  ASSERT_TRUE(e2e::Exists(dir / "done"));
  EXPECT_NE(pane.find("2 статьи (14.0K)... OK"), std::string::npos) << pane;
  EXPECT_EQ(e2e::ListFolder(dir / "news"), (std::vector<std::string>{"2.msg", "4.msg"}));
  std::string header(190, '\0');
  header.replace(0, 11, "Ivan Petrov");
  header.replace(144, 19, "22 Dec 26  10:00:00");
  header[187] = 0x01;
  std::string request = e2e::ReadFile(dir / "news/2.msg");
  EXPECT_EQ(request.substr(0, 144), header.substr(0, 144));
  EXPECT_EQ(request.substr(144, 11), header.substr(144, 11));  // the time moves with the clock
  EXPECT_EQ(request.substr(163, 27), header.substr(163, 27));
  EXPECT_EQ(request.substr(190),
            std::string("GROU a.group\rART 123\rGROU b.group\rART 17\rQUIT\r\0", 47));
}

}  // namespace
