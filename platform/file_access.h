// What the current user may do with an entry, asked without touching it:
// for a setup check that must change nothing.
#ifndef PLATFORM_FILE_ACCESS_H_
#define PLATFORM_FILE_ACCESS_H_

#include <string>
#include <string_view>

namespace platform {

enum class EntryKind { kMissing, kRegular, kFolder, kFifo, kSymlink, kOther };

// The kind of an entry of that st_mode (of stat(2)).
EntryKind EntryKindOfMode(unsigned int st_mode);

// The kind of the entry of a DOS-form name; a symbolic link is kSymlink
// unless follow_links. kMissing when nothing of that name exists; *dos_error
// is then set (2 or 3), as it is for any other failure.
EntryKind GetEntryKind(std::string_view name, bool follow_links, int* dos_error);

inline constexpr int kMayRead = 4;
inline constexpr int kMayWrite = 2;
inline constexpr int kMayExecute = 1;

// True when the effective user may access the entry in all the ways of
// mode (kMayRead | ...), with *dos_error set otherwise (5 for a refusal).
bool MayAccess(std::string_view name, int mode, int* dos_error);

// The host path of a program word as a start would find it: a word with '/'
// or '\' is a DOS-form name, one without is looked up on PATH (the first
// executable entry). Empty when PATH has none.
std::string FindProgram(std::string_view word);

// The working folder's host path; empty when it cannot be had.
std::string CurrentFolder();

}  // namespace platform

#endif  // PLATFORM_FILE_ACCESS_H_
