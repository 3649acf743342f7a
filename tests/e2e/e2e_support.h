// Running the built programs in a fresh temporary folder.
#ifndef TESTS_E2E_E2E_SUPPORT_H_
#define TESTS_E2E_E2E_SUPPORT_H_

#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace e2e {

struct RunResult {
  int ExitCode = -1;
  std::string Output;  // standard output and standard error, as bytes
};

using TempFolder = test_support::TestFolder;

// Runs argv[0] with the arguments, in folder cwd, with the environment
// variables set (an empty value unsets one), standard input from /dev/null
// (or from stdin_file when given), and collects its output.
RunResult Run(const std::vector<std::string>& argv, const std::string& cwd,
              const std::map<std::string, std::string>& env = {},
              const std::string& stdin_file = "");

// This process's environment with env's variables set (an empty value
// unsets one), as NAME=VALUE strings.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& env);

// Run without the wait: the process id, for Wait or a signal.
int Start(const std::vector<std::string>& argv, const std::string& cwd,
          const std::map<std::string, std::string>& env = {}, const std::string& stdin_file = "");
// Waits for a process of Start in folder cwd and collects its output.
RunResult Wait(int pid, const std::string& cwd);

// test_support's ReadBytes and WriteBytes.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
void MakeFolder(const std::string& path);
// Names in a folder, sorted, without the runs' own output file.
std::vector<std::string> ListFolder(const std::string& path);
// The paths of the messages the stand-in mail program took into spool, in
// the order it took them.
std::vector<std::string> SpooledMails(const std::string& spool);
// The environment of a zelta run on a test gate in folder: its ZELTA.CFG,
// TEMP and the stand-in mail program's spool there, the clock in UTC, and a
// sanitizer runtime that tolerates the preloaded faketime.
std::map<std::string, std::string> GateEnvironment(const std::string& folder);
// zelta PARAMETER in folder/run with GateEnvironment (and extra), on a fake
// clock that starts at 2026-12-22 10:00:00 on each run and steps 0.01 s a
// reading. The faketime wrapper names a semaphore after its pid and fails
// when a killed wrapper of the same pid left one behind; hundreds of runs
// meet that now and then, so such a run is tried again, with a new pid.
RunResult RunOnFakeClock(const std::string& folder, const std::string& parameter,
                         const std::map<std::string, std::string>& extra = {});
// The lines every test gate's ZELTA.CFG begins with: GATE gate.example.org
// at address, the organization, TIMEZONE +0300, the server, the news
// subject and RMAIL rmail.
std::string GateConfigHead(const std::string& address, const std::string& rmail);
// The stand-in mail program linked as folder/uucp/rmail (uucp/ exists);
// gives that path.
std::string LinkStandInRmail(const std::string& folder);
// A scratch FidoNet point for crashmail in folder: its sysop, its address,
// the gate that is its uplink and the tag of its one echo area. Makes the
// folders crashmail uses (the area's messages go to msg/<tag in lower case>,
// netmail and bad ones to msg/netmail and msg/bad) and writes
// folder/crashmail.prefs.
struct CrashmailPoint {
  std::string Sysop;
  std::string Address;
  std::string Gate;
  std::string Area;
};
void MakeCrashmailPoint(const std::string& folder, const CrashmailPoint& point);
// The texts of the stored messages in folder/msg/area, one after the other.
std::string StoredMessagesText(const std::string& folder, const std::string& area);
// True when the faketime program is on PATH.
bool HaveFaketime();

}  // namespace e2e

#endif  // TESTS_E2E_E2E_SUPPORT_H_
