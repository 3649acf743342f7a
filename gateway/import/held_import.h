// A mailbox imported with a CHARSET, on three stages: one thread cuts the
// messages from the mailbox, workers convert them, the caller writes them.
#ifndef GATEWAY_IMPORT_HELD_IMPORT_H_
#define GATEWAY_IMPORT_HELD_IMPORT_H_

#include <cstddef>

#include "gateway/gateway_config.h"
#include "gateway/import/import_message.h"
#include "gateway/import/mailbox.h"
#include "gateway/packets/packet.h"

namespace zelta {

// ImportMailbox with a CHARSET: run.Workers threads convert.
std::size_t ImportHeld(Mailbox& mailbox, Packet& packet, const UserEntry& user,
                       const ImportRun& run);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_HELD_IMPORT_H_
