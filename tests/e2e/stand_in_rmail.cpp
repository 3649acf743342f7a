// Stands in for the UUCP mail program in the end-to-end tests. Each run
// records its arguments (one a line) and its standard input as the next free
// pair NNNN.args and NNNN.mail in the folder named by STAND_IN_SPOOL, then
// ends with the status in STAND_IN_STATUS, or by the signal in
// STAND_IN_SIGNAL, or with 0.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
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
  if (!Env("STAND_IN_SIGNAL").empty()) {
    std::signal(std::atoi(Env("STAND_IN_SIGNAL").c_str()), SIG_DFL);
    std::raise(std::atoi(Env("STAND_IN_SIGNAL").c_str()));
  }
  return std::atoi(Env("STAND_IN_STATUS").c_str());
}
