#include "common/standard_options.h"

#include <string>

namespace common {
namespace {

struct OptionName {
  std::string_view Name;
  StandardOption Option;
};

constexpr OptionName kOptions[] = {
    {"--help", StandardOption::kHelp},       {"-h", StandardOption::kHelp},
    {"--version", StandardOption::kVersion}, {"-v", StandardOption::kVersion},
    {"-V", StandardOption::kVersion},        {"--check", StandardOption::kCheck},
};

}  // namespace

StandardOption ParseStandardOption(std::string_view argument) {
  for (const OptionName& option : kOptions)
    if (argument == option.Name) return option.Option;
  // A lone "-" is no option, as in other Unix programs.
  if (argument.size() > 1 && argument.front() == '-') return StandardOption::kUnknown;
  return StandardOption::kNone;
}

std::optional<std::string> StandardAnswer(StandardOption option, std::string_view program,
                                          std::string_view version, std::string_view usage_cp866) {
  if (option == StandardOption::kHelp) return std::string(usage_cp866);
  if (option == StandardOption::kVersion)
    return std::string(program) + " " + std::string(version) + "\n";
  return std::nullopt;
}

}  // namespace common
