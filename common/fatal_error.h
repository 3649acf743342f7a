// The one exit path for conditions a program cannot handle.
#ifndef COMMON_FATAL_ERROR_H_
#define COMMON_FATAL_ERROR_H_

#include <string_view>

namespace common {

// Prints the CP866 message and a line end on standard output and ends the
// process with exit code 1. Never returns.
[[noreturn]] void FatalError(std::string_view message);

// For harnesses (fuzz targets) that must survive a fatal error: the handler
// runs instead of printing and exiting, and must not return (it may throw or
// jump). Pass nullptr to restore the normal behaviour.
using FatalHandler = void (*)(std::string_view message);
void SetFatalHandler(FatalHandler handler);

}  // namespace common

#endif  // COMMON_FATAL_ERROR_H_
