#include "gateway/export/export_user_packets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

#include "gateway/export/export_test_support.h"
#include "platform/test_support.h"

namespace zelta {
namespace {

using platform::testing::ListNames;
using platform::testing::RunInChild;
using platform::testing::TestFolder;
using platform::testing::WriteBytes;
using testing::PacketBytes;
using testing::TestMessage;

const common::FidoAddress kGate = {2, 5020, 1234, 0};
const common::FidoAddress kUser = {2, 5020, 1234, 1};

// A user whose outbound folder is dir/out, mailing through rmail_path.
struct Fixture {
  TestFolder dir;
  GatewayConfig config;
  UserEntry user;

  explicit Fixture(const std::string& rmail_path = "true") {
    mkdir((dir / "out").c_str(), 0755);
    mkdir((dir / "tmp").c_str(), 0755);
    config.GateAddress = kGate;
    config.RmailPath = common::ShortString(std::string_view(rmail_path));
    user.Login = "ivan";
    user.Address = kUser;
    user.OutFolder = common::ShortString(std::string_view(dir / "out/"));
  }
  void Put(const std::string& name, const std::string& bytes) {
    WriteBytes(dir / "out/" + name, bytes);
  }
  platform::testing::ChildResult Run(const std::string& temp = "tmp") {
    return RunInChild([&] { ExportUserPackets(config, user); }, {"TEMP=" + (dir / temp)});
  }
  std::vector<std::string> Left() { return ListNames(dir / "out"); }
};

std::vector<TestMessage> Messages(int count) {
  TestMessage m;
  m.Text = "TO: a@b.org\rx\r";
  return std::vector<TestMessage>(static_cast<std::size_t>(count), m);
}

TEST(ExportUserPackets, ExportsOnlyPacketsFromTheUserToTheGate) {
  Fixture f;
  common::FidoAddress other_point = kUser;
  other_point.Point = 2;
  std::string zone_only_in_old_fields = PacketBytes(kUser, kGate, Messages(1));
  testing::PutWord(zone_only_in_old_fields, 48, 0);
  f.Put(".hidden.pkt", PacketBytes(kUser, kGate, Messages(1)));
  f.Put("a.pkt", PacketBytes(kUser, kGate, Messages(3)));
  f.Put("B.PKT", PacketBytes(kUser, kGate, Messages(1)));
  f.Put("c.pkt", PacketBytes(other_point, kGate, Messages(1)));
  f.Put("d.pkt", PacketBytes(kGate, kUser, Messages(1)));
  f.Put("e.pkt", zone_only_in_old_fields);
  f.Put("f.txt", PacketBytes(kUser, kGate, Messages(1)));
  mkdir((f.dir / "out/g.pkt").c_str(), 0755);
  auto r = f.Run();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, "  ivan: .\n.\n...\n");  // .hidden.pkt, B.PKT, a.pkt
  EXPECT_EQ(f.Left(), (std::vector<std::string>{"c.pkt", "d.pkt", "e.pkt", "f.txt", "g.pkt"}));
  EXPECT_EQ(ListNames(f.dir / "tmp"), std::vector<std::string>{});
}

TEST(ExportUserPackets, NothingToSend) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string output;
  };
  const Case cases[] = {
      {"empty folder", {}, "  ivan: Ничего\n"},
      {"foreign packets", {{"a.pkt", PacketBytes(kGate, kGate, Messages(1))}}, "  ivan: Ничего\n"},
      {"a matching packet without messages",
       {{"a.pkt", PacketBytes(kUser, kGate, {})}},
       "  ivan: \n"},
  };
  for (const Case& c : cases) {
    Fixture f;
    for (const auto& [name, bytes] : c.files) f.Put(name, bytes);
    auto r = f.Run();
    EXPECT_EQ(r.ExitCode, 0) << c.name;
    EXPECT_EQ(r.Output, c.output) << c.name;
    std::vector<std::string> kept;
    for (const auto& [name, bytes] : c.files)
      if (c.output.find("Ничего") != std::string::npos) kept.push_back(name);
    EXPECT_EQ(f.Left(), kept) << c.name;
  }
}

TEST(ExportUserPackets, MissingFolderIsNothing) {
  Fixture f;
  f.user.OutFolder = common::ShortString(std::string_view(f.dir / "none/"));
  auto r = f.Run();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, "  ivan: Ничего\n");
}

// A failure in the middle leaves every packet of the user in place, also
// the one already handed over, and the work file of the failed message.
TEST(ExportUserPackets, RefusalOfTheSecondMessageDeletesNothing) {
  Fixture f;
  // Takes the first message, refuses the next.
  const std::string script = f.dir / "rmail.sh";
  WriteBytes(script,
             "#!/bin/sh\ncat >/dev/null\n[ -e \"$0.once\" ] && exit 1\ntouch \"$0.once\"\n");
  chmod(script.c_str(), 0755);
  f.config.RmailPath = common::ShortString(std::string_view(script));
  f.Put("a.pkt", PacketBytes(kUser, kGate, Messages(1)));
  f.Put("b.pkt", PacketBytes(kUser, kGate, Messages(1)));
  auto r = f.Run();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Output, "  ivan: .\n.Как отправить через " + script + " (Код #1)?\n");
  EXPECT_EQ(f.Left(), (std::vector<std::string>{"a.pkt", "b.pkt"}));
  EXPECT_EQ(ListNames(f.dir / "tmp").size(), 1u);
}

// The work file that cannot be created and the packet that cannot be deleted
// are named in their messages; a failed export leaves its packet.
TEST(ExportUserPackets, FailuresNameTheFile) {
  struct Case {
    const char* name;
    const char* temp;
    std::string rmail;   // script body after reading the input
    std::string output;  // a regular expression
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"work file in a missing folder",
       "none",
       "",
       "  ivan: Как создать .*/none/[0-9a-f]{8}\\.uu\\?\n",
       {"a.pkt"}},
      {"packet removed meanwhile",
       "tmp",
       "rm -f \"$PACKET\"\n",
       "  ivan: \\.\nКак удалить .*/out/a\\.pkt\\?\n",
       {}},
  };
  for (const Case& c : cases) {
    Fixture f;
    const std::string script = f.dir / "rmail.sh";
    WriteBytes(script,
               "#!/bin/sh\ncat >/dev/null\nPACKET=\"" + (f.dir / "out/a.pkt") + "\"\n" + c.rmail);
    chmod(script.c_str(), 0755);
    f.config.RmailPath = common::ShortString(std::string_view(script));
    f.Put("a.pkt", PacketBytes(kUser, kGate, Messages(1)));
    auto r = f.Run(c.temp);
    EXPECT_EQ(r.ExitCode, 1) << c.name;
    EXPECT_TRUE(std::regex_match(r.Output, std::regex(c.output))) << c.name << ": " << r.Output;
    EXPECT_EQ(f.Left(), c.left) << c.name;
  }
}

TEST(ExportUserPackets, BrokenSecondPacketDeletesNothing) {
  const std::string whole = PacketBytes(kUser, kGate, Messages(1));
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t work_files_left;
  };
  const Case cases[] = {
      {"text cut short", whole.substr(0, whole.size() - 8), 1},
      {"shorter than a header", whole.substr(0, 40), 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.Put("a.pkt", whole);
    f.Put("b.pkt", c.bytes);
    auto r = f.Run();
    EXPECT_EQ(r.ExitCode, 1) << c.name;
    EXPECT_EQ(r.Output, "  ivan: .\nОшибка работы с \"" + (f.dir / "out/b.pkt") + "\" (-3, 0)\n")
        << c.name;
    EXPECT_EQ(f.Left(), (std::vector<std::string>{"a.pkt", "b.pkt"})) << c.name;
    EXPECT_EQ(ListNames(f.dir / "tmp").size(), c.work_files_left) << c.name;
  }
}

}  // namespace
}  // namespace zelta
