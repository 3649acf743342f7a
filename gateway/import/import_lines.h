// The console lines of the import's failures: each names the host path and
// the system's reason, and ends the user's line; a second failure of the
// same user gets an indented line of its own.
#ifndef GATEWAY_IMPORT_IMPORT_LINES_H_
#define GATEWAY_IMPORT_IMPORT_LINES_H_

#include <string>
#include <string_view>

#include "common/files.h"
#include "platform/mailbox_lock.h"
#include "platform/system_log.h"

namespace zelta {

// "Как удалить /home/ivan/fido/out/0001.pkt? (Read-only file system)".
using common::FailureText;

// Why a mailbox was refused (after MailboxLock::Outcome::kRefused).
std::string RefusalText(const platform::MailboxLock& lock);

// Not safe for concurrent use: the main thread's.
class ConsoleLine {
 public:
  // begun: the line's opening is already on the console.
  explicit ConsoleLine(bool begun) : open_(begun) {}
  // The opening ("ivan: ") is on the console; the log gets it too, with
  // the failure that ends this line.
  explicit ConsoleLine(std::string opening) : open_(true), opening_(std::move(opening)) {}
  // A failure: shown and logged at the priority (run_log).
  void Fail(std::string_view text, platform::LogPriority priority);
  // Shown only: no failure.
  void Say(std::string_view text);
  // Ends the line when it is still open.
  void End();

 private:
  bool open_;
  std::string opening_;
};

}  // namespace zelta

#endif  // GATEWAY_IMPORT_IMPORT_LINES_H_
