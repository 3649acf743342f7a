// A small state file that is also a lock: opened without being emptied,
// locked with flock for as long as the descriptor stays open, and synced so
// that what was written survives a crash of the program or the machine.
#ifndef PLATFORM_STATE_FILE_H_
#define PLATFORM_STATE_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Opens a DOS-form name for reading and writing, creating it when missing
// but never emptying it (two runs may open it at once; the lock decides).
// Returns a descriptor, or -1 with *dos_error set.
int OpenStateFile(std::string_view name, int* dos_error);

// Waits until this process holds the exclusive lock of the open file. The
// lock goes with the descriptor: closing it, or the end of the process (a
// kill -9 included), releases it.
bool LockFileExclusive(int fd, int* dos_error);

// Reads at most count bytes from the start of the file.
long ReadStateFile(int fd, void* buffer, std::size_t count, int* dos_error);
// Writes bytes at the start of the file, then the file ends after them, and
// waits until the disk holds them (fsync).
bool WriteStateFile(int fd, std::string_view bytes, int* dos_error);

}  // namespace platform

#endif  // PLATFORM_STATE_FILE_H_
