// The CRC-32 of a mailbox's first bytes, read anew: how the recovery tells
// whether they are still there (the import sums what it reads itself,
// Mailbox::ReadCrc).
#ifndef GATEWAY_IMPORT_MAILBOX_CRC_H_
#define GATEWAY_IMPORT_MAILBOX_CRC_H_

#include <cstdint>

namespace zelta {

// Reads [0, size) of the open file without moving its position. False with
// *dos_error when a read fails or the file is shorter; false with
// *dos_error 0 when a stop was asked for.
bool CrcOfFront(int fd, std::uint64_t size, std::uint32_t* crc, int* dos_error);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_MAILBOX_CRC_H_
