// Times ScanArticleLists over a folder of list messages:
//   article_scan_bench FOLDER
// prints the seconds of the scan and what it found.
#include <chrono>
#include <cstdio>
#include <string>

#include "selector/article_scanner.h"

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
  vornik::ScanArticleLists(config, groups, user);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::size_t articles = 0;
  for (std::size_t g = 0; g < groups.Count(); ++g) articles += groups.At(g).Articles.Count();
  std::printf("\nscan %.3f s: %zu groups, %zu articles kept\n", took.count(), groups.Count(),
              articles);
  return 0;
}
