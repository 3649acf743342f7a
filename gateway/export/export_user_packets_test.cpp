#include "gateway/export/export_user_packets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "common/files.h"
#include "platform/console.h"
#include "tests/support/byte_files.h"
#include "tests/support/gateway_config_builder.h"
#include "tests/support/packet_bytes.h"
#include "tests/support/run_in_child.h"
#include "tests/support/temp_folder.h"

namespace zelta {
namespace {

using test_support::ListNames;
using test_support::PacketBytes;
using test_support::RunInChild;
using test_support::TestFolder;
using test_support::TestMessage;
using test_support::WriteBytes;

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
    config = test_support::GatewayConfigBuilder()
                 .Gate("", kGate)
                 .Rmail(rmail_path)
                 .StateIn(dir.Path())
                 .Build();
    user.Login = "ivan";
    user.Address = kUser;
    user.OutFolder = common::ShortString(std::string_view(dir / "out/"));
  }
  void Put(const std::string& name, const std::string& bytes) {
    WriteBytes(dir / "out/" + name, bytes);
  }
  test_support::ChildResult Run(const std::string& temp = "tmp") {
    return RunInChild(
        [&] {
          ExportProgress progress;
          int dos_error = 0;
          if (!progress.Open(config.ExportProgressFile(), &dos_error)) platform::ExitProcess(3);
          RunReport report;
          {
            // Ends before the exit, as in a run: the work file goes with it.
            RmailHandOver rmail(config);
            ExportUserPackets(config, user, progress, report, rmail);
          }
          platform::ExitProcess(report.ExitCode());
        },
        {"TEMP=" + (dir / temp)});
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
  // A plain header: its zone at 36 is the one a tosser reads.
  std::string zone_only_in_old_fields = PacketBytes(kUser, kGate, Messages(1));
  test_support::PutWord(zone_only_in_old_fields, 36, 3);
  test_support::PutWord(zone_only_in_old_fields, 48, 0);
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

// Not "Ничего": the packets may wait where the run cannot look.
TEST(ExportUserPackets, FolderThatCannotBeSearchedIsNamed) {
  Fixture f;
  WriteBytes(f.dir / "file", "x");
  const struct {
    std::string folder;
    std::string output;
  } cases[] = {
      {f.dir / "none/",
       "  ivan: Как прочитать " + (f.dir / "none") + "? (No such file or directory)\n"},
      {f.dir / "file/",
       "  ivan: Как прочитать " + (f.dir / "file") + "? (No such file or directory)\n"},
  };
  for (const auto& c : cases) {
    f.user.OutFolder = common::ShortString(std::string_view(c.folder));
    auto r = f.Run();
    EXPECT_EQ(r.ExitCode, 1) << c.folder;
    EXPECT_EQ(r.Output, c.output) << c.folder;
  }
}

// A refusal stops the run: the packets handed over before are gone, the one
// in hand stays, and so does no work file.
TEST(ExportUserPackets, RefusalOfTheSecondMessageKeepsItsPacket) {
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
  EXPECT_EQ(f.Left(), (std::vector<std::string>{"b.pkt"}));
  EXPECT_EQ(ListNames(f.dir / "tmp"), std::vector<std::string>{});
}

// The work file that cannot be created is named with the reason and its
// message waits; a packet someone else removed meanwhile is simply gone.
TEST(ExportUserPackets, FailuresNameTheFile) {
  struct Case {
    const char* name;
    const char* temp;
    std::string rmail;   // script body after reading the input
    std::string output;  // a regular expression
    std::vector<std::string> left;
    int exit_code;
  };
  const Case cases[] = {
      {"work file in a missing folder",
       "none",
       "",
       "  ivan: Как создать .*/none/[0-9a-f]{8}\\.uu\\? \\(No such file or directory\\)\n",
       {"a.pkt"},
       1},
      {"packet removed meanwhile", "tmp", "rm -f \"$PACKET\"\n", "  ivan: \\.\n", {}, 0},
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
    EXPECT_EQ(r.ExitCode, c.exit_code) << c.name;
    EXPECT_TRUE(std::regex_match(r.Output, std::regex(c.output))) << c.name << ": " << r.Output;
    EXPECT_EQ(f.Left(), c.left) << c.name;
  }
}

// Entries that are no whole packet: bad ones are renamed and named (for the
// operator to look at), other kinds left alone, and the packets around them
// exported all the same.
TEST(ExportUserPackets, BadEntriesDoNotStopTheRun) {
  const std::string whole = PacketBytes(kUser, kGate, Messages(1));
  TestMessage long_subject = Messages(1)[0];
  long_subject.Subject = std::string(72, 's');
  TestMessage odd_type = Messages(1)[0];
  std::string wrong_type = PacketBytes(kUser, kGate, {odd_type});
  test_support::PutWord(wrong_type, 58, 3);
  struct Case {
    const char* name;
    std::string bytes;  // written as b.pkt unless kind says otherwise
    const char* kind;   // "file", "fifo", "device link", "folder"
    bool renamed;
  };
  const Case cases[] = {
      {"0 bytes", "", "file", true},
      {"shorter than a header", whole.substr(0, 40), "file", true},
      {"text cut short", whole.substr(0, whole.size() - 8), "file", true},
      {"end marker missing", whole.substr(0, whole.size() - 2), "file", true},
      {"subject past its length", PacketBytes(kUser, kGate, {long_subject}), "file", true},
      {"message type 3", wrong_type, "file", true},
      {"a FIFO", "", "fifo", false},
      {"a link to a device", "", "device link", false},
      {"a folder", "", "folder", false},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.Put("a.pkt", whole);
    const std::string bad = f.dir / "out/b.pkt";
    if (std::string(c.kind) == "file") f.Put("b.pkt", c.bytes);
    if (std::string(c.kind) == "fifo") mkfifo(bad.c_str(), 0644);
    if (std::string(c.kind) == "device link") symlink("/dev/zero", bad.c_str());
    if (std::string(c.kind) == "folder") mkdir(bad.c_str(), 0755);
    f.Put("c.pkt", whole);
    auto r = f.Run();
    EXPECT_EQ(r.ExitCode, c.renamed ? 1 : 0) << c.name;
    std::string middle =
        c.renamed ? "Пакет " + bad + " испорчен, он переименован в " + (f.dir / "out/b.bad") + "\n"
                  : "";
    EXPECT_EQ(r.Output, "  ivan: .\n" + middle + ".\n") << c.name;
    EXPECT_EQ(f.Left(), std::vector<std::string>{c.renamed ? "b.bad" : "b.pkt"}) << c.name;
    EXPECT_EQ(ListNames(f.dir / "tmp"), std::vector<std::string>{}) << c.name;
  }
}

// A CR inside a name passes the check (the strings end with NUL in time)
// but ends the name for the reader, which then runs off the packet's end:
// the messages read before it go, and the packet is put aside all the same.
TEST(ExportUserPackets, APacketTheReaderCannotFollowIsPutAside) {
  Fixture f;
  std::vector<TestMessage> messages = Messages(2);
  messages[1].ToName = "Ga\rte";
  f.Put("a.pkt", PacketBytes(kUser, kGate, messages));
  auto r = f.Run();
  EXPECT_EQ(r.ExitCode, 1);
  const std::string bad = f.dir / "out/a.bad";
  EXPECT_TRUE(r.Output.starts_with("  ivan: ."));
  EXPECT_TRUE(r.Output.ends_with("Пакет " + (f.dir / "out/a.pkt") +
                                 " испорчен, он переименован в " + bad + "\n\n"))
      << r.Output;
  EXPECT_EQ(f.Left(), std::vector<std::string>{"a.bad"});
  EXPECT_EQ(ListNames(f.dir / "tmp"), std::vector<std::string>{});
}

TEST(ExportUserPackets, ABadPacketOfAnotherAddressIsLeftAlone) {
  Fixture f;
  std::string foreign = PacketBytes(kGate, kUser, Messages(1));
  f.Put("a.pkt", foreign.substr(0, foreign.size() - 4));
  auto r = f.Run();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, "  ivan: Ничего\n");
  EXPECT_EQ(f.Left(), std::vector<std::string>{"a.pkt"});
}

// A folder name near the short string's 255 bytes plus a packet's name: the
// path is not cut, neither for the export nor for the message of a bad one.
TEST(ExportUserPackets, PathsPast255BytesWhole) {
  Fixture f;
  std::string folder = f.dir / "out";
  while (folder.size() < 240) {
    folder += "/" + std::string(40, 'd');
    mkdir(folder.c_str(), 0755);
  }
  folder = folder.substr(0, folder.rfind('/'));
  folder += "/" + std::string(250 - folder.size(), 'e');
  mkdir(folder.c_str(), 0755);
  f.user.OutFolder = common::ShortString(std::string_view(folder + "/"));
  ASSERT_EQ(f.user.OutFolder.size(), 252u);
  const std::string good = folder + "/a-packet-with-a-long-name-0001.pkt";
  const std::string bad = folder + "/b-packet-with-a-long-name-0002.pkt";
  WriteBytes(good, PacketBytes(kUser, kGate, Messages(2)));
  WriteBytes(bad, PacketBytes(kUser, kGate, Messages(1)).substr(0, 70));
  auto r = f.Run();
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Output, "  ivan: ..\nПакет " + bad + " испорчен, он переименован в " +
                          bad.substr(0, bad.size() - 4) + ".bad\n");
  EXPECT_EQ(ListNames(folder), std::vector<std::string>{"b-packet-with-a-long-name-0002.bad"});
}

// A TEMP past 255 bytes: the work file is made there under its own name,
// hands each message over whole and is deleted.
TEST(ExportUserPackets, TempPast255BytesWhole) {
  Fixture f;
  std::string temp = "tmp";
  while (temp.size() < 300) {
    temp += "/" + std::string(40, 't');
    mkdir((f.dir / temp).c_str(), 0755);
  }
  ASSERT_GT((f.dir / temp).size() + 1, 255u);
  // Notes the file behind its standard input, then keeps the message.
  const std::string script = f.dir / "rmail.sh";
  WriteBytes(script, "#!/bin/sh\nreadlink /proc/$$/fd/0 >>\"$0.from\"\ncat >>\"$0.got\"\n");
  chmod(script.c_str(), 0755);
  f.config.RmailPath = common::ShortString(std::string_view(script));
  f.Put("a.pkt", PacketBytes(kUser, kGate, Messages(2)));
  auto r = f.Run(temp);
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, "  ivan: ..\n");
  EXPECT_EQ(f.Left(), std::vector<std::string>{});
  EXPECT_EQ(ListNames(f.dir / temp), std::vector<std::string>{});
  const std::string from = test_support::ReadBytes(script + ".from");
  const std::string where = std::filesystem::canonical(f.dir / temp).string() + "/";
  EXPECT_EQ(std::count(from.begin(), from.end(), '\n'), 2) << from;
  std::size_t start = 0;
  for (int i = 0; i < 2; ++i) {
    std::size_t end = from.find('\n', start);
    ASSERT_NE(end, std::string::npos) << from;
    const std::string line = from.substr(start, end - start);
    EXPECT_EQ(line.substr(0, where.size()), where) << line;
    EXPECT_TRUE(common::IsUniqueFileName(line.substr(where.size()), ".uu")) << line;
    start = end + 1;
  }
  const std::string got = test_support::ReadBytes(script + ".got");
  std::size_t bodies = 0;
  for (std::size_t at = got.find("\n\nx\n"); at != std::string::npos;
       at = got.find("\n\nx\n", at + 1))
    ++bodies;
  EXPECT_EQ(bodies, 2u) << got;
}

// A mail program that counts its runs ($n, from 0, in "$0.n") and then
// runs the given lines; its path, set as the fixture's RMAIL.
std::string CountingRmail(Fixture& f, const std::string& per_run) {
  const std::string script = f.dir / "rmail.sh";
  WriteBytes(script,
             "#!/bin/sh\nn=$(cat \"$0.n\" 2>/dev/null || echo 0)\n"
             "echo $((n + 1)) >\"$0.n\"\n" +
                 per_run);
  chmod(script.c_str(), 0755);
  f.config.RmailPath = common::ShortString(std::string_view(script));
  return script;
}

// One work file serves the run: a message shorter than the one before gets
// none of its tail, and a mail program that leaves a reader of its input
// behind makes the next message take a new file.
TEST(ExportUserPackets, TheWorkFileHoldsEachMessageAlone) {
  const struct {
    const char* name;
    const char* after_reading;
    bool same_file;
  } cases[] = {
      {"mail program ends alone", "", true},
      // A background command's input is /dev/null unless given another
      // descriptor.
      {"a reader left behind", "exec 3<&0\nsleep 0.3 <&3 >/dev/null 2>&1 &\n", false},
  };
  for (const auto& c : cases) {
    Fixture f;
    const std::string script = CountingRmail(
        f, std::string("stat -L -c %i /proc/$$/fd/0 >>\"$0.from\"\ncat >\"$0.got$n\"\n") +
               c.after_reading);
    std::vector<TestMessage> messages = Messages(2);
    messages[0].Text = "TO: a@b.org\r" + std::string(300, 'L') + "\r";
    f.Put("a.pkt", PacketBytes(kUser, kGate, messages));
    auto r = f.Run();
    EXPECT_EQ(r.ExitCode, 0) << c.name;
    EXPECT_EQ(r.Output, "  ivan: ..\n") << c.name;
    EXPECT_TRUE(
        test_support::ReadBytes(script + ".got0").ends_with("\n\n" + std::string(300, 'L') + "\n"))
        << c.name;
    const std::string got1 = test_support::ReadBytes(script + ".got1");
    EXPECT_TRUE(got1.ends_with("\n\nx\n")) << c.name;
    EXPECT_EQ(got1.find(std::string(300, 'L')), std::string::npos) << c.name;
    const std::string from = test_support::ReadBytes(script + ".from");
    const std::size_t line = from.find('\n');
    ASSERT_NE(line, std::string::npos) << c.name << ": " << from;
    // By inode: a new work file may be given the name of the one dropped.
    const std::string second = from.substr(line + 1);
    EXPECT_EQ(second == from.substr(0, line + 1), c.same_file) << c.name << ": " << from;
    EXPECT_EQ(ListNames(f.dir / "tmp"), std::vector<std::string>{}) << c.name;
  }
}

// A mail program that stops reading early leaves the input's offset inside
// the work file: each later message still reaches its program whole and
// alone.
TEST(ExportUserPackets, AShortReadLeavesLaterMessagesWhole) {
  Fixture f;
  const std::string script =
      CountingRmail(f, "if [ $n = 0 ]; then head -c 1 >\"$0.got$n\"; else cat >\"$0.got$n\"; fi\n");
  std::vector<TestMessage> messages = Messages(3);
  messages[1].Text = "TO: a@b.org\r" + std::string(300, 'L') + "\r";
  f.Put("a.pkt", PacketBytes(kUser, kGate, messages));
  auto r = f.Run();
  EXPECT_EQ(r.ExitCode, 0);
  EXPECT_EQ(r.Output, "  ivan: ...\n");
  const std::string ends[] = {"\n\n" + std::string(300, 'L') + "\n", "\n\nx\n"};
  for (int n = 1; n <= 2; ++n) {
    const std::string got = test_support::ReadBytes(script + ".got" + std::to_string(n));
    EXPECT_TRUE(got.ends_with(ends[n - 1])) << got;
    EXPECT_EQ(got.find("Message-Id: "), got.rfind("Message-Id: ")) << got;
    EXPECT_NE(got.find("Message-Id: "), std::string::npos) << got;
  }
}

}  // namespace
}  // namespace zelta
