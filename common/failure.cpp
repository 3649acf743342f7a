#include "common/failure.h"

#include <utility>

#include "platform/file_io.h"
#include "platform/host_path.h"

namespace common {

std::string FailureText(std::string_view question, std::string_view name, int dos_error) {
  return std::string(question) + platform::ShownPath(name) + "? (" +
         platform::DosErrorReason(dos_error) + ")";
}

Failure FileFailure(std::string_view question, std::string_view name, int dos_error) {
  return Failure{FailureText(question, name, dos_error), std::string(name), dos_error};
}

Failure MessageFailure(std::string_view message) { return Failure{std::string(message), {}, 0}; }

bool Fail(Failure* out, Failure failure) {
  if (out != nullptr) *out = std::move(failure);
  return false;
}

}  // namespace common
