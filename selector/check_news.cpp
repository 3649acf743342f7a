#include "selector/check_news.h"

#include <string_view>

#include "common/cp866.h"
#include "common/fatal_error.h"
#include "platform/console.h"
#include "platform/file_access.h"
#include "platform/file_io.h"
#include "platform/host_path.h"

namespace vornik {
namespace {

using common::operator""_cp866;

constexpr std::string_view kNewsFolder = "папка NEWS "_cp866;

std::string Problem(std::string_view folder, std::string_view reason) {
  return std::string(kNewsFolder) + platform::ShownPath(folder) + " (" + std::string(reason) + ")";
}

}  // namespace

std::vector<std::string> CheckNewsFolder(const SelectorConfig& config) {
  const std::string_view folder = config.NewsFolder.view();
  int dos_error = 0;
  platform::EntryKind kind = platform::GetEntryKind(folder, true, &dos_error);
  if (kind == platform::EntryKind::kMissing)
    return {Problem(folder, platform::DosErrorReason(dos_error))};
  if (kind != platform::EntryKind::kFolder) return {Problem(folder, "не папка"_cp866)};
  // The lists are read and deleted, the request is written beside them.
  const int mode = platform::kMayRead | platform::kMayWrite | platform::kMayExecute;
  if (!platform::MayAccess(folder, mode, &dos_error))
    return {Problem(folder, platform::DosErrorReason(dos_error))};
  return {};
}

int RunCheck() {
  SelectorConfig config;
  common::Failure failure;
  if (!config.Load(&failure)) common::FatalError(failure.Message);
  const std::vector<std::string> problems = CheckNewsFolder(config);
  for (const std::string& line : problems) platform::ConsoleWriteLine(line);
  if (problems.empty()) platform::ConsoleWriteLine("Настройка в порядке"_cp866);
  return problems.empty() ? 0 : 1;
}

}  // namespace vornik
