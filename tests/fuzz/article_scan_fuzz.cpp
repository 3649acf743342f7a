// Scans a folder of stored messages cut from the input at "@@@\n" marks,
// then requests every other article. Checks that the tables come out
// sorted without duplicates and that no input crashes the scanner or the
// request writer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "selector/article_scanner.h"
#include "selector/marked_totals.h"
#include "selector/request_writer.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckTables(const vornik::GroupTable& groups) {
  Check(!groups.Empty());
  for (std::size_t g = 0; g < groups.Count(); ++g) {
    const vornik::ArticleTable& articles = groups.At(g).Articles;
    if (g > 0) Check(groups.At(g - 1).Name.view() < groups.At(g).Name.view());
    Check(!articles.Empty());
    for (std::size_t a = 0; a < articles.Count(); ++a) {
      Check(articles.At(a).SizeText().size() <= vornik::ArticleEntry::kSizeTextMax);
      if (a > 0) Check(articles.At(a - 1).SubjectView() < articles.At(a).SubjectView());
    }
  }
}

void WriteMessages(const std::filesystem::path& folder, std::string_view input) {
  constexpr std::string_view kMark = "@@@\n";
  int number = 1;
  while (!input.empty() && number < 20) {
    std::size_t end = input.find(kMark);
    std::string_view piece = input.substr(0, end);
    std::ofstream(folder / (std::to_string(number++) + ".msg"), std::ios::binary)
        .write(piece.data(), static_cast<std::streamsize>(piece.size()));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + kMark.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("article-scan-fuzz-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  WriteMessages(folder, std::string_view(reinterpret_cast<const char*>(data), size));

  vornik::SelectorConfig config;
  config.NewsFolder = common::ShortString(folder.string() + "/");
  config.Friends.Insert({"Friend", "VASYA"});
  config.Friends.Insert({"Other", "\x80\xA0"});
  vornik::GroupTable groups;
  vornik::UserName user;
  vornik::ListFiles lists;
  common::Failure failure;
  // No lists is a returned failure, as is a request that cannot be made.
  if (!vornik::ScanArticleLists(config, groups, user, &lists, &failure)) {
    Check(!failure.Message.empty());
    return 0;
  }
  CheckTables(groups);
  vornik::MarkedTotals totals;
  bool mark = true;
  for (std::size_t g = 0; g < groups.Count(); ++g) {
    vornik::ArticleTable& articles = groups.At(g).Articles;
    for (std::size_t a = 0; a < articles.Count(); ++a, mark = !mark)
      if (mark) totals.Toggle(articles.At(a));
  }
  if (!vornik::WriteRequest(config, groups, user, totals, lists, &failure))
    Check(!failure.Message.empty());
  return 0;
}
