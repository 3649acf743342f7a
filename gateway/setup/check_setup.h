// zelta --check: whether a run of the loaded configuration could do its work
// as the current user, found without changing anything on the disk.
#ifndef GATEWAY_SETUP_CHECK_SETUP_H_
#define GATEWAY_SETUP_CHECK_SETUP_H_

#include <string>
#include <vector>

#include "gateway/gateway_config.h"

namespace zelta {

// One line per problem, each naming the host path and the reason: the users'
// in-folders (a writable folder) and out-folders (readable and writable),
// the mailboxes (a missing one is fine; else a regular file, readable and
// writable, in a writable folder for the dot-lock), the mail program (found
// and executable) or with SMTP the server (it answers EHLO, STARTTLS, AUTH
// and NOOP), the work folder (TEMP, else the current one) and the serial
// file (writable, or makable in its folder). Empty when all is well.
std::vector<std::string> CheckSetup(const GatewayConfig& config);

}  // namespace zelta

#endif  // GATEWAY_SETUP_CHECK_SETUP_H_
