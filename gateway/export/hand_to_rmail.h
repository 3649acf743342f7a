// One run of the UUCP mail program per exported message, and what its
// answer means for the message.
#ifndef GATEWAY_EXPORT_HAND_TO_RMAIL_H_
#define GATEWAY_EXPORT_HAND_TO_RMAIL_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/short_string.h"
#include "platform/child_process.h"

namespace zelta {

struct RmailCommand {
  std::string Program;            // first word of the configured path
  std::vector<std::string> Args;  // argv[1]...
};

// The program and argument vector for one message: the further words of
// rmail_path, "-i", "-Z", "-f", the login, "--" (so that no recipient word
// is taken for an option) and the recipients, one argument each.
RmailCommand BuildRmailCommand(const common::ShortString& rmail_path,
                               const common::ShortString& login,
                               const std::vector<std::string>& recipients);

// RmailPath as the console shows it: the program's host path and its
// further words.
std::string ShownRmailPath(const common::ShortString& rmail_path);

enum class RmailVerdict {
  kHandedOver,  // status 0
  // 65, 67, 68 or 77: the message will never go; it goes back to its sender.
  kRefused,
  // Anything else: the mail program cannot take mail now, and this message
  // and those after it wait for a later run.
  kNotNow,
};

struct RmailAnswer {
  RmailVerdict Verdict = RmailVerdict::kHandedOver;
  // The console line about a message not handed over; empty otherwise.
  std::string Failure;
  // What happened, for the text of a returned message: "Код #67 (адресат
  // неизвестен)", a failed start or a time-out.
  std::string Reason;
  // The DOS error number of a failed start (2: no such program), else 0.
  int StartError = 0;
  // The start of what the mail program wrote on its standard error.
  std::string ErrorOutput;
  // kNotNow for a reason a later run mends by itself (status 75, a time-out,
  // a stop asked for); otherwise the operator must look.
  bool RetryMends = false;
  // The run was asked to stop meanwhile and the mail program was killed.
  bool Stopped = false;
  // Processes the mail program left behind may still read its input.
  bool InputStillHeld = false;
};

// The meaning of a mail program's exit status (sysexits, or a signal for
// 129 and more); empty for a status without one.
std::string StatusMeaning(int status);

// The configured mail program and where it was found. Found once a run
// (FindRmailProgram) and kept for it: a program put in its place between
// runs is the one the next run starts; one that moved away within a run is
// looked for again once by the hand-over that misses it.
struct RmailProgram {
  common::ShortString RmailPath;  // as configured: the program and its words
  platform::ChildProgram Found;   // the first word's host path
};
RmailProgram FindRmailProgram(const common::ShortString& rmail_path);

// Runs the mail program with the work file's descriptor as its standard
// input (read from its start) and waits for it, at most timeout_seconds (0:
// no limit), and sorts its answer.
RmailAnswer HandToRmail(const RmailProgram& program, int work_file_fd,
                        const common::ShortString& login,
                        const std::vector<std::string>& recipients, int timeout_seconds);

// The same with the program found now and the named file as input.
RmailAnswer HandToRmail(const common::ShortString& rmail_path, std::string_view work_file,
                        const common::ShortString& login,
                        const std::vector<std::string>& recipients, int timeout_seconds);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_HAND_TO_RMAIL_H_
