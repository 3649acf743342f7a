// One run of the UUCP mail program per exported message.
#ifndef GATEWAY_EXPORT_HAND_TO_RMAIL_H_
#define GATEWAY_EXPORT_HAND_TO_RMAIL_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/short_string.h"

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

// Runs the mail program with the work file as its standard input and waits
// for it. Returns an empty text when it took the message over; otherwise the
// message of the failure: a failed start, or an exit status other than 0 (a
// signal counts as 128 + its number).
std::string HandToRmail(const common::ShortString& rmail_path, std::string_view work_file,
                        const common::ShortString& login,
                        const std::vector<std::string>& recipients);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_HAND_TO_RMAIL_H_
