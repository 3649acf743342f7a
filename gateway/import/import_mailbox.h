// Every message of a mailbox into one packet, in the mailbox's order, and
// the one set of rules for the threads that do it.
//
// THREADS. An import runs on three kinds of thread:
//  - the cutter, a thread of its own: it alone calls the Mailbox (which is
//    not thread-safe), cuts messages into batches and hands them on in the
//    mailbox's order;
//  - workers (OrderedWork): each runs a pure function on one batch, in any
//    order; the batches come out in the order they went in;
//  - the writer, the caller's thread: it alone writes the packet, the
//    console and ImportRun::Records, batch after batch.
// Beside them, with workers and room on the disk for the copy and the
// packet, the caller copies the mailbox's bytes for the backup on a thread
// of its own (import_user_mailbox.cpp): it reads the
// file at explicit offsets and touches nothing of the import. Without
// workers, with that room, the Mailbox writes the copy from the bytes it
// reads (Mailbox::CopyInto), on the thread that reads them.
//
// WHO OWNS THE MAILBOX. The cutter, from the start until it has cut the
// last message, with one exception: a CHARSET message whose plain body is
// past the held limit (1 MB) is handed on with the rest of its body still
// in the mailbox; the cutter then waits, and the writer reads that rest
// while it writes the message and gives the mailbox back.
//
// HOW LONG A VIEW LIVES. A string_view from Mailbox::ReadBody (a piece of a
// line) or ReadBodyLines (also a run of lines) lives until the next call to
// the Mailbox, unless views are kept (Mailbox::KeepViews): the plain import
// keeps them, and then a view lives until the writer has
// written the batch that holds it; the mailbox fills a buffer again only
// once no batch not yet written views it. The CHARSET import copies what
// it reads and keeps no view. Headers (MailHeaders) are always copied.
//
// WHAT A WORKER MAY TOUCH. Its batch; the UserEntry and the ImportRun, read
// only; and what is safe on any thread: MakePackedHead and what it calls
// (header decoding, the From parser, dates, MSGIDs from Message-IDs, the
// clock, FidoAddressToText), MimeBody (its parser state and charset
// converters are the thread's own) and the attachment files it saves
// (common::WriteUniqueFile, made exclusively). A worker may not call the
// Mailbox, the Packet or a PacketMessage, BeginMessage or EndMessage, the
// console, the run log, the serial store or the process-wide capture
// channel (common::CaptureWrite); a new call on a worker must be one that
// keeps no state between calls or keeps it per thread.
//
// BYTES IN FLIGHT. Plain: the mailbox's kViewBuffers buffers of kBufferSize
// bytes, and up to 8 batches of the headers of up to 64 messages. CHARSET:
// up to 4 MB of batches of small messages, the 1 MB held of a message whose
// rest streams, and one large message at a time: a message for the MIME
// parser that costs more than 1 MB is collected only once every batch cut
// before it is written, and the parser is given up to 32 MB of its body and
// up to 5,000 of its parts. A run stays within 64 MB whatever the mailbox.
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
// CHARSET, ImportWithCharset; else ImportPlain, or with no workers every
// message in this thread.
std::size_t ImportMailbox(Mailbox& mailbox, Packet& packet, const UserEntry& user,
                          const ImportRun& run);

// The CHARSET import: the cutter, run.Workers workers that work out heads
// and convert texts (none: the cutter converts), the writer.
std::size_t ImportWithCharset(Mailbox& mailbox, Packet& packet, const UserEntry& user,
                              const ImportRun& run);

// The plain import: the cutter, one worker that works out heads (two
// past two usable cores), the writer; the bodies go from the mailbox's buffers into the packet.
std::size_t ImportPlain(Mailbox& mailbox, Packet& packet, const UserEntry& user,
                        const ImportRun& run);

// The worker threads worth having on this machine.
int DefaultImportWorkers();

}  // namespace zelta

#endif  // GATEWAY_IMPORT_IMPORT_MAILBOX_H_
