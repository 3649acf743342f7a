#include "gateway/import/import_user_mailbox.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/byte_files.h"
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
    config.GateAddress = {2, 5020, 1234, 0};
    config.Server = "news@srv.example.org";
    config.Areas.push_back({"BADMAIL", "BAD"});
    config.FromServerTag = "SRV.MAIL";
    config.NewsServerTag = "SRV.NEWS";
    config.BadMailTag = "BAD";
    config.Users.push_back({"ivan", {2, 5020, 1234, 1}, "Ivan", ShortString(dir / "in/"), ""});
  }
  std::string Box(const std::string& name) const { return dir / ("uucp/mail/boxes/" + name); }
  test_support::ChildResult Import() {
    return test_support::CatchFatal([this] {
      ImportUserMailbox(ImportRun(config), config.Users[0],
                        ShortString(dir / "uucp/MAIL\\BOXES\\"));
    });
  }
  std::vector<std::string> InFolder() const { return test_support::ListNames(dir / "in"); }
};

TEST(ImportUserMailbox, NoMailboxNoPacket) {
  Gate s;
  test_support::ChildResult r = s.Import();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, "  ivan: Ничего\n");
  EXPECT_TRUE(s.InFolder().empty());
}

TEST(ImportUserMailbox, MessagesGoIntoAPacketAndTheMailboxBecomesTheBackup) {
  Gate s;
  const std::string mail = "From a\nSubject: one\n\nb\n\nFrom b\nSubject: two\n\nc\n";
  test_support::WriteBytes(s.Box("IVAN"), mail);
  test_support::WriteBytes(s.Box("ivan.bak"), "old backup");
  test_support::ChildResult r = s.Import();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, "  ivan: ..\n");
  EXPECT_EQ(test_support::ListNames(s.dir / "uucp/mail/boxes"),
            std::vector<std::string>{"ivan.bak"});
  EXPECT_EQ(test_support::ReadBytes(s.Box("ivan.bak")), mail);
  std::vector<std::string> names = s.InFolder();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].size(), 12u);
  EXPECT_EQ(names[0].substr(8), ".pkt");
  test_support::ParsedPacket packet =
      test_support::ParsePacket(test_support::ReadBytes(s.dir / ("in/" + names[0])));
  EXPECT_TRUE(packet.WellFormed);
  ASSERT_EQ(packet.Messages.size(), 2u);
  EXPECT_EQ(packet.Messages[0].Subject, "one");
  EXPECT_EQ(packet.Messages[1].Subject, "two");
  EXPECT_EQ(test_support::WordAt(packet.Header, 0), 1234);  // origin node
  EXPECT_EQ(test_support::WordAt(packet.Header, 52), 1);    // destination point
}

TEST(ImportUserMailbox, AnEmptyMailboxGivesAnEmptyPacket) {
  Gate s;
  test_support::WriteBytes(s.Box("ivan"), "");
  test_support::ChildResult r = s.Import();
  EXPECT_EQ(r.Output, "  ivan: \n");
  std::vector<std::string> names = s.InFolder();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(test_support::ReadBytes(s.dir / ("in/" + names[0])).size(), 60u);
  EXPECT_TRUE(std::filesystem::exists(s.Box("ivan.bak")));
  EXPECT_EQ(std::filesystem::file_size(s.Box("ivan.bak")), 0u);
}

TEST(ImportUserMailbox, AReadFailureLeavesTheWorkingPacketAndTheMailbox) {
  Gate s;
  // Reading the process's own memory at offset 0 fails with EIO.
  std::filesystem::create_symlink("/proc/self/mem", s.Box("ivan"));
  test_support::ChildResult r = s.Import();
  if (r.Output == "  ivan: Ничего\n") GTEST_SKIP() << "no /proc/self/mem";
  std::vector<std::string> names = s.InFolder();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].substr(8), ".ppp");
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Output,
            "  ivan: Что-то случилось с " + s.config.Users[0].InFolder.str() + names[0] + "\n");
  EXPECT_TRUE(std::filesystem::is_symlink(s.Box("ivan")));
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
