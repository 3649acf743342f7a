// The options that every program answers alike: --help (-h), --version (-v,
// -V) and --check.
#ifndef COMMON_STANDARD_OPTIONS_H_
#define COMMON_STANDARD_OPTIONS_H_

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

// Answers kHelp (the usage text) or kVersion ("<program> <version>") on
// standard output and ends the process with exit code 0; returns for the
// other kinds (kCheck included).
void AnswerStandardOption(StandardOption option, std::string_view program, std::string_view version,
                          std::string_view usage_cp866);

}  // namespace common

#endif  // COMMON_STANDARD_OPTIONS_H_
