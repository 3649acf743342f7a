#include "platform/system_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/file_io.h"
#include "platform/host_path.h"

namespace platform {
namespace {

struct PriorityEntry {
  LogPriority Priority;
  std::string_view Name;
  int Level;
};

constexpr PriorityEntry kPriorities[] = {
    {LogPriority::kErr, "err", LOG_ERR},
    {LogPriority::kWarning, "warning", LOG_WARNING},
    {LogPriority::kNotice, "notice", LOG_NOTICE},
    {LogPriority::kInfo, "info", LOG_INFO},
};

const PriorityEntry& EntryOf(LogPriority priority) {
  for (const PriorityEntry& entry : kPriorities)
    if (entry.Priority == priority) return entry;
  return kPriorities[0];
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ParseNumber(std::string_view text, unsigned long long* value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string_view PriorityName(LogPriority priority) { return EntryOf(priority).Name; }
int PriorityLevel(LogPriority priority) { return EntryOf(priority).Level; }

void OpenSystemLog() { openlog("zelta", LOG_PID, LOG_MAIL); }

void WriteSystemLog(LogPriority priority, std::string_view utf8) {
  syslog(PriorityLevel(priority), "%.*s", static_cast<int>(utf8.size()), utf8.data());
}

int OpenLogFile(std::string_view name, int* dos_error) {
  const std::string path = HostPathForCreate(name);
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    *dos_error = DosErrorForPath(errno, path);
    return -1;
  }
  return fd;
}

bool AppendToLogFile(int fd, std::string_view bytes) { return WriteAll(fd, bytes); }

bool StandardErrorIsJournal() {
  const char* value = std::getenv("JOURNAL_STREAM");
  if (value == nullptr) return false;
  std::string_view text(value);
  std::size_t colon = text.find(':');
  unsigned long long device = 0, inode = 0;
  if (colon == std::string_view::npos || !ParseNumber(text.substr(0, colon), &device) ||
      !ParseNumber(text.substr(colon + 1), &inode))
    return false;
  struct stat info;
  if (fstat(STDERR_FILENO, &info) != 0) return false;
  return static_cast<unsigned long long>(info.st_dev) == device &&
         static_cast<unsigned long long>(info.st_ino) == inode;
}

void WriteStandardError(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes); }

std::string LocalTimeStamp() {
  std::time_t now = std::time(nullptr);
  struct tm local;
  // localtime_r need not read TZ again; tzset makes it the zone of now.
  tzset();
  localtime_r(&now, &local);
  char text[40];
  std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  // strftime gives "+0300"; ISO 8601's extended form writes "+03:00".
  if (n < 5) return std::string(text, n);
  std::string stamp(text, n - 2);
  stamp += ':';
  stamp.append(text + n - 2, 2);
  return stamp;
}

}  // namespace platform
