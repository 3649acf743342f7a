// The run's log, beside the console: one record per message handed over,
// imported or returned to its sender, and one per failure line the console
// shows. LOG names syslog or a file; without it, when standard error is the
// journal, the failures at err and warning go there with the journal's
// "<N>" prefixes. Records are CP866 inside and written as UTF-8.
//
// Not safe for concurrent use: the run's main thread opens and writes it.
#ifndef GATEWAY_RUN_LOG_H_
#define GATEWAY_RUN_LOG_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/short_string.h"
#include "platform/system_log.h"

namespace zelta {

using platform::LogPriority;

// What the log says of one message; the texts are CP866.
struct MessageRecord {
  std::string_view Direction;  // "out", "in" or "return"
  std::string Login;
  std::string Msgid;
  std::string MessageId;
  std::string From;
  std::string To;     // the recipients, or the newsgroups when News
  bool News = false;  // echomail out, an article in
  std::uint64_t Bytes = 0;
  std::string Result;  // "handed over", "waits: ...", "imported into ..."
};

// out login=ivan msgid="..." message-id="..." from="..." to="..." bytes=N
// result="..."; values quoted with '"' and '\' escaped and control bytes as
// blanks, so one record is one line.
std::string FormatMessageRecord(const MessageRecord& record);
// CP866 as UTF-8, converted as the console does it for a UTF-8 locale.
std::string LogText(std::string_view cp866);
// A line of a LOG file: the time stamp, the priority's name, the text, LF.
std::string FormatFileLine(std::string_view stamp, LogPriority priority, std::string_view utf8);
// A line for the journal on standard error: "<3>text" and LF.
std::string FormatJournalLine(LogPriority priority, std::string_view utf8);

// Before the configuration is read: the journal when standard error is it,
// so that the failures that end the run early are logged there too.
void StartRunLog();
// Opens what the LOG setting names, once per run: empty for none, "syslog"
// (any case) for syslog, else a file appended to. False, with the failure,
// when the file cannot be opened: nothing is logged then.
bool OpenRunLog(const common::ShortString& setting, common::Failure* failure);
// True when message records are written anywhere (a LOG is open).
bool RunLogKeepsMessages();

// The console line of a failure (as ConsoleWriteLine writes it), and the
// same text logged at the priority.
void ShowFailure(LogPriority priority, std::string_view cp866_line);
// Logs the text without showing it.
void LogLine(LogPriority priority, std::string_view cp866);
void LogMessage(LogPriority priority, const MessageRecord& record);

}  // namespace zelta

#endif  // GATEWAY_RUN_LOG_H_
