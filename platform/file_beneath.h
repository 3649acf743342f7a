// A file read from below a trusted folder by a name from outside (a packet),
// so that no such name can reach a file of the system: no "..", no symbolic
// link below the folder, nothing but a regular file.
#ifndef PLATFORM_FILE_BENEATH_H_
#define PLATFORM_FILE_BENEATH_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class BeneathOutcome {
  kRead,
  kMissing,     // no such entry, or a component on the way is no folder
  kLink,        // a symbolic link on the way or in the file's place
  kNotRegular,  // a folder, FIFO, device or socket
  kTooLarge,    // more than max_bytes
  kOutside,     // a ".." component: the name leaves the folder
  kFailed,      // any other failure; *dos_error says which
};

// Reads the regular file at relative ('/'-separated components) below
// folder, a host path of the configuration whose own links are followed.
// Every component below it is opened with O_NOFOLLOW under the descriptor of
// the one before, so a link or a rename on the way cannot lead elsewhere,
// and a FIFO or device is never opened. *bytes holds the content on kRead.
BeneathOutcome ReadFileBeneath(const std::string& folder, std::string_view relative,
                               std::uint64_t max_bytes, std::string* bytes, int* dos_error);

}  // namespace platform

#endif  // PLATFORM_FILE_BENEATH_H_
