// The exit of a run that cannot go on: called by main and the Run* loops
// only, with the line of a failure handed up to them.
#ifndef COMMON_FATAL_ERROR_H_
#define COMMON_FATAL_ERROR_H_

#include <string_view>

namespace common {

// Prints the CP866 message and a line end on standard output and ends the
// process with exit code 1. Never returns.
[[noreturn]] void FatalError(std::string_view message);

}  // namespace common

#endif  // COMMON_FATAL_ERROR_H_
