// Files through DOS open-mode numbers, with host errors reported as the DOS
// error numbers that the programs' messages print.
#ifndef PLATFORM_FILE_IO_H_
#define PLATFORM_FILE_IO_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::uint16_t kOpenCreate = 0x3C00;      // create or truncate, read and write
inline constexpr std::uint16_t kOpenRead = 0x3D00;        // existing file, read only
inline constexpr std::uint16_t kOpenReadWrite = 0x3D02;   // existing file, read and write
inline constexpr std::uint16_t kOpenReadShared = 0x3D40;  // existing file, read only, shared
// A new file of the programs' own naming: fails with kDosFileExists when any
// entry of that name exists, so two runs never share one; mode 0600.
inline constexpr std::uint16_t kOpenCreateNew = 0x5B00;
// As kOpenCreateNew, but mode 0666 less the umask: a file that another
// program (a tosser running as another user) takes over.
inline constexpr std::uint16_t kOpenCreateNewShared = 0x5B01;

// The DOS error numbers, every one the programs name; a host error without
// one of its own keeps its errno value (DosErrorFromErrno).
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosNotEnoughMemory = 8;
inline constexpr int kDosInvalidAccess = 12;
inline constexpr int kDosFileExists = 80;
// The errno value of a full disk (ENOSPC), which DOS reported as a short
// write: what a write cut short gives for its reason.
inline constexpr int kDiskFull = 28;

inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrVolume = 0x08;
inline constexpr std::uint8_t kAttrFolder = 0x10;

// The DOS error number for an errno value: missing file 2, missing folder on
// the way 3, too many open files 4, access denied or a folder where a file
// was expected 5, not enough memory 8; anything else keeps its errno value.
int DosErrorFromErrno(int errno_value);
// The same for a call on the host path that failed: ENOENT is a missing
// file (2) when the folder it should be in exists, and a missing folder on
// the way (3) otherwise.
int DosErrorForPath(int errno_value, const std::string& host);

// The one open of a host path for the files of platform/: open(2) with
// flags, never blocking on a FIFO, and then fstat. Returns a descriptor of a
// regular file, or, when writes_to_devices and flags write, of a character
// device too (/dev/null); else -1 with *errno_value the open's errno, or 0
// when the entry is of another kind (a caller's kDosAccessDenied).
int OpenHostFile(const std::string& host, int flags, unsigned permissions, bool writes_to_devices,
                 int* errno_value);

// The system's words for a DOS error number (as the C library says them in
// the user's locale), in CP866, for the line that names a failed file.
std::string DosErrorReason(int dos_error);

// The rule of every call of platform/ and common/ with an int* dos_error: a
// call that can fail says so by its result (-1, false, an empty name or no
// entries) and then sets *dos_error to the DOS error number; on success
// *dos_error is untouched, so a caller starts it at 0.
// Above the file layer a failure goes up as a common::Failure (the question,
// the name and this number).

// Opens a DOS-form name. Returns a descriptor, or -1.
// A folder is never opened as a file (error 5). Created files get a lower-case
// last component (HostPathForCreate; HostPathForNewFile for kOpenCreateNew).
int OpenFile(std::string_view name, std::uint16_t mode, int* dos_error);

// Each returns the count transferred, or -1. Read returns fewer bytes than
// asked only at the end of the file.
long ReadFile(int fd, void* buffer, std::size_t count, int* dos_error);
long WriteFile(int fd, const void* buffer, std::size_t count, int* dos_error);
// Reads at offset without moving the file's position (safe beside another
// thread reading the same descriptor).
long ReadFileAt(int fd, void* buffer, std::size_t count, std::uint64_t offset, int* dos_error);
bool SeekFile(int fd, std::uint32_t position, int* dos_error);
bool CloseFile(int fd, int* dos_error);

// Renaming never replaces an existing target (DOS semantics): that fails
// with kDosAccessDenied. The target's last component is created in lower case.
bool RenameFile(std::string_view from, std::string_view to, int* dos_error);
bool DeleteFile(std::string_view name, int* dos_error);

// A lock (flock) that marks an existing file as in use by a run. LockFile
// waits for it, TryLockFile does not; both return a descriptor to give to
// UnlockFile, or -1 (a folder: error 5; a lock held elsewhere: EWOULDBLOCK).
int LockFile(std::string_view name, int* dos_error);
int TryLockFile(std::string_view name, int* dos_error);
void UnlockFile(int fd);
// False when the file of that descriptor no longer has a name (was deleted).
bool FileIsLinked(int fd);

// Writes all count bytes at offset (pwrite), leaving the file offset alone;
// false with *dos_error set when any of them was not written (a full disk
// gives kDiskFull).
bool WriteFileAt(int fd, std::uint64_t offset, const void* buffer, std::size_t count,
                 int* dos_error);
// Cuts or extends the file to size bytes.
bool TruncateFile(int fd, std::uint64_t size, int* dos_error);
// Makes what was written to the file survive a crash of the system (fsync).
bool SyncFile(int fd, int* dos_error);
// Allocates room for the file's first bytes bytes ahead of the writes that
// fill them, without changing its size: ext4 then skips its delayed
// allocation for each page written (writing 200 MB took 24 to 30 ms so
// against 40 to 56 ms, one core). A hint: a file system without it, or a
// disk without the room, leaves the file as it was or partly reserved.
void ReserveFileRoom(int fd, std::uint64_t bytes);
// Gives back the room reserved past the file's end (ReserveFileRoom); a
// hint like it, whose failure leaves only unused blocks behind.
void ReleaseRoomPastEnd(int fd);

// What tells one file from another that took its place: a file rewritten in
// place or replaced under the same name has another size, stamp or inode.
struct FileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::uint64_t Size = 0;
  std::int64_t ModifiedSeconds = 0;
  std::uint32_t ModifiedNanoseconds = 0;

  bool operator==(const FileIdentity&) const = default;
};
// The identity of an existing entry (links followed).
bool GetFileIdentity(std::string_view name, FileIdentity* identity, int* dos_error);

// Creates a folder (mode 0777 less the umask); one that exists already
// counts as made.
bool MakeFolder(std::string_view name, int* dos_error);

// The DOS attribute byte of an existing entry (kAttrFolder for a folder,
// kAttrReadOnly when not writable); false when nothing of that name exists.
bool GetFileAttributes(std::string_view name, std::uint8_t* attributes, int* dos_error);

}  // namespace platform

#endif  // PLATFORM_FILE_IO_H_
