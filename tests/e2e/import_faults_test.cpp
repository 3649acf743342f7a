// zelta IN when the file system refuses: each fault costs one user's import
// a console line (the host path and the system's reason) and the exit status,
// loses nothing, and the next user is still imported.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/import_gate.h"

namespace {

using import_gate::Gateway;
using import_gate::kHead;
using import_gate::kInLine;
using import_gate::ManyMessages;
using import_gate::Numbered;
using import_gate::PacketSubjects;

bool Root() { return geteuid() == 0; }

// A file or folder that no one may change: root is kept out only by the
// immutable attribute, others by the modes.
bool MakeUnchangeable(const std::string& path, mode_t others_mode) {
  if (!Root()) return chmod(path.c_str(), others_mode) == 0;
  return e2e::Run({"chattr", "+i", path}, "/").ExitCode == 0;
}

void MakeChangeable(const std::string& path, mode_t mode) {
  if (Root()) e2e::Run({"chattr", "-i", path}, "/");
  chmod(path.c_str(), mode);
}

// A read-only bind mount of path onto itself (root only).
bool MountReadOnly(const std::string& path) {
  if (!Root() || mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  if (mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
    return true;
  umount(path.c_str());
  return false;
}

// ivan's in-folder of his own, so that a fault there is his alone.
void GiveIvanHisOwnInFolder(Gateway& g) {
  const std::string config = e2e::ReadFile(g.dir / "ZELTA.CFG");
  const std::string shared = "Ivan_Petrov " + (g.dir / "in") + " ";
  std::string own = config;
  own.replace(own.find(shared), shared.size(), "Ivan_Petrov " + (g.dir / "in_ivan") + " ");
  e2e::WriteFile(g.dir / "ZELTA.CFG", own);
  e2e::MakeFolder(g.dir / "in_ivan");
}

struct Fault {
  const char* Name;
  // Makes the fault once ivan's mailbox (and olga's) are written; false
  // when it cannot be made here.
  std::function<bool(Gateway&)> Make;
  std::function<void(Gateway&)> Undo;
  // ivan's console line after "  ivan: ", without its line end: its start
  // and its end (the packet's name lies between).
  std::function<std::string(Gateway&)> LineStart;
  std::string LineEnd;
};

TEST(ZeltaIn, AFileSystemFaultCostsOneUserOnlyAndLosesNothing) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  const std::string ivan_mail = ManyMessages();
  const std::string olga_mail = Numbered("olga's", 0);
  const auto box = [](Gateway& g) { return g.Box("ivan"); };
  const std::vector<Fault> faults = {
      {"a mailbox no one may write", [&](Gateway& g) { return MakeUnchangeable(box(g), 0); },
       [&](Gateway& g) { MakeChangeable(box(g), 0600); },
       [&](Gateway& g) { return "Как открыть " + box(g) + "? (Permission denied)"; }, ""},
      {"a symlink",
       [&](Gateway& g) {
         std::filesystem::rename(box(g), g.dir / "elsewhere");
         std::filesystem::create_symlink(g.dir / "elsewhere", box(g));
         return true;
       },
       [&](Gateway& g) {
         std::filesystem::remove(box(g));
         std::filesystem::rename(g.dir / "elsewhere", box(g));
       },
       [&](Gateway& g) { return "Не ящик: " + box(g) + " (символическая ссылка)"; }, ""},
      {"a FIFO",
       [&](Gateway& g) {
         std::filesystem::rename(box(g), g.dir / "elsewhere");
         return mkfifo(box(g).c_str(), 0600) == 0;
       },
       [&](Gateway& g) {
         std::filesystem::remove(box(g));
         std::filesystem::rename(g.dir / "elsewhere", box(g));
       },
       [&](Gateway& g) { return "Не ящик: " + box(g) + " (канал FIFO)"; }, ""},
      {"a folder",
       [&](Gateway& g) {
         std::filesystem::rename(box(g), g.dir / "elsewhere");
         std::filesystem::create_directory(box(g));
         return true;
       },
       [&](Gateway& g) {
         std::filesystem::remove(box(g));
         std::filesystem::rename(g.dir / "elsewhere", box(g));
       },
       [&](Gateway& g) { return "Не ящик: " + box(g) + " (папка)"; }, ""},
      {"a mailbox on a read-only mount", [&](Gateway& g) { return MountReadOnly(box(g)); },
       [&](Gateway& g) { umount(box(g).c_str()); },
       [&](Gateway& g) { return "Как открыть " + box(g) + "? (Read-only file system)"; }, ""},
      {"an in-folder that takes no file",
       [&](Gateway& g) {
         GiveIvanHisOwnInFolder(g);
         return MakeUnchangeable(g.dir / "in_ivan", 0555);
       },
       [&](Gateway& g) { MakeChangeable(g.dir / "in_ivan", 0755); },
       [&](Gateway& g) { return "Как создать " + (g.dir / "in_ivan") + "/"; },
       ".ppp? (Permission denied)"},
      {"a full in-folder",
       [&](Gateway& g) {
         GiveIvanHisOwnInFolder(g);
         return Root() && mount("tmpfs", (g.dir / "in_ivan").c_str(), "tmpfs", 0, "size=64k") == 0;
       },
       [&](Gateway& g) { umount((g.dir / "in_ivan").c_str()); },
       [&](Gateway&) { return std::string("Ошибка работы с \""); }, " (No space left on device)"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.Name);
    Gateway g;
    e2e::WriteFile(g.Box("ivan"), ivan_mail);
    e2e::WriteFile(g.Box("olga"), olga_mail);
    if (!fault.Make(g)) {
      std::cout << "[  SKIPPED ] " << fault.Name << ": cannot be made here\n";
      continue;
    }
    e2e::RunResult r = g.Run("IN");
    const std::vector<std::string> ivan_in = e2e::ListFolder(g.dir / "in_ivan");
    fault.Undo(g);
    EXPECT_EQ(r.ExitCode, 1);
    // The dots of the messages written before the fault say nothing here.
    std::string output = r.Output;
    const std::string ivan = kHead + kInLine + "  ivan: ";
    if (output.starts_with(ivan))
      output.erase(ivan.size(), output.find_first_not_of('.', ivan.size()) - ivan.size());
    const std::string start = ivan + fault.LineStart(g);
    const std::string end = fault.LineEnd + "\n  petr: Ничего\n  olga: .\n\n";
    EXPECT_TRUE(output.starts_with(start)) << output;
    EXPECT_TRUE(output.ends_with(end)) << output;
    EXPECT_EQ(output.find('\n', start.size()), output.size() - end.size() + fault.LineEnd.size())
        << "one line for ivan: " << output;
    EXPECT_TRUE(e2e::ReadFile(g.Box("ivan")) == ivan_mail) << "ivan's mail was changed";
    EXPECT_FALSE(e2e::Exists(g.Box("ivan.lock")));
    EXPECT_FALSE(e2e::Exists(g.Box("ivan.bak")));
    EXPECT_TRUE(ivan_in.empty());
    EXPECT_EQ(e2e::ReadFile(g.Box("olga")), "");
    EXPECT_EQ(PacketSubjects(g), (std::map<std::string, int>{{"olga's 0", 1}}));
  }
}

// The backup needs a new file in the mailbox folder: without one the mail
// still leaves the mailboxes, as the packets hold it.
TEST(ZeltaIn, AMailboxFolderThatTakesNoFileStillImportsEveryone) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  e2e::WriteFile(g.Box("ivan"), Numbered("ivan's", 0));
  e2e::WriteFile(g.Box("olga"), Numbered("olga's", 0));
  const std::string boxes = g.dir / "uucp/mail/boxes";
  if (!MakeUnchangeable(boxes, 0555)) GTEST_SKIP() << "cannot make a folder unchangeable here";
  e2e::RunResult r = g.Run("IN");
  const std::vector<std::string> left = e2e::ListFolder(boxes);
  MakeChangeable(boxes, 0755);
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Output, kHead + kInLine + "  ivan: .Как записать " + g.Box("ivan.bak") +
                          "? (Permission denied)\n  petr: Ничего\n  olga: .Как записать " +
                          g.Box("olga.bak") + "? (Permission denied)\n\n");
  EXPECT_EQ(left, (std::vector<std::string>{"ivan", "olga"}));
  EXPECT_EQ(e2e::ReadFile(g.Box("ivan")), "");
  EXPECT_EQ(e2e::ReadFile(g.Box("olga")), "");
  EXPECT_EQ(PacketSubjects(g), (std::map<std::string, int>{{"ivan's 0", 1}, {"olga's 0", 1}}));
}

}  // namespace
