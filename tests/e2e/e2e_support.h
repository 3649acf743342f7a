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
