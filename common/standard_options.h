// The options that every program answers alike: --help (-h), --version (-v,
// -V) and --check.
#ifndef COMMON_STANDARD_OPTIONS_H_
#define COMMON_STANDARD_OPTIONS_H_

#include <optional>
#include <string>
#include <string_view>

namespace common {

enum class StandardOption {
  kNone,     // no option: the program's own parameter
  kHelp,     // --help or -h
  kVersion,  // --version, -v or -V
  kCheck,    // --check: the program checks its setup (its own answer)
  kUnknown,  // any other word starting with '-'
};

StandardOption ParseStandardOption(std::string_view argument);

// The answer to kHelp (the usage text) or kVersion ("<program> <version>"
// and a line end), which main prints before it ends with exit code 0;
// nothing for the other kinds (kCheck included).
std::optional<std::string> StandardAnswer(StandardOption option, std::string_view program,
                                          std::string_view version, std::string_view usage_cp866);

}  // namespace common

#endif  // COMMON_STANDARD_OPTIONS_H_
