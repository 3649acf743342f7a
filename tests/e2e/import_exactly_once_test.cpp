// zelta IN exactly once: runs killed anywhere, stopped by a signal, mail
// appended under each deliverer's lock while runs go on, and file-system
// faults; every message ends in exactly one packet or stays in its mailbox.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <lockfile.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/import_gate.h"
#include "tests/e2e/kill_point.h"

namespace {

using import_gate::ExpectEachOnce;
using import_gate::FakeClockEnvironment;
using import_gate::FakeClockZelta;
using import_gate::Gateway;
using import_gate::kHead;
using import_gate::kInLine;
using import_gate::kManyMessages;
using import_gate::ManyMessages;
using import_gate::Numbered;
using import_gate::PacketSubjects;
using import_gate::Pause;
using import_gate::RemoveFakeClockLeftovers;
using import_gate::Running;

// Runs killed with SIGKILL at every stage of the import, new mail coming
// whenever a run took all there was; a last run finishes, and every message
// is then in exactly one packet. extra_lines: configuration lines.
void KillAnywhereAndRerun(const std::string& extra_lines) {
  std::uintmax_t packet_size = 0;  // of a whole run's packet
  {
    Gateway whole(extra_lines);
    e2e::WriteFile(whole.Box("ivan"), ManyMessages());
    const int pid = e2e::Start(FakeClockZelta(), whole.dir / "run", FakeClockEnvironment(whole));
    ASSERT_EQ(e2e::Wait(pid, whole.dir / "run").ExitCode, 0);
    ASSERT_EQ(whole.Packets().size(), 1u);
    packet_size = whole.Packets().begin()->second.size();
  }
  Gateway g(extra_lines);
  std::set<std::string> written;
  int batch = 0;
  auto new_mail = [&] {
    std::string mail;
    for (std::size_t i = 0; i < kManyMessages; ++i) {
      const std::string kind = "letter " + std::to_string(batch) + "-";
      mail += Numbered(kind, i);
      written.insert(kind + " " + std::to_string(i));
    }
    ++batch;
    e2e::WriteFile(g.Box("ivan"), e2e::ReadFile(g.Box("ivan")) + mail);
  };
  // Where each run is killed: at its start, when its working packet has
  // reached a share of its size, once the journal is written, when the
  // packet is final, when the mailbox is emptied.
  auto working_share = [&](double share) {
    return [&g, share, packet_size] {
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(g.dir / "in", ignored))
        if (entry.path().extension() == ".ppp" &&
            entry.file_size(ignored) >= share * static_cast<double>(packet_size))
          return true;
      return false;
    };
  };
  std::size_t final_packets = 0;
  auto packet_final = [&] {
    std::size_t n = 0;
    for (const std::string& name : e2e::ListFolder(g.dir / "in")) n += name.ends_with(".pkt");
    return n > final_packets;
  };
  auto journal_written = [&] { return !e2e::ReadFile(g.dir / "zelta.seq.in").empty(); };
  auto mailbox_emptied = [&] {
    std::error_code ignored;
    return std::filesystem::file_size(g.Box("ivan"), ignored) == 0;
  };
  const std::vector<std::function<bool()>> kill_points = {
      [] { return true; }, working_share(0.01), working_share(0.3),
      working_share(0.6),  working_share(0.9),  working_share(0.99),
      journal_written,     packet_final,        mailbox_emptied,
  };
  // The points are gone through again and again, so that the kills land
  // all over the steps whatever mail the mailbox holds.
  constexpr int kRounds = 15;
  for (std::size_t k = 0; k < kRounds * kill_points.size(); ++k) {
    if (e2e::ReadFile(g.Box("ivan")).empty()) new_mail();
    final_packets = 0;
    for (const std::string& name : e2e::ListFolder(g.dir / "in"))
      final_packets += name.ends_with(".pkt");
    const e2e::KillPointRun run =
        e2e::RunToKillPoint(FakeClockZelta(), g.dir / "run", FakeClockEnvironment(g),
                            kill_points[k % kill_points.size()]);
    RemoveFakeClockLeftovers(run.Pid);
    EXPECT_TRUE(run.Killed) << "run " << k << " ended before its kill point: " << run.Result.Output;
    EXPECT_EQ(run.Result.ExitCode, 128 + SIGKILL) << k;
    for (const auto& [name, bytes] : g.Packets())
      EXPECT_TRUE(name.ends_with(".pkt") || name.ends_with(".ppp")) << name;
  }
  e2e::RunResult last = e2e::Wait(
      e2e::Start(FakeClockZelta(), g.dir / "run", FakeClockEnvironment(g)), g.dir / "run");
  EXPECT_EQ(last.ExitCode, 0) << last.Output;
  EXPECT_EQ(std::filesystem::file_size(g.Box("ivan")), 0u);
  EXPECT_FALSE(e2e::Exists(g.Box("ivan.lock")));
  EXPECT_EQ(e2e::ReadFile(g.dir / "zelta.seq.in"), "");
  for (const std::string& name : e2e::ListFolder(g.dir / "in")) EXPECT_TRUE(name.ends_with(".pkt"));
  ExpectEachOnce(PacketSubjects(g), written);
}

TEST(ZeltaIn, KilledAnywhereItLosesNothingAndARerunFinishes) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  KillAnywhereAndRerun("");
}

// With a CHARSET the mailbox is cut, converted and written by different
// threads: a kill still leaves every message in a mailbox or a whole packet.
TEST(ZeltaIn, KilledAnywhereWithACharsetItLosesNothingAndARerunFinishes) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  KillAnywhereAndRerun("CHARSET UTF-8\n");
}

// The locks a deliverer takes before it appends, as Debian's mail servers
// do, each alone or all three.
enum LockKinds { kDotLock = 1, kFcntl = 2, kFlock = 4, kAllLocks = 7 };

// Appends one message holding the locks of kinds; the file is opened first,
// as a deliverer that opened the mailbox early does.
bool AppendUnder(int kinds, const std::string& box, const std::string& message) {
  const std::string lock = box + ".lock";
  if ((kinds & kDotLock) != 0)
    for (int tries = 0; lockfile_create(lock.c_str(), 0, L_PID) != L_SUCCESS; ++tries) {
      if (tries > 3000) return false;
      Pause(10);
    }
  int fd = open(box.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
  struct flock hold = {};
  hold.l_type = F_WRLCK;
  hold.l_whence = SEEK_SET;
  bool written = fd >= 0 && ((kinds & kFcntl) == 0 || fcntl(fd, F_SETLKW, &hold) == 0) &&
                 ((kinds & kFlock) == 0 || flock(fd, LOCK_EX) == 0) &&
                 write(fd, message.data(), message.size()) == static_cast<ssize_t>(message.size());
  if (fd >= 0) close(fd);
  if ((kinds & kDotLock) != 0) lockfile_remove(lock.c_str());
  return written;
}

// A deliverer of its own process appends numbered messages under each kind
// of lock while zelta IN runs again and again: each message is then in
// exactly one packet, none in the mailbox after a last run.
TEST(ZeltaIn, MailAppendedUnderAnyLockDuringRunsArrivesOnce) {
  const struct {
    const char* Name;
    int Kinds;
  } cases[] = {
      {"flock only", kFlock},
      {"fcntl only", kFcntl},
      {"dot-lock only", kDotLock},
      {"all three", kAllLocks},
  };
  constexpr std::size_t kAppended = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Gateway g;
    e2e::WriteFile(g.Box("ivan"), ManyMessages());
    std::set<std::string> written;
    for (std::size_t i = 0; i < kManyMessages; ++i) written.insert("letter " + std::to_string(i));
    for (std::size_t i = 0; i < kAppended; ++i) written.insert("appended " + std::to_string(i));
    const pid_t deliverer = fork();
    if (deliverer == 0) {
      for (std::size_t i = 0; i < kAppended; ++i) {
        if (!AppendUnder(c.Kinds, g.Box("ivan"), Numbered("appended", i))) _exit(1);
        Pause(2);
      }
      _exit(0);
    }
    int runs = 0;
    int status = 0;
    for (; waitpid(deliverer, &status, WNOHANG) == 0; ++runs) {
      e2e::RunResult r = e2e::Wait(
          e2e::Start(FakeClockZelta(), g.dir / "run", FakeClockEnvironment(g)), g.dir / "run");
      EXPECT_EQ(r.ExitCode, 0) << r.Output;
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the deliverer failed";
    EXPECT_GE(runs, 2) << "the runs were to meet the deliveries";
    e2e::RunResult last = e2e::Wait(
        e2e::Start(FakeClockZelta(), g.dir / "run", FakeClockEnvironment(g)), g.dir / "run");
    EXPECT_EQ(last.ExitCode, 0) << last.Output;
    EXPECT_EQ(std::filesystem::file_size(g.Box("ivan")), 0u);
    ExpectEachOnce(PacketSubjects(g), written);
  }
}

TEST(ZeltaIn, MailDeliveredDuringTheRunIsInThePacketOrInTheNewMailbox) {
  if (!e2e::HaveFaketime()) GTEST_SKIP() << "faketime is not installed";
  Gateway g;
  e2e::WriteFile(g.Box("ivan"), ManyMessages());
  const int pid = e2e::Start(FakeClockZelta(), g.dir / "run", FakeClockEnvironment(g));
  constexpr std::size_t kAppended = 30;
  for (std::size_t i = 0; i < kAppended; ++i) {
    ASSERT_TRUE(AppendUnder(kAllLocks, g.Box("ivan"), Numbered("appended", i))) << i;
    Pause(20);
  }
  e2e::RunResult r = e2e::Wait(pid, g.dir / "run");
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::map<std::string, int> subjects = PacketSubjects(g);
  const std::string new_mailbox = e2e::ReadFile(g.Box("ivan"));
  for (std::size_t i = 0; i < kManyMessages; ++i)
    EXPECT_EQ(subjects["letter " + std::to_string(i)], 1) << i;
  std::size_t in_packet = 0;
  for (std::size_t i = 0; i < kAppended; ++i) {
    const std::string subject = "appended " + std::to_string(i);
    const bool in_mailbox = new_mailbox.find("Subject: " + subject + "\n") != std::string::npos;
    in_packet += subjects[subject];
    EXPECT_EQ(subjects[subject] + (in_mailbox ? 1 : 0), 1) << subject;
  }
  EXPECT_LT(in_packet, kAppended) << "the run held the mailbox while it read";
}

// SIGTERM while a large mailbox is read: the user's import is abandoned
// within a second (nothing of it left, the mailbox as it was, the rest of
// the users skipped), and a later run imports every message once.
TEST(ZeltaIn, AStopBySignalLeavesNothingAndARerunImportsAll) {
  constexpr std::size_t kLarge = 300000;
  std::string mailbox;
  std::set<std::string> written;
  for (std::size_t i = 0; i < kLarge; ++i) {
    mailbox += Numbered("letter", i);
    written.insert("letter " + std::to_string(i));
  }
  for (const char* extra : {"", "CHARSET UTF-8\n"}) {
    SCOPED_TRACE(extra);
    Gateway g(extra);
    e2e::WriteFile(g.Box("ivan"), mailbox);
    e2e::WriteFile(g.Box("olga"), Numbered("olga's", 0));
    const int pid = e2e::Start(FakeClockZelta(), g.dir / "run", FakeClockEnvironment(g));
    auto working = [&g] {
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(g.dir / "in", ignored))
        if (entry.path().extension() == ".ppp" && entry.file_size(ignored) > 100000) return true;
      return false;
    };
    while (!working() && Running(pid)) std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_TRUE(Running(pid)) << "the import ended before the signal";
    const auto signalled = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    e2e::RunResult r = e2e::Wait(pid, g.dir / "run");
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(1));
    RemoveFakeClockLeftovers(pid);
    EXPECT_EQ(r.ExitCode, 75) << r.Output.substr(0, 200);
    EXPECT_TRUE(r.Output.starts_with(kHead + kInLine + "  ivan: ")) << r.Output.substr(0, 200);
    EXPECT_TRUE(r.Output.ends_with("остановлено, ящик не тронут\n\n")) << r.Output.substr(0, 200);
    EXPECT_EQ(e2e::ListFolder(g.dir / "in"), std::vector<std::string>{});
    EXPECT_FALSE(e2e::Exists(g.Box("ivan.lock")));
    EXPECT_TRUE(e2e::ReadFile(g.Box("ivan")) == mailbox) << "the mailbox was changed";
    EXPECT_EQ(e2e::ReadFile(g.Box("olga")), Numbered("olga's", 0)) << "the rest are skipped";
    EXPECT_EQ(e2e::ReadFile(g.dir / "zelta.seq.in"), "");

    r = e2e::Wait(e2e::Start(FakeClockZelta(), g.dir / "run", FakeClockEnvironment(g)),
                  g.dir / "run");
    EXPECT_EQ(r.ExitCode, 0) << r.Output.substr(0, 200);
    std::set<std::string> all = written;
    all.insert("olga's 0");
    ExpectEachOnce(PacketSubjects(g), all);
  }
}

}  // namespace
