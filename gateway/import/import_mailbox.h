// Every message of a mailbox into one packet, in the mailbox's order.
#ifndef GATEWAY_IMPORT_IMPORT_MAILBOX_H_
#define GATEWAY_IMPORT_IMPORT_MAILBOX_H_

#include <cstddef>

#include "gateway/gateway_config.h"
#include "gateway/import/import_message.h"
#include "gateway/import/mailbox.h"
#include "gateway/packets/packet.h"

namespace zelta {

// Imports the messages left in the mailbox into the packet (open for
// writing), writing "." to the console for each; returns how many. With a
// CHARSET another thread reads the mailbox and run.Workers threads convert
// the messages while this one writes them.
std::size_t ImportMailbox(Mailbox& mailbox, Packet& packet, const UserEntry& user,
                          const ImportRun& run);

// The worker threads worth having on this machine.
int DefaultImportWorkers();

}  // namespace zelta

#endif  // GATEWAY_IMPORT_IMPORT_MAILBOX_H_
