#include "common/fatal_error.h"

#include "platform/console.h"

namespace common {
void FatalError(std::string_view message) {
  platform::ConsoleWriteLine(message);
  platform::ExitProcess(1);
}

}  // namespace common
