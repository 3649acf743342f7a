// Small file services: existence, the temporary folder, free names.
//
// They follow the rule of platform/file_io.h: a call that fails says so by
// its result (false, -1 or an empty name) and sets *dos_error; a call that
// succeeds leaves *dos_error as it was. A caller that hands the failure up
// wraps it with the question and the name (common::FileFailure).
#ifndef COMMON_FILES_H_
#define COMMON_FILES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/short_string.h"
#include "platform/file_io.h"

namespace common {

// True when a file (not a folder) of that name exists.
bool FileExists(std::string_view name);
// WithBackslash of TEMP, or empty when TEMP is empty or unset.
std::string TempDir();

// The host path of a name, for messages and console lines.
std::string ShownName(std::string_view name);

// Writes bytes into a new file prefix + TimeStampHex + suffix (all but the
// prefix in lower case), created exclusively (never through a link, never
// over an entry) with mode 0666 less the umask; a taken name moves on to the
// next stamp. Returns the name, or empty; a file cut short by a failed
// write is deleted. Safe beside other threads.
std::string WriteUniqueFile(std::string_view prefix, std::string_view suffix,
                            std::string_view bytes, int* dos_error);

// Creates the empty file prefix + TimeStampHex + suffix (all but the prefix
// in lower case, so later look-ups find it without a folder search), made
// exclusively: while that name or the one also_taken(name) says is taken, the
// next hundredth's name is tried. *name is the name created, or the one last
// tried when the creation failed for another reason (false). create_mode is
// platform::kOpenCreateNew (the owner's only) or
// platform::kOpenCreateNewShared (0666 less the umask).
bool CreateUniqueFile(std::string_view prefix, std::string_view suffix, std::string* name,
                      int* dos_error, bool (*also_taken)(std::string_view name) = nullptr,
                      std::uint16_t create_mode = platform::kOpenCreateNew);

// CreateUniqueFile, the new file then locked (platform::LockFile) so that
// another run's clean-up of leftovers leaves it alone while it is in use.
// One removed for a leftover between its creation and the lock gives way to
// the next name; a lock that fails otherwise is a failure (the file stays,
// unlocked: a clean-up may take it). *lock_fd is the lock, -1 on failure.
bool CreateLockedUniqueFile(std::string_view prefix, std::string_view suffix, std::string* name,
                            int* lock_fd, int* dos_error,
                            bool (*also_taken)(std::string_view name) = nullptr,
                            std::uint16_t create_mode = platform::kOpenCreateNew);

// True for a name of that form: 8 hex digits and then suffix (any case).
bool IsUniqueFileName(std::string_view name, std::string_view suffix);

// Deletes the files of that form in folder that no running program holds: a
// file in use is locked by its writer (CreateLockedUniqueFile) and stays, as
// does one that cannot be deleted (the next run tries again).
void RemoveUnheldFiles(std::string_view folder, std::string_view suffix);

}  // namespace common

#endif  // COMMON_FILES_H_
