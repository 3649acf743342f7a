// The selector in a real terminal: tmux runs the built vornik, keys go in
// with send-keys, and the screen comes back with capture-pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/stored_message_bytes.h"

namespace {

// A stored message with only the to-name, its text ended by the NUL.
std::string StoredMessage(const std::string& to, const std::string& text) {
  return test_support::StoredMessageBytes({.FromName = "", .ToName = to, .Text = text + '\0'});
}

std::string ArticleLine(int number, const std::string& size, const std::string& author,
                        const std::string& subject) {
  std::string n = std::to_string(number);
  return "-    " + std::string(6 - n.size(), ' ') + n + " " + size + "  " + author + "  " +
         subject + "\r";
}

class Tmux {
 public:
  explicit Tmux(const e2e::TempFolder& dir)
      : dir_(dir),
        // The process id keeps apart the servers of tests that run at once
        // (ctest starts each test in a process of its own).
        socket_("vornik-screen-" + std::to_string(::getpid())) {}
  ~Tmux() { Cmd({"kill-server"}); }

  bool Available() { return Cmd({"-V"}).ExitCode == 0; }
  e2e::RunResult Cmd(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-L", socket_});
    return e2e::Run(args, dir_.Path(), {{"TMUX", ""}});
  }
  void Start(const std::string& command) {
    Cmd({"new-session", "-d", "-x", "80", "-y", "25", command});
  }
  std::string Capture() { return Cmd({"capture-pane", "-p"}).Output; }
  // With the attributes as escape sequences.
  std::string CaptureAttributes() { return Cmd({"capture-pane", "-p", "-e"}).Output; }
  void Resize(int width, int height) {
    Cmd({"resize-window", "-x", std::to_string(width), "-y", std::to_string(height)});
  }
  // Waits up to five seconds for the text to appear on the screen.
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (Capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits up to five seconds for the screen to satisfy the check.
  template <typename Check>
  bool WaitUntil(Check check) {
    for (int i = 0; i < 100; ++i) {
      if (check(Capture())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Text typed as it is (no key names).
  void Type(const std::string& text) {
    Cmd({"send-keys", "-l", text});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
      Cmd({"send-keys", k});
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

 private:
  const e2e::TempFolder& dir_;
  std::string socket_;
};

class VornikScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    Prepare();
    if (IsSkipped()) return;
    Launch("", "screen");
    ASSERT_TRUE(tmux_.WaitFor("(1/2)")) << tmux_.Capture();
  }

  void Prepare() {
    e2e::WriteFile(dir_ / "VORNIK.CFG", "NEWS " + dir_.Path() + "\nFRIEND Vanya IVAN\n");
    std::string text = "GROUP fido.test\r" + ArticleLine(101, "12K", "ivan", "Hello world") +
                       ArticleLine(102, "800", "petr", "Re: Hello again") + "\r" +
                       "GROUP alt.second\r" + ArticleLine(201, "1K", "masha", "Second group") +
                       "\r";
    e2e::WriteFile(dir_ / "1.msg", StoredMessage("Ivan User", text));
    if (!tmux_.Available()) GTEST_SKIP() << "tmux is not installed";
  }
  // Starts vornik in the pane; redirect is appended to its command. The
  // shell ignores SIGHUP so that it outlives a killed pane and notes the
  // exit code in a file.
  void Launch(const std::string& redirect, const std::string& term) {
    tmux_.Start("trap '' HUP; env VORNIK='" + dir_.Path() + "' LANG=C.UTF-8 TERM=" + term + " '" +
                VORNIK_BIN "'" + redirect + "; code=$?; echo $code >'" + dir_.Path() +
                "/exit'; echo EXIT=$code && sleep 60");
  }
  // The exit code that the shell noted, once vornik has ended.
  // The shell creates the file before it writes the code: wait for the line.
  std::string WaitForExit() {
    for (int i = 0; i < 400; ++i) {
      if (e2e::Exists(dir_ / "exit")) {
        std::string code = e2e::ReadFile(dir_ / "exit");
        if (code.ends_with('\n')) return code;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "still running";
  }
  // Nothing requested and nothing deleted.
  void ExpectFolderUntouched() {
    EXPECT_EQ(e2e::ListFolder(dir_.Path()),
              (std::vector<std::string>{"1.msg", "VORNIK.CFG", "exit"}));
  }

  std::string RequestText() {
    for (const std::string& name : e2e::ListFolder(dir_.Path()))
      if (name != "1.msg" && name.size() > 4 && name.substr(name.size() - 4) == ".msg")
        return e2e::ReadFile(dir_ / name).substr(190);
    return "";
  }

  e2e::TempFolder dir_;
  Tmux tmux_{dir_};
};

TEST_F(VornikScreen, ShowsTheFirstPageAndWritesTheMarkedArticles) {
  std::string screen = tmux_.Capture();
  EXPECT_NE(screen.find("║ alt.second (1/2)" + std::string(61, ' ') + "║"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("║ masha "), std::string::npos) << screen;
  EXPECT_NE(screen.find("║            │   Second group"), std::string::npos) << screen;
  tmux_.Keys({"Tab"});
  ASSERT_TRUE(tmux_.WaitFor("(2/2)")) << tmux_.Capture();
  screen = tmux_.Capture();
  EXPECT_NE(screen.find("║      Vanya │   Hello world"), std::string::npos) << screen;
  EXPECT_NE(screen.find("║            │ r Hello again"), std::string::npos) << screen;
  tmux_.Keys({"Space", "Enter"});
  ASSERT_TRUE(tmux_.WaitFor("12.8K")) << tmux_.Capture();
  tmux_.Keys({"Escape"});
  ASSERT_TRUE(tmux_.WaitFor("EXIT=0")) << tmux_.Capture();
  EXPECT_NE(tmux_.Capture().find("2 статьи (12.8K)... OK"), std::string::npos) << tmux_.Capture();
  EXPECT_EQ(RequestText(), std::string("GROU fido.test\rART 102\rART 101\rQUIT\r") + '\0');
}

TEST_F(VornikScreen, UnmarkingEverythingLeavesNothingToRequest) {
  tmux_.Keys({"Space"});
  ASSERT_TRUE(tmux_.WaitFor("    1 ║")) << tmux_.Capture();
  tmux_.Keys({"Up", "Space", "Escape"});
  ASSERT_TRUE(tmux_.WaitFor("EXIT=1")) << tmux_.Capture();
  EXPECT_NE(tmux_.Capture().find("ничего не выбрал"), std::string::npos) << tmux_.Capture();
  EXPECT_EQ(RequestText(), "");
}

// Focus and marks survive resizes both ways: the frame follows the new
// size, the author line still names the focused article, and Space then
// marks the article that had the focus before.
TEST_F(VornikScreen, ResizeRedrawsAtTheNewSizeKeepingFocusAndMarks) {
  tmux_.Keys({"Tab", "Space"});  // marks "Hello again", the focus moves to "Hello world"
  ASSERT_TRUE(tmux_.WaitFor("800 ║")) << tmux_.Capture();
  struct Size {
    int Width, Height;
  };
  for (Size size : {Size{100, 30}, Size{60, 15}, Size{80, 25}}) {
    tmux_.Resize(size.Width, size.Height);
    // The author line of the focused article and the marked count, the
    // size lines, and the bottom edge with the bars, all at the new width.
    auto padded = [&size](const std::string& left, const std::string& right, int shown) {
      return left + std::string(static_cast<std::size_t>(size.Width - shown), ' ') + right;
    };
    const std::vector<std::string> rows = {"╔═[■]",
                                           "║ fido.test ",
                                           padded("║ ivan", "Отмечено:     1 ║", 23),
                                           padded("║ 12K", "Объём:        800 ║", 24),
                                           padded("║      Vanya │   Hello world", "▒", 29),
                                           "╚════════════════◄■" +
                                               [&] {
                                                 std::string bar;
                                                 for (int i = 0; i < size.Width - 21; ++i)
                                                   bar += "▒";
                                                 return bar;
                                               }() +
                                               "►╝"};
    auto redrawn = [&rows, &size](const std::string& screen) {
      std::size_t lines = 0;
      for (char c : screen) lines += c == '\n';
      if (lines != static_cast<std::size_t>(size.Height)) return false;
      for (const std::string& row : rows)
        if (screen.find(row) == std::string::npos) return false;
      return true;
    };
    EXPECT_TRUE(tmux_.WaitUntil(redrawn)) << size.Width << "x" << size.Height << "\n"
                                          << tmux_.Capture();
  }
  tmux_.Keys({"Space"});
  ASSERT_TRUE(tmux_.WaitFor("12.8K")) << tmux_.Capture();
  tmux_.Keys({"Escape"});
  ASSERT_TRUE(tmux_.WaitFor("EXIT=0")) << tmux_.Capture();
  EXPECT_EQ(RequestText(), std::string("GROU fido.test\rART 102\rART 101\rQUIT\r") + '\0');
}

// The row of the capture that holds text, empty when none does.
std::string RowWith(const std::string& screen, const std::string& text) {
  std::size_t at = screen.find(text);
  if (at == std::string::npos) return "";
  std::size_t begin = screen.rfind('\n', at);
  begin = begin == std::string::npos ? 0 : begin + 1;
  return screen.substr(begin, screen.find('\n', at) - begin);
}

// The keys, the counters' labels and the page beside the group's name, at
// 80 columns and at 132: the key line above the bottom edge, the labels
// left of the counters at the right edge.
TEST_F(VornikScreen, KeyLineAndLabelsAtEightyAndAHundredThirtyTwoColumns) {
  const std::string keys =
      "║ Пробел Отметить +/- Все Tab Группа / Найти n Дальше F1 Помощь Esc Запрос";
  struct Size {
    int Width, Height;
  };
  for (Size size : {Size{80, 25}, Size{132, 43}}) {
    if (size.Width != 80) tmux_.Resize(size.Width, size.Height);
    auto blanks = [&size](int shown) {
      return std::string(static_cast<std::size_t>(size.Width - shown), ' ');
    };
    const std::vector<std::string> rows = {
        "║ alt.second (1/2)" + blanks(20) + " ║",
        "║ masha" + blanks(24) + "Отмечено:     0 ║",
        "║ 1K" + blanks(23) + "Объём:          0 ║",
        keys + blanks(76) + " ║",
    };
    auto shown = [&](const std::string& screen) {
      std::size_t lines = 0;
      for (char c : screen) lines += c == '\n';
      if (lines != static_cast<std::size_t>(size.Height)) return false;
      for (const std::string& row : rows)
        if (screen.find(row + "\n") == std::string::npos) return false;
      // The key line lies just above the bottom edge.
      std::size_t key_row = screen.find(keys);
      return key_row != std::string::npos &&
             screen.find("\n╚", key_row) == screen.find('\n', key_row);
    };
    EXPECT_TRUE(tmux_.WaitUntil(shown)) << size.Width << "\n" << tmux_.Capture();
  }
}

TEST_F(VornikScreen, F1OpensTheHelpAndEscOrF1ClosesIt) {
  for (const char* close : {"Escape", "F1"}) {
    tmux_.Keys({"F1"});
    ASSERT_TRUE(tmux_.WaitFor("Клавиши")) << tmux_.Capture();
    std::string screen = tmux_.Capture();
    EXPECT_NE(RowWith(screen, "Пробел, Enter").find("отметить статью или снять отметку"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("║ Esc или F1 Закрыть помощь"), std::string::npos) << screen;
    tmux_.Keys({close});
    EXPECT_TRUE(tmux_.WaitUntil([](const std::string& s) {
      return s.find("Клавиши") == std::string::npos &&
             s.find("F1 Помощь Esc Запрос") != std::string::npos;
    })) << close
        << "\n"
        << tmux_.Capture();
  }
  EXPECT_EQ(tmux_.Capture().find("EXIT="), std::string::npos);  // Esc closed the help only
}

// "hello" in any case: page 2's two articles in turn, round past page 1.
TEST_F(VornikScreen, SlashAndNFindAcrossGroups) {
  tmux_.Type("/");
  ASSERT_TRUE(tmux_.WaitFor("║ Найти: _")) << tmux_.Capture();
  tmux_.Type("HeLLo");
  tmux_.Keys({"Enter"});
  ASSERT_TRUE(tmux_.WaitFor("(2/2)")) << tmux_.Capture();
  EXPECT_NE(RowWith(tmux_.Capture(), "║ petr ").find("Отмечено:"), std::string::npos)
      << tmux_.Capture();
  tmux_.Type("n");
  ASSERT_TRUE(tmux_.WaitFor("║ ivan ")) << tmux_.Capture();
  tmux_.Type("n");
  ASSERT_TRUE(tmux_.WaitFor("║ petr ")) << tmux_.Capture();
  EXPECT_NE(tmux_.Capture().find("(2/2)"), std::string::npos);
  tmux_.Keys({"Space", "Escape"});
  ASSERT_TRUE(tmux_.WaitFor("EXIT=0")) << tmux_.Capture();
  EXPECT_EQ(RequestText(), std::string("GROU fido.test\rART 102\rQUIT\r") + '\0');
}

TEST_F(VornikScreen, PlusAndMinusMarkWholeGroupsAndTheTotalsFollow) {
  tmux_.Keys({"Tab"});
  ASSERT_TRUE(tmux_.WaitFor("(2/2)")) << tmux_.Capture();
  tmux_.Type("+");
  ASSERT_TRUE(tmux_.WaitFor("Отмечено:     2 ║")) << tmux_.Capture();
  EXPECT_NE(tmux_.Capture().find("Объём:      12.8K ║"), std::string::npos) << tmux_.Capture();
  tmux_.Keys({"Tab"});
  ASSERT_TRUE(tmux_.WaitFor("(1/2)")) << tmux_.Capture();
  tmux_.Type("+");
  ASSERT_TRUE(tmux_.WaitFor("Отмечено:     3 ║")) << tmux_.Capture();
  EXPECT_NE(tmux_.Capture().find("Объём:      13.8K ║"), std::string::npos) << tmux_.Capture();
  tmux_.Type("-");
  ASSERT_TRUE(tmux_.WaitFor("Отмечено:     2 ║")) << tmux_.Capture();
  tmux_.Keys({"Escape"});
  ASSERT_TRUE(tmux_.WaitFor("EXIT=0")) << tmux_.Capture();
  EXPECT_NE(tmux_.Capture().find("2 статьи (12.8K)... OK"), std::string::npos) << tmux_.Capture();
  EXPECT_EQ(RequestText(), std::string("GROU fido.test\rART 102\rART 101\rQUIT\r") + '\0');
}

// Alt as tmux sends it, Esc and the letter; a lone Esc still ends the run.
TEST_F(VornikScreen, AltWithALetterGoesToItsGroup) {
  tmux_.Keys({"M-f"});
  ASSERT_TRUE(tmux_.WaitFor("║ fido.test (2/2)")) << tmux_.Capture();
  tmux_.Keys({"M-a"});
  ASSERT_TRUE(tmux_.WaitFor("║ alt.second (1/2)")) << tmux_.Capture();
  tmux_.Keys({"Escape"});
  ASSERT_TRUE(tmux_.WaitFor("EXIT=1")) << tmux_.Capture();
  EXPECT_NE(tmux_.Capture().find("ничего не выбрал"), std::string::npos);
}

// A killed pane hangs the terminal up: the marks are not sent, the lists
// are not deleted.
TEST_F(VornikScreen, KilledPaneRequestsAndDeletesNothing) {
  tmux_.Keys({"Space"});
  ASSERT_TRUE(tmux_.WaitFor("    1 ║")) << tmux_.Capture();
  tmux_.Cmd({"kill-pane"});
  EXPECT_EQ(WaitForExit(), "1\n");
  ExpectFolderUntouched();
}

// Marks in bold and underline, the focus in reverse video.
class VornikScreenMonochrome : public VornikScreen {
 protected:
  void SetUp() override {
    Prepare();
    if (IsSkipped()) return;
    Launch("", "vt100");
    ASSERT_TRUE(tmux_.WaitFor("(1/2)")) << tmux_.Capture();
  }
};

TEST_F(VornikScreenMonochrome, ShowsMarksAndFocusApart) {
  tmux_.Keys({"Tab", "Space"});  // "Hello again" marked, "Hello world" focused
  ASSERT_TRUE(tmux_.WaitFor("800 ║")) << tmux_.Capture();
  std::string screen = tmux_.CaptureAttributes();
  auto row_of = [&screen](const std::string& text) {
    std::size_t at = screen.find(text);
    if (at == std::string::npos) return std::string();
    std::size_t begin = screen.rfind('\n', at) + 1;
    return screen.substr(begin, at - begin);
  };
  std::string marked = row_of(" r Hello again");
  std::string focused = row_of("   Hello world");
  EXPECT_NE(marked.find("\033[1;4m"), std::string::npos) << marked;
  EXPECT_EQ(marked.find("7m"), std::string::npos) << marked;
  EXPECT_NE(focused.find("\033[7m"), std::string::npos) << focused;
  EXPECT_EQ(focused.find("4m"), std::string::npos) << focused;
}

// With its input at an end (here not a terminal at all) the terminal counts
// as lost: one line, exit 1, no request, the lists stay.
class VornikScreenWithoutInput : public VornikScreen {
 protected:
  void SetUp() override {
    Prepare();
    if (IsSkipped()) return;
    Launch(" </dev/null", "screen");
  }
};

TEST_F(VornikScreenWithoutInput, EndOfInputRequestsAndDeletesNothing) {
  ASSERT_TRUE(tmux_.WaitFor("EXIT=1")) << tmux_.Capture();
  std::string screen = tmux_.Capture();
  EXPECT_NE(screen.find("*.msg  Терминал пропал, запрос не записан\nEXIT=1"), std::string::npos)
      << screen;
  ExpectFolderUntouched();
}

// A TERM that terminfo does not know: the message alone, without the
// cursor's save sequence or anything else of a screen. script(1) keeps
// every byte that reaches the terminal.
class VornikScreenUnknownTerminal : public VornikScreen {
 protected:
  void SetUp() override { Prepare(); }
};

TEST_F(VornikScreenUnknownTerminal, WritesOneLine) {
  tmux_.Start("script -qec \"env VORNIK='" + dir_.Path() +
              "' LANG=C.UTF-8 TERM=vt999x '" VORNIK_BIN "'\" /dev/null >'" + dir_.Path() +
              "/typescript'; echo $? >'" + dir_.Path() + "/exit'; sleep 60");
  EXPECT_EQ(WaitForExit(), "1\n");
  std::string out = e2e::ReadFile(dir_ / "typescript");
  EXPECT_EQ(out, dir_.Path() + "/*.msg  Неизвестный терминал vt999x\r\n");
  EXPECT_EQ(e2e::ListFolder(dir_.Path()),
            (std::vector<std::string>{"1.msg", "VORNIK.CFG", "exit", "typescript"}));
}

// The sample's NEWS folder, as scripts/sample-run.sh lays it out, with the
// keys and the request that the README shows.
class VornikOnTheSample : public VornikScreen {
 protected:
  void SetUp() override {
    if (!tmux_.Available()) GTEST_SKIP() << "tmux is not installed";
    const std::string sample = SAMPLE_DIR;
    std::string config = e2e::ReadFile(sample + "/VORNIK.CFG.in");
    config.replace(config.find("@HOME@"), 6, dir_.Path());
    e2e::WriteFile(dir_ / "VORNIK.CFG", config);
    ASSERT_EQ(e2e::Run({"python3", sample + "/make_news.py", dir_ / "news"}, dir_.Path()).ExitCode,
              0);
    Launch("", "screen");
    ASSERT_TRUE(tmux_.WaitFor("(1/3)")) << tmux_.Capture();
  }
};

TEST_F(VornikOnTheSample, WritesTheRequestOfTheReadme) {
  std::string screen = tmux_.Capture();
  EXPECT_NE(screen.find("║ fido.talk "), std::string::npos) << screen;
  EXPECT_NE(screen.find("║      Vasya │ r Echomail etiquette"), std::string::npos) << screen;
  EXPECT_NE(screen.find("║       Olga │   Welcome to fido.talk"), std::string::npos) << screen;
  tmux_.Keys({"Space", "Tab", "Enter", "Escape"});
  ASSERT_TRUE(tmux_.WaitFor("EXIT=0")) << tmux_.Capture();
  EXPECT_NE(tmux_.Capture().find("2 статьи (49.0K)... OK"), std::string::npos) << tmux_.Capture();
  // The lists are gone, the robot's complaint stays, the request took 2.
  EXPECT_EQ(e2e::ListFolder(dir_ / "news"), (std::vector<std::string>{"2.msg", "3.msg"}));
  EXPECT_EQ(
      e2e::ReadFile(dir_ / "news/2.msg").substr(190),
      std::string("GROU fido.talk\rART 1204\rGROU relcom.comp.os.linux\rART 5001\rQUIT\r") + '\0');
}

}  // namespace
