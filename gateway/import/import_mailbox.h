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
// writing), writing "." to the console for each; returns how many. Another
// thread reads the mailbox while this one writes; with a CHARSET run.Workers
// threads convert the messages, without one a thread works out their starts
// (with no workers and no CHARSET, all is done in this thread).
std::size_t ImportMailbox(Mailbox& mailbox, Packet& packet, const UserEntry& user,
                          const ImportRun& run);

// The worker threads worth having on this machine.
int DefaultImportWorkers();

}  // namespace zelta

#endif  // GATEWAY_IMPORT_IMPORT_MAILBOX_H_
