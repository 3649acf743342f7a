#include "gateway/import/import_recovery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "gateway/import/import_journal.h"
#include "platform/console.h"
#include "tests/support/byte_files.h"
#include "tests/support/gateway_config_builder.h"
#include "tests/support/run_in_child.h"
#include "tests/support/temp_folder.h"

namespace zelta {
namespace {

using test_support::ListNames;
using test_support::ReadBytes;
using test_support::WriteBytes;

TEST(ImportJournal, ReadsBackWhatWasWrittenAndNothingCutShort) {
  const ImportJournal journal{"/var/mail/iv an\nx",
                              123456789012ULL,
                              0xDEADBEEF,
                              "C:\\IN\\0b8b5f80.ppp",
                              {"0b8b5f81.pkt", "0b8b5f82.pkt"}};
  const std::string bytes = EncodeImportJournal(journal);
  ImportJournal read;
  ASSERT_TRUE(DecodeImportJournal(bytes, &read));
  EXPECT_EQ(read, journal);
  const ImportJournal returns_only{"", 0, 0, "in/0b8b5f80.ppp", {"0b8b5f81.pkt"}};
  ASSERT_TRUE(DecodeImportJournal(EncodeImportJournal(returns_only), &read));
  EXPECT_EQ(read, returns_only);
  // A kill while it is written leaves a prefix: none of them reads as whole.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_FALSE(DecodeImportJournal(bytes.substr(0, cut), &read)) << cut;
  EXPECT_FALSE(DecodeImportJournal(bytes + "x", &read));
}

TEST(ExtendCrc, IsTheCrc32OfAllTheBytes) {
  const std::string text = "123456789";
  EXPECT_EQ(ExtendCrc(0, text.data(), text.size()), 0xCBF43926u);
  EXPECT_EQ(ExtendCrc(ExtendCrc(0, text.data(), 4), text.data() + 4, 5), 0xCBF43926u);
}

const std::string kTaken = "From a\nSubject: one\n\nx\n\n";
const std::string kLater = "From b\nSubject: two\n\ny\n";

struct Recovery {
  test_support::TestFolder dir;
  GatewayConfig config;
  ImportJournal journal;

  Recovery() {
    std::filesystem::create_directories(dir / "in");
    std::filesystem::create_directories(dir / "boxes");
    std::filesystem::create_directories(dir / "zelta.seq.ret");
    config = test_support::GatewayConfigBuilder().StateIn(dir.Path()).Build();
    journal = {dir / "boxes/ivan",
               kTaken.size(),
               ExtendCrc(0, kTaken.data(), kTaken.size()),
               dir / "in/0b8b5f80.ppp",
               {"0b8b5f81.pkt"}};
    WriteBytes(dir / "zelta.seq.ret/0b8b5f81.pkt", "returned");
    WriteBytes(dir / "zelta.seq.ret/0b8b5f82.pkt", "not in the packet");
    WriteBytes(dir / "boxes/ivan.bak", "older");
    int error = 0;
    EXPECT_TRUE(WriteImportJournal(config.ImportJournalFile(), journal, &error));
  }
  // The child's exit code: 0 when RecoverImport returned true, else 10 +
  // the run's exit status.
  test_support::ChildResult Recover() {
    return test_support::RunInChild(
        [this] {
          RunReport report;
          const bool finished = RecoverImport(config, report, std::chrono::milliseconds(50));
          platform::ExitProcess(finished ? report.ExitCode() : 10 + report.ExitCode());
        },
        {"LC_ALL=C"});
  }
};

TEST(RecoverImport, DecidesByTheWorkingPacketAndTheMailboxsFirstBytes) {
  const struct {
    const char* Name;
    bool WorkingPacketLeft;
    std::string Mailbox;  // when the run is recovered
    std::string MailboxAfter;
    std::string BackupAfter;
    std::vector<std::string> ReturnsAfter;
  } cases[] = {
      {"never final: undone",
       true,
       kTaken + kLater,
       kTaken + kLater,
       "older",
       {"0b8b5f81.pkt", "0b8b5f82.pkt"}},
      {"final, the mail not yet taken", false, kTaken, "", kTaken, {"0b8b5f82.pkt"}},
      {"final, more mail came after it", false, kTaken + kLater, kLater, kTaken, {"0b8b5f82.pkt"}},
      {"final, taken already and new mail in",
       false,
       kLater + kLater,
       kLater + kLater,
       "older",
       {"0b8b5f82.pkt"}},
      {"final, taken already", false, "", "", "older", {"0b8b5f82.pkt"}},
  };
  for (const auto& c : cases) {
    Recovery s;
    if (c.WorkingPacketLeft) WriteBytes(s.journal.WorkingPacket, "working");
    WriteBytes(s.journal.Mailbox, c.Mailbox);
    test_support::ChildResult r = s.Recover();
    EXPECT_EQ(r.ExitCode, 0) << c.Name;
    EXPECT_EQ(r.Output, "") << c.Name;
    EXPECT_TRUE(ListNames(s.dir / "in").empty()) << c.Name;
    EXPECT_EQ(ReadBytes(s.journal.Mailbox), c.MailboxAfter) << c.Name;
    EXPECT_EQ(ReadBytes(s.dir / "boxes/ivan.bak"), c.BackupAfter) << c.Name;
    EXPECT_EQ(ListNames(s.dir / "zelta.seq.ret"), c.ReturnsAfter) << c.Name;
    EXPECT_EQ(ReadBytes(s.config.ImportJournalFile()), "") << c.Name;
    EXPECT_TRUE(ImportJournalClear(s.config)) << c.Name;
  }
}

TEST(RecoverImport, ABusyMailboxKeepsTheJournalForALaterRun) {
  Recovery s;
  WriteBytes(s.journal.Mailbox, kTaken);
  WriteBytes(s.journal.Mailbox + ".lock", std::to_string(getpid()) + "\n");
  test_support::ChildResult r = s.Recover();
  EXPECT_EQ(r.ExitCode, 10 + kExitTempFail);
  EXPECT_EQ(r.Output, "  Незаконченный приём ждёт: ящик занят, " + s.journal.Mailbox + "\n");
  EXPECT_EQ(ReadBytes(s.journal.Mailbox), kTaken);
  EXPECT_FALSE(ImportJournalClear(s.config));
  std::filesystem::remove(s.journal.Mailbox + ".lock");
  r = s.Recover();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(ReadBytes(s.journal.Mailbox), "");
  EXPECT_TRUE(ImportJournalClear(s.config));
}

TEST(RecoverImport, NoJournalNothingToDo) {
  Recovery s;
  int error = 0;
  ASSERT_TRUE(ClearImportJournal(s.config.ImportJournalFile(), &error));
  WriteBytes(s.journal.Mailbox, kTaken);
  test_support::ChildResult r = s.Recover();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(ReadBytes(s.journal.Mailbox), kTaken);
  EXPECT_EQ(ListNames(s.dir / "zelta.seq.ret"),
            (std::vector<std::string>{"0b8b5f81.pkt", "0b8b5f82.pkt"}));
}

}  // namespace
}  // namespace zelta
