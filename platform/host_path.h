// DOS-form names (upper case, '\' or '/' separators, an optional drive
// letter) turned into host paths at the moment of a system call.
#ifndef PLATFORM_HOST_PATH_H_
#define PLATFORM_HOST_PATH_H_

#include <string>
#include <string_view>

namespace platform {

// The host path of an existing (or to be found) name: '\' and '/' both
// separate components, "X:" stands for the root, and each component that has
// no entry of exactly its name is matched without regard to ASCII case
// (the first such match in byte order wins).
std::string HostPath(std::string_view name);

// The host path under which a new file of that name is created: the folders
// are found as HostPath does; the last component is matched as well when such
// a file exists already, otherwise it is written in lower case.
std::string HostPathForCreate(std::string_view name);

// HostPath of a folder, with a '/' at its end for a name to follow; empty
// for the working folder (an empty name). A caller that makes many names in
// one folder finds it once and joins the names to this.
std::string HostFolder(std::string_view folder);

// The name as messages and console lines show it, a path a shell takes: the
// existing file, or the one that a create would make; a relative name is
// shown below the working folder.
std::string ShownPath(std::string_view name);

// The host path of a file about to be made under a name of the programs' own:
// the folders are found as HostPath does, the last component is written in
// lower case without a search (an exclusive create settles whether it is free).
std::string HostPathForNewFile(std::string_view name);

}  // namespace platform

#endif  // PLATFORM_HOST_PATH_H_
