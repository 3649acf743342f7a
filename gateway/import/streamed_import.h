// A mailbox imported without a CHARSET, its bodies never copied: one thread
// cuts the messages from the mailbox and hands the caller views of its
// buffers, which the caller writes.
#ifndef GATEWAY_IMPORT_STREAMED_IMPORT_H_
#define GATEWAY_IMPORT_STREAMED_IMPORT_H_

#include <cstddef>

#include "gateway/gateway_config.h"
#include "gateway/import/import_message.h"
#include "gateway/import/mailbox.h"
#include "gateway/packets/packet.h"

namespace zelta {

// ImportMailbox without a CHARSET: one worker works out the messages'
// starts.
std::size_t ImportStreamed(Mailbox& mailbox, Packet& packet, const UserEntry& user,
                           const ImportRun& run);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_STREAMED_IMPORT_H_
