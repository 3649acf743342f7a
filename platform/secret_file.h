// A file that holds a secret (the SMTP password): read only when nobody but
// its owner may read or write it.
#ifndef PLATFORM_SECRET_FILE_H_
#define PLATFORM_SECRET_FILE_H_

#include <string>
#include <string_view>

namespace platform {

enum class SecretFileState {
  kRead,
  kCannotRead,  // missing, unreadable, a symlink, or no regular file
  kTooOpen,     // readable or writable by its group or by others
};

// The first line of the file (a DOS-form name, HostPath), without its line
// end, into *secret; the file is opened without following a symlink and
// checked on the opened file, so no rename between check and read slips
// another one in. *dos_error is set for kCannotRead.
SecretFileState ReadSecretFile(std::string_view name, std::string* secret, int* dos_error);

}  // namespace platform

#endif  // PLATFORM_SECRET_FILE_H_
