// The one form of an error below the run loop: a value handed back to the
// caller, who decides whether it ends a message, a user or the whole run.
// Library code never ends the process: only main and the Run* loops do
// (common::FatalError, or zelta's main, which logs the line too), with
// Message as the line.
#ifndef COMMON_FAILURE_H_
#define COMMON_FAILURE_H_

#include <string>
#include <string_view>

namespace common {

// What failed, as the console line says it; for a file, the name and the
// system's reason too, so a caller may decide by them without parsing text.
struct Failure {
  std::string Message;  // the whole CP866 line, without the line end
  std::string Path;     // the file's name (DOS form or host path), empty when none
  int DosError = 0;     // the system's reason (platform/file_io.h), 0 when none
};

// The line of a failed file operation: the question (such as "Как создать "),
// the name's host path, "?" and the system's reason in parentheses.
std::string FailureText(std::string_view question, std::string_view name, int dos_error);
// A failed file operation, its Message FailureText.
Failure FileFailure(std::string_view question, std::string_view name, int dos_error);
// A failure that names no file.
Failure MessageFailure(std::string_view message);

// For the functions that report through an optional Failure*: stores the
// failure when the caller asked for it and returns false.
bool Fail(Failure* out, Failure failure);

}  // namespace common

#endif  // COMMON_FAILURE_H_
