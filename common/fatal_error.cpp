#include "common/fatal_error.h"

#include "platform/console.h"

namespace common {
namespace {

FatalHandler g_handler = nullptr;

}  // namespace

void FatalError(std::string_view message) {
  if (g_handler != nullptr) g_handler(message);
  platform::ConsoleWriteLine(message);
  platform::ExitProcess(1);
}

void SetFatalHandler(FatalHandler handler) { g_handler = handler; }

}  // namespace common
