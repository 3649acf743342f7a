// Where the gateway's log goes besides the console: syslog(3) (facility
// mail), a file of its own appended to, or the systemd journal reading
// standard error. Texts given here are UTF-8.
#ifndef PLATFORM_SYSTEM_LOG_H_
#define PLATFORM_SYSTEM_LOG_H_

#include <string>
#include <string_view>

namespace platform {

// The syslog priorities the gateway uses, most urgent first.
enum class LogPriority { kErr, kWarning, kNotice, kInfo };

// "err", "warning", "notice", "info": syslog's own names.
std::string_view PriorityName(LogPriority priority);
// The level number of syslog and of the journal's "<N>" prefixes.
int PriorityLevel(LogPriority priority);

// Opens the connection to syslog as ident "zelta", facility mail, with the
// process id; the messages go as given, one per call.
void OpenSystemLog();
void WriteSystemLog(LogPriority priority, std::string_view utf8);

// Opens the file for appending (created with mode 0666 less the umask when
// missing). Returns a descriptor, or -1 with *dos_error set.
int OpenLogFile(std::string_view name, int* dos_error);
// Appends the bytes with one write, so that records of overlapping writers
// never interleave within a line; false when it fails.
bool AppendToLogFile(int fd, std::string_view bytes);

// True when standard error is the journal: JOURNAL_STREAM holds the
// "device:inode" of descriptor 2, as systemd sets it for a service.
bool StandardErrorIsJournal();
// Writes the bytes to standard error as they are.
void WriteStandardError(std::string_view bytes);

// The local time as ISO 8601 with its offset: "2026-12-22T13:00:00+03:00".
std::string LocalTimeStamp();

}  // namespace platform

#endif  // PLATFORM_SYSTEM_LOG_H_
