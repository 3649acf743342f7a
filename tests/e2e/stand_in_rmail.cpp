// Stands in for the UUCP mail program in the end-to-end tests. A run that
// takes its mail records its arguments (one a line) and its standard input
// as the next free pair NNNN.args and NNNN.mail in the folder named by
// STAND_IN_SPOOL and ends with 0. A failing run records nothing: it sleeps
// STAND_IN_HANG seconds, writes STAND_IN_STDERR to standard error, then ends
// by the signal in STAND_IN_SIGNAL or with the status in STAND_IN_STATUS (0
// takes the mail after all). A run fails when STAND_IN_SIGNAL,
// STAND_IN_STATUS or STAND_IN_HANG is set, and, when given, only if its
// arguments include the address STAND_IN_ONLY_FOR, and only for the first
// STAND_IN_FAIL_RUNS runs counted in the file STAND_IN_COUNT.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The next free stem, taken by creating its .mail file exclusively, so that
// runs at the same time never share one.
std::string NextStem(const std::string& spool) {
  for (int n = 1;; ++n) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "%04d", n);
    std::string path = spool + "/" + stem;
    if (std::FILE* taken = std::fopen((path + ".mail").c_str(), "wx")) {
      std::fclose(taken);
      return path;
    }
  }
}

// Counts this run in the file and says whether it is one of the first
// limit runs.
bool AmongFirstRuns(const std::string& count_file, int limit) {
  int runs = 0;
  if (std::FILE* in = std::fopen(count_file.c_str(), "r")) {
    if (std::fscanf(in, "%d", &runs) != 1) runs = 0;
    std::fclose(in);
  }
  if (std::FILE* out = std::fopen(count_file.c_str(), "w")) {
    std::fprintf(out, "%d\n", runs + 1);
    std::fclose(out);
  }
  return runs < limit;
}

bool Fails(int argc, char** argv) {
  if (Env("STAND_IN_SIGNAL").empty() && Env("STAND_IN_STATUS").empty() &&
      Env("STAND_IN_HANG").empty())
    return false;
  const std::string only_for = Env("STAND_IN_ONLY_FOR");
  if (!only_for.empty()) {
    bool named = false;
    for (int i = 1; i < argc; ++i) named = named || only_for == argv[i];
    if (!named) return false;
  }
  if (!Env("STAND_IN_FAIL_RUNS").empty())
    return AmongFirstRuns(Env("STAND_IN_COUNT"), std::atoi(Env("STAND_IN_FAIL_RUNS").c_str()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (Fails(argc, argv)) {
    if (!Env("STAND_IN_HANG").empty())
      std::this_thread::sleep_for(std::chrono::seconds(std::atoi(Env("STAND_IN_HANG").c_str())));
    std::cerr << Env("STAND_IN_STDERR");
    std::cerr.flush();
    if (!Env("STAND_IN_SIGNAL").empty()) {
      std::signal(std::atoi(Env("STAND_IN_SIGNAL").c_str()), SIG_DFL);
      std::raise(std::atoi(Env("STAND_IN_SIGNAL").c_str()));
    }
    const int status = std::atoi(Env("STAND_IN_STATUS").c_str());
    if (status != 0) return status;
  }
  std::string spool = Env("STAND_IN_SPOOL");
  if (!spool.empty()) {
    std::string stem = NextStem(spool);
    std::ofstream mail(stem + ".mail", std::ios::binary);
    mail << input;
    mail.close();
    // The args file goes last: its existence marks the pair as complete.
    std::ofstream args(stem + ".args", std::ios::binary);
    for (int i = 1; i < argc; ++i) args << argv[i] << '\n';
  }
  return 0;
}
