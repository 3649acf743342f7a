// Times ScanArticleLists over a folder of list messages:
//   article_scan_bench FOLDER
// prints the seconds of the scan (with the key order of every group, which
// the first page needs) and what it found, and the process's peak memory.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "selector/article_scanner.h"

// VmHWM of /proc/self/status, in megabytes; -1 when it cannot be read.
long PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmHWM:") {
      long kilobytes = -1;
      status >> kilobytes;
      return kilobytes < 0 ? -1 : kilobytes / 1024;
    }
  }
  return -1;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: article_scan_bench FOLDER\n");
    return 2;
  }
  vornik::SelectorConfig config;
  config.NewsFolder = common::ShortString(std::string(argv[1]) + "/");
  config.Friends.Insert({"Friend", "AUTHOR7"});
  vornik::GroupTable groups;
  vornik::UserName user;
  auto start = std::chrono::steady_clock::now();
  common::Failure failure;
  if (!vornik::ScanArticleLists(config, groups, user, nullptr, &failure)) {
    std::fprintf(stderr, "no article lists in %s\n", argv[1]);
    return 1;
  }
  for (std::size_t g = 0; g < groups.Count(); ++g) groups.At(g).Articles.At(0);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::size_t articles = 0;
  for (std::size_t g = 0; g < groups.Count(); ++g) articles += groups.At(g).Articles.Count();
  std::printf("\nscan %.3f s: %zu groups, %zu articles kept\n", took.count(), groups.Count(),
              articles);
  std::printf("peak %ld MB\n", PeakMegabytes());
  return 0;
}
