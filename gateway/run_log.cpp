#include "gateway/run_log.h"

#include <string>

#include "common/cp866.h"
#include "common/files.h"
#include "platform/ascii_case.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/host_path.h"

namespace zelta {
namespace {

using common::operator""_cp866;

// clang 14 cannot build a std::string straight from the literal operator.
constexpr std::string_view kCannotOpen = "Как открыть "_cp866;

enum class Target { kNone, kSyslog, kFile, kJournal };

struct RunLog {
  Target target = Target::kNone;
  int fd = -1;
};

RunLog& TheLog() {
  static RunLog log;
  return log;
}

void AppendQuoted(std::string_view key, std::string_view value, std::string* out) {
  out->append(" ").append(key).append("=\"");
  for (char c : value) {
    if (c == '"' || c == '\\') {
      *out += '\\';
      *out += c;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      *out += ' ';
    } else {
      *out += c;
    }
  }
  *out += '"';
}

void Write(LogPriority priority, std::string_view cp866) {
  RunLog& log = TheLog();
  switch (log.target) {
    case Target::kNone:
      return;
    case Target::kSyslog:
      platform::WriteSystemLog(priority, LogText(cp866));
      return;
    case Target::kFile:
      // A log that fails now has nowhere to say so: the console has the line.
      platform::AppendToLogFile(
          log.fd, FormatFileLine(platform::LocalTimeStamp(), priority, LogText(cp866)));
      return;
    case Target::kJournal:
      if (priority == LogPriority::kErr || priority == LogPriority::kWarning)
        platform::WriteStandardError(FormatJournalLine(priority, LogText(cp866)));
      return;
  }
}

}  // namespace

std::string FormatMessageRecord(const MessageRecord& record) {
  std::string text(record.Direction);
  AppendQuoted("login", record.Login, &text);
  AppendQuoted("msgid", record.Msgid, &text);
  AppendQuoted("message-id", record.MessageId, &text);
  AppendQuoted("from", record.From, &text);
  AppendQuoted(record.News ? "newsgroups" : "to", record.To, &text);
  text += " bytes=" + std::to_string(record.Bytes);
  AppendQuoted("result", record.Result, &text);
  return text;
}

std::string LogText(std::string_view cp866) {
  if (platform::IsAscii(cp866)) return std::string(cp866);
  static platform::CharsetConverter to_utf8("CP866", "UTF-8");
  std::string utf8;
  to_utf8.Convert(cp866, &utf8);
  return utf8;
}

std::string FormatFileLine(std::string_view stamp, LogPriority priority, std::string_view utf8) {
  std::string line(stamp);
  line.append(" ").append(platform::PriorityName(priority)).append(" ").append(utf8);
  line += '\n';
  return line;
}

std::string FormatJournalLine(LogPriority priority, std::string_view utf8) {
  std::string line = "<" + std::to_string(platform::PriorityLevel(priority)) + ">";
  line.append(utf8);
  line += '\n';
  return line;
}

void StartRunLog() {
  if (platform::StandardErrorIsJournal()) TheLog().target = Target::kJournal;
}

bool OpenRunLog(const common::ShortString& setting, common::Failure* failure) {
  RunLog& log = TheLog();
  if (setting.empty()) return true;
  if (platform::EqualIgnoringAsciiCase(setting.view(), "syslog")) {
    platform::OpenSystemLog();
    log.target = Target::kSyslog;
    return true;
  }
  int dos_error = 0;
  log.fd = platform::OpenLogFile(setting.view(), &dos_error);
  if (log.fd < 0) {
    return common::Fail(failure, common::FileFailure(kCannotOpen, setting.view(), dos_error));
  }
  log.target = Target::kFile;
  return true;
}

bool RunLogKeepsMessages() {
  const Target target = TheLog().target;
  return target == Target::kSyslog || target == Target::kFile;
}

void ShowFailure(LogPriority priority, std::string_view cp866_line) {
  platform::ConsoleWriteLine(cp866_line);
  Write(priority, cp866_line);
}

void LogLine(LogPriority priority, std::string_view cp866) { Write(priority, cp866); }

void LogMessage(LogPriority priority, const MessageRecord& record) {
  if (TheLog().target != Target::kNone) Write(priority, FormatMessageRecord(record));
}

}  // namespace zelta
