// zelta IN with CHARSET on real-shaped mail of our own making (tests/fixtures/
// mail): delivery reports of two mail systems, an HTML-only newsletter and a
// message with two attachments, each compared byte for byte with the packet
// it must give.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

const std::string kFixtures = std::string(SOURCE_DIR) + "/tests/fixtures/mail/";

struct Gateway {
  e2e::TempFolder dir;

  // with_files: attachments are saved in the folder files.
  explicit Gateway(bool with_files = false) {
    const std::string extra_lines = with_files ? "FILES " + (dir / "files") + "\n" : "";
    for (const char* folder : {"run", "tmp", "spool", "in", "out", "files", "uucp/mail/boxes"})
      std::filesystem::create_directories(dir / folder);
    std::filesystem::create_symlink(STAND_IN_RMAIL, dir / "uucp/rmail");
    e2e::WriteFile(dir / "ZELTA.CFG",
                   e2e::GateConfigHead("2:5020/1234.0", dir / "uucp/rmail") + "CHARSET UTF-8\n" +
                       extra_lines + "USER ivan 2:5020/1234.1 Ivan_Petrov " + (dir / "in") + " " +
                       (dir / "out") +
                       "\nAREA FROMSERVER SRV.MAIL\nAREA NEWSSERVER SRV.NEWS\nAREA BADMAIL BAD\n");
  }
  // The one packet that importing the fixture made.
  std::string Import(const std::string& fixture) {
    e2e::WriteFile(dir / "uucp/mail/boxes/ivan", e2e::ReadFile(kFixtures + fixture));
    e2e::RunResult r = e2e::RunOnFakeClock(dir.Path(), "IN");
    EXPECT_EQ(r.ExitCode, 0) << r.Output;
    std::vector<std::string> packets = e2e::ListFolder(dir / "in");
    EXPECT_EQ(packets.size(), 1u);
    return packets.size() == 1 ? e2e::ReadFile(dir / ("in/" + packets[0])) : std::string();
  }
};

// The expected packet. Where the packet names a saved attachment, the
// fixture has "@FILES@/" and the name of the part's fixture.
std::string Expected(const std::string& name) { return e2e::ReadFile(kFixtures + name); }

TEST(ZeltaInFixtures, DeliveryReportsNameTheRecipientsAndAnswerTheMessage) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  for (const std::string fixture : {"postfix_bounce", "gmail_bounce"}) {
    Gateway g;
    const std::string packet = g.Import(fixture);
    EXPECT_EQ(packet, Expected(fixture + ".pkt")) << fixture;
  }
}

TEST(ZeltaInFixtures, AnHtmlNewsletterKeepsItsLinks) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  const std::string packet = g.Import("html_newsletter");
  EXPECT_EQ(packet, Expected("html_newsletter.pkt"));
}

TEST(ZeltaInFixtures, AttachmentsAreSavedUnderNamesOfOurOwn) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g(true);
  const std::string packet = g.Import("two_attachments");
  const std::vector<std::string> saved = e2e::ListFolder(g.dir / "files");
  ASSERT_EQ(saved.size(), 2u);
  std::string masked = packet;
  for (const std::string& name : saved) {
    const std::string path = g.dir / ("files/" + name);
    const std::string part = name.ends_with(".pdf") ? "report.pdf.part" : "photo.png.part";
    EXPECT_EQ(e2e::ReadFile(path), e2e::ReadFile(kFixtures + part)) << name;
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    // A name of ours: a stamp and the extension, nothing of the sender's.
    EXPECT_EQ(name.size(), 12u) << name;
    const std::size_t at = masked.find(path);
    ASSERT_NE(at, std::string::npos) << name;
    masked.replace(at, path.size(), "@FILES@/" + part);
  }
  EXPECT_EQ(masked, Expected("two_attachments.pkt"));
}

}  // namespace
