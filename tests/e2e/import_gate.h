// For the import's end-to-end tests: a gate of three users (ivan, petr,
// olga) in a temporary folder, numbered mail, and zelta IN on the fake clock
// as a process of its own that a test can signal.
#ifndef TESTS_E2E_IMPORT_GATE_H_
#define TESTS_E2E_IMPORT_GATE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/support/packet_bytes.h"

namespace import_gate {

inline const std::string kHead = "ZELTA  Версия 2.9\n\n";
inline const std::string kInLine = "Из INTERNET в Fido\n";
struct Gateway {
  e2e::TempFolder dir;

  // extra_lines: configuration lines after the others.
  explicit Gateway(const std::string& extra_lines = "") {
    for (const char* folder : {"run", "tmp", "spool", "in", "ivan_out", "uucp/mail/boxes"})
      std::filesystem::create_directories(dir / folder);
    const std::string rmail = e2e::LinkStandInRmail(dir.Path());
    e2e::WriteFile(dir / "ZELTA.CFG",
                   e2e::GateConfigHead("2:5020/1234.0", rmail) +
                       "USER ivan 2:5020/1234.1 Ivan_Petrov " + (dir / "in") + " " +
                       (dir / "ivan_out") +
                       "\n"
                       "USER petr 2:5020/1234.3 Petr " +
                       (dir / "in") + " " + (dir / "ivan_out") +
                       "\n"
                       "USER olga 2:5020/1234.2 Olga " +
                       (dir / "in") + " " + (dir / "ivan_out") +
                       "\n"
                       "AREA fido.talk TALK\nAREA FROMSERVER SRV.MAIL\nAREA NEWSSERVER SRV.NEWS\n"
                       "AREA BADMAIL BAD\n" +
                       extra_lines);
  }
  std::string Box(const std::string& login) const { return dir / ("uucp/mail/boxes/" + login); }
  e2e::RunResult Run(const std::string& parameter) {
    return e2e::RunOnFakeClock(dir.Path(), parameter);
  }
  // The packets of the in folder, by name.
  std::map<std::string, std::string> Packets() const {
    std::map<std::string, std::string> packets;
    for (const std::string& name : e2e::ListFolder(dir / "in"))
      packets[name] = e2e::ReadFile(dir / ("in/" + name));
    return packets;
  }
};

inline constexpr std::size_t kManyMessages = 3000;

inline std::string Numbered(const std::string& kind, std::size_t i) {
  return "From a@b.org Tue Dec 22 09:00:00 2026\nFrom: a@b.org\nSubject: " + kind + " " +
         std::to_string(i) + "\n\nline of " + kind + "\n\n";
}

inline std::string ManyMessages() {
  std::string mailbox;
  for (std::size_t i = 0; i < kManyMessages; ++i) mailbox += Numbered("letter", i);
  return mailbox;
}

// The subjects of the messages of every complete packet (all must be
// well formed), counted.
inline std::map<std::string, int> PacketSubjects(const Gateway& g) {
  std::map<std::string, int> subjects;
  for (const auto& [name, bytes] : g.Packets()) {
    if (!name.ends_with(".pkt")) continue;
    test_support::ParsedPacket parsed = test_support::ParsePacket(bytes);
    EXPECT_TRUE(parsed.WellFormed) << name;
    for (const auto& m : parsed.Messages) ++subjects[m.Subject];
  }
  return subjects;
}

inline std::map<std::string, std::string> ImportEnvironment(const Gateway& g) {
  return e2e::GateEnvironment(g.dir.Path());
}

// zelta itself on the fake clock, without the faketime program in between
// (a signal to that would not reach zelta).
inline std::map<std::string, std::string> FakeClockEnvironment(const Gateway& g) {
  std::map<std::string, std::string> env = ImportEnvironment(g);
  env["LD_PRELOAD"] = "/usr/$LIB/faketime/libfaketime.so.1";
  env["FAKETIME"] = "@2026-12-22 10:00:00 i0.02";
  return env;
}

inline std::vector<std::string> FakeClockZelta() { return {ZELTA_BIN, "IN"}; }

// libfaketime names its shared clock after the process; a killed process
// leaves it behind, and a later faketime of the same pid then fails.
inline void RemoveFakeClockLeftovers(int pid) {
  std::error_code ignored;
  std::filesystem::remove("/dev/shm/sem.faketime_sem_" + std::to_string(pid), ignored);
  std::filesystem::remove("/dev/shm/faketime_shm_" + std::to_string(pid), ignored);
}

inline void Pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// False once the process has ended (a zombie waiting to be reaped included).
inline bool Running(int pid) {
  const std::string stat = e2e::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

// Every subject written once is in exactly one final packet: none lost,
// none twice, none from elsewhere.
inline void ExpectEachOnce(const std::map<std::string, int>& arrived,
                           const std::set<std::string>& written) {
  std::size_t lost = 0, twice = 0;
  for (const std::string& subject : written) {
    auto it = arrived.find(subject);
    if (it == arrived.end())
      ++lost;
    else if (it->second > 1)
      ++twice;
  }
  EXPECT_EQ(lost, 0u) << "of " << written.size();
  EXPECT_EQ(twice, 0u) << "of " << written.size();
  for (const auto& [subject, count] : arrived)
    EXPECT_TRUE(written.count(subject)) << "never written: " << subject;
}

}  // namespace import_gate

#endif  // TESTS_E2E_IMPORT_GATE_H_
