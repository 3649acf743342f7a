#include "gateway/import/import_user_mailbox.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gateway/packets/packet.h"
#include "gateway/packets/packet_message.h"
#include "gateway/run_report.h"
#include "platform/console.h"
#include "platform/stop_signal.h"
#include "tests/support/byte_files.h"
#include "tests/support/gateway_config_builder.h"
#include "tests/support/packet_bytes.h"
#include "tests/support/run_in_child.h"
#include "tests/support/temp_folder.h"

namespace zelta {
namespace {

using common::ShortString;

TEST(MailboxFolder, FolderOfTheMailProgram) {
  const struct {
    const char* Rmail;
    const char* Folder;
  } cases[] = {
      {"C:\\UUPC\\RMAIL.EXE", "C:\\UUPC\\MAIL\\BOXES\\"},
      {"C:RMAIL.EXE", "C:MAIL\\BOXES\\"},
      {"RMAIL.EXE", "MAIL\\BOXES\\"},
      {"", "MAIL\\BOXES\\"},
      {"/usr/lib/uucp/rmail", "/usr/lib/uucp/MAIL\\BOXES\\"},
      {"C:\\UUPC/bin\\rmail -x", "C:\\UUPC/bin\\MAIL\\BOXES\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(MailboxFolder(c.Rmail), c.Folder) << c.Rmail;
}

struct Gate {
  test_support::TestFolder dir;
  GatewayConfig config;

  Gate() {
    std::filesystem::create_directories(dir / "uucp/mail/boxes");
    std::filesystem::create_directories(dir / "in");
    config = test_support::GatewayConfigBuilder()
                 .Gate()
                 .NewsServer("")
                 .StateIn(dir.Path())
                 .Ivan("Ivan", dir / "in/")
                 .Build();
    config.Areas.push_back({"BADMAIL", "BAD"});
    config.FromServerTag = "SRV.MAIL";
    config.NewsServerTag = "SRV.NEWS";
    config.BadMailTag = "BAD";
  }
  std::string Box(const std::string& name) const { return dir / ("uucp/mail/boxes/" + name); }
  // The child's exit code is the run's exit status. workers: ImportRun's;
  // stopped: a stop is asked for before the import begins.
  test_support::ChildResult Import(int workers = 0, bool stopped = false) {
    return test_support::RunInChild(
        [this, workers, stopped] {
          if (stopped) {
            platform::WatchStopSignals();
            raise(SIGTERM);
          }
          RunReport report;
          ImportRun run(config);
          run.Workers = workers;
          ImportUserMailbox(run, config.Users[0], ShortString(dir / "uucp/MAIL\\BOXES\\"), report);
          platform::ExitProcess(report.ExitCode());
        },
        {"LC_ALL=C"});
  }
  std::vector<std::string> InFolder() const { return test_support::ListNames(dir / "in"); }
  test_support::ParsedPacket OnlyPacket() const {
    std::vector<std::string> names = InFolder();
    EXPECT_EQ(names.size(), 1u);
    if (names.size() != 1) return {};
    EXPECT_EQ(names[0].size(), 12u);
    EXPECT_EQ(names[0].substr(8), ".pkt");
    return test_support::ParsePacket(test_support::ReadBytes(dir / ("in/" + names[0])));
  }
  std::string Journal() const { return test_support::ReadBytes(dir / "zelta.seq.in"); }
};

TEST(ImportUserMailbox, NoMailboxNoPacket) {
  Gate s;
  test_support::ChildResult r = s.Import();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, "  ivan: Ничего\n");
  EXPECT_TRUE(s.InFolder().empty());
}

TEST(ImportUserMailbox, TheBackupIsACopyAndTheMailboxIsEmptiedInPlace) {
  Gate s;
  const std::string mail = "From a\nSubject: one\n\nb\n\nFrom b\nSubject: two\n\nc\n";
  test_support::WriteBytes(s.Box("IVAN"), mail);
  test_support::WriteBytes(s.Box("ivan.bak"), "old backup");
  test_support::ChildResult r = s.Import();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, "  ivan: ..\n");
  EXPECT_EQ(test_support::ListNames(s.dir / "uucp/mail/boxes"),
            (std::vector<std::string>{"IVAN", "ivan.bak"}));
  EXPECT_EQ(test_support::ReadBytes(s.Box("IVAN")), "");
  EXPECT_EQ(test_support::ReadBytes(s.Box("ivan.bak")), mail);
  EXPECT_EQ(s.Journal(), "") << "cleared once the mail left the mailbox";
  test_support::ParsedPacket packet = s.OnlyPacket();
  EXPECT_TRUE(packet.WellFormed);
  ASSERT_EQ(packet.Messages.size(), 2u);
  EXPECT_EQ(packet.Messages[0].Subject, "one");
  EXPECT_EQ(packet.Messages[1].Subject, "two");
  EXPECT_EQ(test_support::WordAt(packet.Header, 0), 1234);  // origin node
  EXPECT_EQ(test_support::WordAt(packet.Header, 52), 1);    // destination point
}

// With workers the backup's copy is made while the import runs: it becomes
// the backup once the packet is final, and a stopped import leaves the old
// backup and no copy behind.
TEST(ImportUserMailbox, TheBackupCopyOnAThreadOfItsOwn) {
  const std::string mail = "From a\nSubject: one\n\nb\n";
  const struct {
    int Workers;
    bool Stopped;
    const char* Console;
    std::string Left;
    std::string Backup;
  } cases[] = {
      {0, false, "  ivan: .\n", "", mail},
      {2, false, "  ivan: .\n", "", mail},
      {0, true, "  ivan: остановлено, ящик не тронут\n", mail, "old backup"},
      {2, true, "  ivan: остановлено, ящик не тронут\n", mail, "old backup"},
  };
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.Workers) + (c.Stopped ? " stopped" : "");
    Gate s;
    test_support::WriteBytes(s.Box("ivan"), mail);
    test_support::WriteBytes(s.Box("ivan.bak"), "old backup");
    test_support::ChildResult r = s.Import(c.Workers, c.Stopped);
    EXPECT_EQ(r.Output, c.Console) << name;
    EXPECT_EQ(test_support::ReadBytes(s.Box("ivan")), c.Left) << name;
    EXPECT_EQ(test_support::ReadBytes(s.Box("ivan.bak")), c.Backup) << name;
    EXPECT_EQ(test_support::ListNames(s.dir / "uucp/mail/boxes"),
              (std::vector<std::string>{"ivan", "ivan.bak"}))
        << name;
    EXPECT_EQ(s.InFolder().size(), c.Stopped ? 0u : 1u) << name;
  }
}

// Imported mailboxes stay, emptied: an empty one is left as it is.
TEST(ImportUserMailbox, AnEmptyMailboxIsNothingToImport) {
  Gate s;
  test_support::WriteBytes(s.Box("ivan"), "");
  test_support::WriteBytes(s.Box("ivan.bak"), "older mail");
  test_support::ChildResult r = s.Import();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, "  ivan: Ничего\n");
  EXPECT_TRUE(s.InFolder().empty());
  EXPECT_EQ(test_support::ReadBytes(s.Box("ivan.bak")), "older mail");
  EXPECT_EQ(test_support::ListNames(s.dir / "uucp/mail/boxes"),
            (std::vector<std::string>{"ivan", "ivan.bak"}));
}

// A return as the export leaves it: a packet of its own from the gate.
void WriteReturn(const GatewayConfig& config, const common::FidoAddress& from,
                 const common::FidoAddress& to, const std::vector<std::string>& subjects) {
  std::filesystem::create_directories(
      config.ReturnsFolder().substr(0, config.ReturnsFolder().size() - 1));
  Packet packet;
  packet.Create(config.ReturnsFolder(), from, to);
  for (const std::string& subject : subjects) {
    NewMessage message;
    message.Origin = from;
    message.Destination = to;
    message.FromName = "Zelta Gate";
    message.ToName = "Ivan";
    message.Subject = subject;
    message.DateTime = "22 Dec 26  10:00:00";
    PacketMessage written = PacketMessage::Create(packet, message);
    written.WriteLineBytes("returned: " + subject);
    written.Close();
  }
  ASSERT_TRUE(packet.Close());
}

TEST(ImportUserMailbox, ReturnsFollowTheMailboxsMessagesAndGoOnceTheirPacketIsFinal) {
  const struct {
    const char* Name;
    bool Mailbox;
    const char* Console;
    std::vector<std::string> Subjects;
  } cases[] = {
      {"with a mailbox", true, "  ivan: ...\n", {"mail", "back 1", "back 2"}},
      {"returns alone", false, "  ivan: ..\n", {"back 1", "back 2"}},
  };
  for (const auto& c : cases) {
    Gate s;
    if (c.Mailbox) test_support::WriteBytes(s.Box("ivan"), "From a\nSubject: mail\n\nx\n");
    const common::FidoAddress ivan = s.config.Users[0].Address;
    const std::string returns = s.dir / "zelta.seq.ret";
    WriteReturn(s.config, s.config.GateAddress, ivan, {"back 1", "back 2"});
    const std::vector<std::string> ivans = test_support::ListNames(returns);
    ASSERT_EQ(ivans.size(), 1u);
    // Not ivan's: another user's, another gate's, and one cut short. Names
    // come from the clock, so ivan's is told by name, not by its place.
    WriteReturn(s.config, s.config.GateAddress, {2, 5020, 1234, 7}, {"petr's"});
    WriteReturn(s.config, {2, 5020, 99, 0}, ivan, {"foreign"});
    test_support::WriteBytes(returns + "/0b8b5f00.pkt",
                             test_support::ReadBytes(returns + "/" + ivans[0]).substr(0, 70));
    std::vector<std::string> left = test_support::ListNames(returns);
    ASSERT_EQ(left.size(), 4u);
    std::erase(left, ivans[0]);
    test_support::ChildResult r = s.Import();
    EXPECT_EQ(r.ExitCode, 0) << c.Name;
    EXPECT_EQ(r.Output, c.Console) << c.Name;
    test_support::ParsedPacket packet = s.OnlyPacket();
    EXPECT_TRUE(packet.WellFormed) << c.Name;
    std::vector<std::string> subjects;
    for (const auto& m : packet.Messages) subjects.push_back(m.Subject);
    EXPECT_EQ(subjects, c.Subjects) << c.Name;
    const std::vector<std::string>& last = packet.Messages.back().Lines;
    EXPECT_NE(std::find(last.begin(), last.end(), "returned: back 2"), last.end()) << c.Name;
    EXPECT_EQ(test_support::ListNames(returns), left) << c.Name;
  }
}

TEST(ImportUserMailbox, WhatStandsInTheMailboxsPlaceIsRefused) {
  const struct {
    const char* Name;
    std::function<void(const std::string&)> Make;
    const char* What;
  } cases[] = {
      {"symlink",
       [](const std::string& box) { std::filesystem::create_symlink(box + ".bak", box); },
       "символическая ссылка"},
      {"fifo", [](const std::string& box) { mkfifo(box.c_str(), 0600); }, "канал FIFO"},
      {"folder", [](const std::string& box) { std::filesystem::create_directory(box); }, "папка"},
  };
  for (const auto& c : cases) {
    Gate s;
    test_support::WriteBytes(s.Box("ivan.bak"), "From a\n\nx\n");
    c.Make(s.Box("ivan"));
    test_support::ChildResult r = s.Import();
    EXPECT_EQ(r.ExitCode, 1) << c.Name;
    EXPECT_EQ(r.Output, "  ivan: Не ящик: " + s.Box("ivan") + " (" + c.What + ")\n") << c.Name;
    EXPECT_TRUE(s.InFolder().empty()) << c.Name;
    EXPECT_EQ(test_support::ReadBytes(s.Box("ivan.bak")), "From a\n\nx\n") << c.Name;
    EXPECT_FALSE(std::filesystem::exists(s.Box("ivan.lock"))) << c.Name;
  }
}

TEST(ImportUserMailbox, APacketThatCannotBeMadeLeavesTheMailbox) {
  Gate s;
  const std::string mail = "From a\nSubject: one\n\nb\n";
  test_support::WriteBytes(s.Box("ivan"), mail);
  s.config.Users[0].InFolder = ShortString(s.dir / "missing/");
  test_support::ChildResult r = s.Import();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_TRUE(r.Output.starts_with("  ivan: Как создать " + s.dir / "missing/")) << r.Output;
  EXPECT_TRUE(r.Output.ends_with(".ppp? (No such file or directory)\n")) << r.Output;
  EXPECT_EQ(test_support::ReadBytes(s.Box("ivan")), mail);
  EXPECT_FALSE(std::filesystem::exists(s.Box("ivan.bak")));
  EXPECT_FALSE(std::filesystem::exists(s.Box("ivan.lock")));
}

// An in-folder near the short string's 255 bytes: with the packet's name the
// path passes them, and the packet is still written whole under its name.
TEST(ImportUserMailbox, InFolderPast255BytesWhole) {
  Gate s;
  std::string folder = s.dir / "in";
  while (folder.size() < 240) folder += "/" + std::string(40, 'd');
  folder = folder.substr(0, folder.rfind('/'));
  folder += "/" + std::string(250 - folder.size(), 'e');
  std::filesystem::create_directories(folder);
  s.config.Users[0].InFolder = ShortString(folder + "/");
  ASSERT_EQ(s.config.Users[0].InFolder.size(), 252u);
  test_support::WriteBytes(s.Box("ivan"),
                           "From a\nSubject: one\n\nb\n\nFrom b\nSubject: two\n\nc\n");
  test_support::ChildResult r = s.Import();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, "  ivan: ..\n");
  std::vector<std::string> names = test_support::ListNames(folder);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].size(), 12u);
  EXPECT_EQ(names[0].substr(8), ".pkt");
  test_support::ParsedPacket packet =
      test_support::ParsePacket(test_support::ReadBytes(folder + "/" + names[0]));
  EXPECT_TRUE(packet.WellFormed);
  ASSERT_EQ(packet.Messages.size(), 2u);
  EXPECT_EQ(packet.Messages[1].Subject, "two");
}

}  // namespace
}  // namespace zelta
