// A file of the programs' own naming held through one descriptor from its
// exclusive creation to its deletion: made, locked, written and handed to a
// child without its name being looked up again.
#ifndef PLATFORM_OWN_FILE_H_
#define PLATFORM_OWN_FILE_H_

#include <cstdint>
#include <string>

namespace platform {

// Fd is open (read and write) while the file exists: it is written through
// and handed to children. LockFd holds the lock (flock) on a description of
// its own that no child inherits (close-on-exec), so the lock ends with the
// process that made the file, even when a child of a killed run still reads
// it; the next run's clean-up may then delete the name under that reader.
// HostPath is the name it was made under.
struct OwnFile {
  int Fd = -1;
  int LockFd = -1;
  std::string HostPath;
};

// Creates host_path (a host path, taken as it is: the caller resolved its
// folder) exclusively with mode 0600 and locks it, so that another run's
// clean-up of leftovers leaves it alone. False with *dos_error set:
// kDosFileExists when the name is taken, or when the file was removed for a
// leftover between its creation and the lock (the caller moves on to the
// next name either way); kDosPathNotFound when the folder is gone.
bool CreateOwnFile(std::string host_path, OwnFile* file, int* dos_error);

// Makes the first size bytes the whole file (a longer content written
// before loses its tail) and moves the offset to the start, for a child to
// read. The size is looked at first: a cut that changes nothing still costs
// a journal write. False with *dos_error set.
bool EndOwnFile(OwnFile* file, std::uint64_t size, int* dos_error);

// Moves the offset to position, where a write goes on or a child reads
// from. False with *dos_error set.
bool SeekOwnFile(OwnFile* file, std::uint64_t position, int* dos_error);

// Deletes the file and closes its descriptor, which ends the lock; its name
// is deleted only while it is still this file's. A file that cannot be
// deleted goes with a later run's leftovers.
void RemoveOwnFile(OwnFile* file);

}  // namespace platform

#endif  // PLATFORM_OWN_FILE_H_
