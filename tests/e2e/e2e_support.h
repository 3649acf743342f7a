// Running the built programs in a fresh temporary folder.
#ifndef TESTS_E2E_E2E_SUPPORT_H_
#define TESTS_E2E_E2E_SUPPORT_H_

#include <map>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
  int ExitCode = -1;
  std::string Output;  // standard output and standard error, as bytes
};

// A fresh folder, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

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

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
void MakeFolder(const std::string& path);
// Names in a folder, sorted.
std::vector<std::string> ListFolder(const std::string& path);
// True when the faketime program is on PATH.
bool HaveFaketime();

}  // namespace e2e

#endif  // TESTS_E2E_E2E_SUPPORT_H_
