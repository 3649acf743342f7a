// The selector in a real terminal: tmux runs the built vornik, keys go in
// with send-keys, and the screen comes back with capture-pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

// A stored message: 190-byte header with the to-name, then the text.
std::string StoredMessage(const std::string& to, const std::string& text) {
  std::string header(190, '\0');
  header.replace(36, to.size(), to);
  return header + text + '\0';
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
  // Waits up to five seconds for the text to appear on the screen.
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (Capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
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
    Launch("");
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
  // Starts vornik in the pane; redirect is appended to its command.
  void Launch(const std::string& redirect) {
    tmux_.Start("env VORNIK='" + dir_.Path() + "' LANG=C.UTF-8 TERM=screen '" VORNIK_BIN "'" +
                redirect + "; echo EXIT=$?; sleep 60");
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
  EXPECT_NE(screen.find("║ alt.second" + std::string(61, ' ') + "(1/2) ║"), std::string::npos)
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
  EXPECT_NE(tmux_.Capture().find("2 статей (12.8K)... OK"), std::string::npos) << tmux_.Capture();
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

// With its input at an end (here not a terminal at all) the screen closes as
// on Esc instead of spinning on a read that keeps failing.
class VornikScreenWithoutInput : public VornikScreen {
 protected:
  void SetUp() override {
    Prepare();
    if (IsSkipped()) return;
    Launch(" </dev/null");
  }
};

TEST_F(VornikScreenWithoutInput, EndOfInputClosesTheScreen) {
  ASSERT_TRUE(tmux_.WaitFor("EXIT=1")) << tmux_.Capture();
  EXPECT_NE(tmux_.Capture().find("ничего не выбрал"), std::string::npos) << tmux_.Capture();
  EXPECT_EQ(RequestText(), "");
}

}  // namespace
