#include "tests/e2e/e2e_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/byte_files.h"

extern char** environ;

namespace e2e {

RunResult Run(const std::vector<std::string>& argv, const std::string& cwd,
              const std::map<std::string, std::string>& env, const std::string& stdin_file) {
  return Wait(Start(argv, cwd, env, stdin_file), cwd);
}

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : env) {
    if (v.empty())
      vars.erase(k);
    else
      vars[k] = v;
  }
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : vars) env_strings.push_back(k + "=" + v);
  return env_strings;
}

int Start(const std::vector<std::string>& argv, const std::string& cwd,
          const std::map<std::string, std::string>& env, const std::string& stdin_file) {
  std::vector<std::string> env_strings = EnvironmentWith(env);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);

  std::string out_path = cwd + "/.e2e-output";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(
      &actions, 0, stdin_file.empty() ? "/dev/null" : stdin_file.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

RunResult Wait(int pid, const std::string& cwd) {
  std::string out_path = cwd + "/.e2e-output";
  RunResult result;
  int status = 0;
  waitpid(pid, &status, 0);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.Output = ReadFile(out_path);
  unlink(out_path.c_str());
  return result;
}

std::string ReadFile(const std::string& path) { return test_support::ReadBytes(path); }

void WriteFile(const std::string& path, const std::string& bytes) {
  test_support::WriteBytes(path, bytes);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

void MakeFolder(const std::string& path) { std::filesystem::create_directories(path); }

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names = test_support::ListNames(path);
  names.erase(std::remove(names.begin(), names.end(), ".e2e-output"), names.end());
  return names;
}

std::map<std::string, std::string> GateEnvironment(const std::string& folder) {
  return {{"ZELTA", folder},
          {"TEMP", folder + "/tmp"},
          {"STAND_IN_SPOOL", folder + "/spool"},
          {"TZ", "UTC"},
          {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
}

RunResult RunOnFakeClock(const std::string& folder, const std::string& parameter,
                         const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> env = GateEnvironment(folder);
  for (const auto& [name, value] : extra) env[name] = value;
  RunResult r;
  for (int attempt = 0; attempt < 5; ++attempt) {
    r = Run({"faketime", "-f", "@2026-12-22 10:00:00 i0.01", ZELTA_BIN, parameter}, folder + "/run",
            env);
    if (r.Output.find("faketime: sem_open") == std::string::npos) break;
  }
  return r;
}

std::vector<std::string> SpooledMails(const std::string& spool) {
  std::vector<std::string> paths;
  for (const std::string& name : ListFolder(spool))
    if (name.ends_with(".mail")) paths.push_back(spool + "/" + name);
  return paths;
}

std::string GateConfigHead(const std::string& address, const std::string& rmail) {
  return "GATE gate.example.org " + address +
         " Zelta_Gate\n"
         "ORGANIZATION Example Point\nTIMEZONE +0300\n"
         "SERVER news@srv.example.org\nNEWSSUBJECT Lists\nRMAIL " +
         rmail + "\n";
}

void MakeCrashmailPoint(const std::string& folder, const CrashmailPoint& point) {
  std::string area_folder = point.Area;
  std::transform(area_folder.begin(), area_folder.end(), area_folder.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  for (const char* d :
       {"inbound", "outbound", "tmp", "pktcreate", "packets", "msg/netmail", "msg/bad"})
    std::filesystem::create_directories(folder + "/" + d);
  std::filesystem::create_directories(folder + "/msg/" + area_folder);
  const std::string& r = folder;
  const std::string& a = point.Address;
  WriteFile(folder + "/crashmail.prefs", "SYSOP \"" + point.Sysop + "\"\nLOGFILE \"" + r +
                                             "/crashmail.log\"\nLOGLEVEL 6\n"
                                             "DUPEFILE \"" +
                                             r +
                                             "/crashmail.dupes\" 2000\nDUPEMODE BAD\n"
                                             "MAXPKTSIZE 0\nMAXBUNDLESIZE 0\nDEFAULTZONE 2\n"
                                             "INBOUND \"" +
                                             r + "/inbound\"\nOUTBOUND \"" + r +
                                             "/outbound\"\n"
                                             "TEMPDIR \"" +
                                             r + "/tmp\"\nCREATEPKTDIR \"" + r +
                                             "/pktcreate\"\n"
                                             "PACKETDIR \"" +
                                             r + "/packets\"\nSTATSFILE \"" + r +
                                             "/crashmail.stats\"\n"
                                             "FORCEINTL\nIMPORTEMPTYNETMAIL\nIMPORTSEENBY\n"
                                             "AKA " +
                                             a + "\nDOMAIN \"fidonet\"\nNODE " + point.Gate +
                                             " \"\" \"\" PACKNETMAIL\n"
                                             "ROUTE \"*:*/*.*\" \"" +
                                             point.Gate + "\" " + a + "\nNETMAIL \"NETMAIL\" " + a +
                                             " MSG \"" + r + "/msg/netmail\"\nAREA \"BAD\" " + a +
                                             " MSG \"" + r + "/msg/bad\"\nAREA \"" + point.Area +
                                             "\" " + a + " MSG \"" + r + "/msg/" + area_folder +
                                             "\"\nEXPORT %" + point.Gate + "\n");
}

std::string StoredMessagesText(const std::string& folder, const std::string& area) {
  std::string all;
  const std::string area_folder = folder + "/msg/" + area;
  for (const std::string& name : ListFolder(area_folder))
    if (name.ends_with(".msg")) all += ReadFile(area_folder + "/" + name);
  return all;
}

std::string LinkStandInRmail(const std::string& folder) {
  const std::string rmail = folder + "/uucp/rmail";
  std::filesystem::create_symlink(STAND_IN_RMAIL, rmail);
  return rmail;
}

bool HaveFaketime() { return std::system("command -v faketime >/dev/null 2>&1") == 0; }

}  // namespace e2e
