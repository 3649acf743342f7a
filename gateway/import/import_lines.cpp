#include "gateway/import/import_lines.h"

#include "common/cp866.h"
#include "common/files.h"
#include "gateway/run_log.h"
#include "platform/console.h"
#include "platform/file_io.h"

namespace zelta {

using common::operator""_cp866;

std::string RefusalText(const platform::MailboxLock& lock) {
  using Kind = platform::MailboxLock::Kind;
  std::string_view what = " (не обычный файл)"_cp866;
  switch (lock.Refused()) {
    case Kind::kRegular:
      return FailureText("Как открыть "_cp866, lock.Path(), lock.RefusedError());
    case Kind::kSymlink:
      what = " (символическая ссылка)"_cp866;
      break;
    case Kind::kFifo:
      what = " (канал FIFO)"_cp866;
      break;
    case Kind::kFolder:
      what = " (папка)"_cp866;
      break;
    case Kind::kMissing:
    case Kind::kOther:
      break;
  }
  return std::string("Не ящик: "_cp866) + common::ShownName(lock.Path()) + std::string(what);
}

void ConsoleLine::Fail(std::string_view text, platform::LogPriority priority) {
  if (!open_) platform::ConsoleWrite("  ");
  platform::ConsoleWriteLine(text);
  LogLine(priority, open_ ? opening_ + std::string(text) : std::string(text));
  open_ = false;
}

void ConsoleLine::Say(std::string_view text) {
  if (!open_) platform::ConsoleWrite("  ");
  platform::ConsoleWriteLine(text);
  open_ = false;
}

void ConsoleLine::End() {
  if (open_) platform::ConsoleWriteLine("");
  open_ = false;
}

}  // namespace zelta
