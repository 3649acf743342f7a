// Directory search with DOS wildcards in the last component.
#ifndef PLATFORM_DIR_SEARCH_H_
#define PLATFORM_DIR_SEARCH_H_

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class SearchKind {
  kOrdinaryFiles,  // regular files whose names do not start with a point
  kEveryKind,      // also folders and names starting with a point
};

struct DirEntry {
  std::string Name;  // the entry's name as it stands on disk (no folder)
  bool IsFolder = false;
  bool IsRegular = false;  // a regular file (after links are followed)
};

// Entries of the folder part of a DOS-form pattern ("C:\FIDO\OUT\*.PKT")
// whose names match its last component ('*' and '?', ASCII case ignored),
// in ascending byte order of their names. A missing folder gives no entries.
std::vector<DirEntry> SearchDirectory(std::string_view pattern, SearchKind kind);
// The same; a folder that cannot be read (missing, not a folder, no
// permission) gives no entries and sets *dos_error (the rule of
// platform/file_io.h: a search that succeeds leaves it as it was).
std::vector<DirEntry> SearchDirectory(std::string_view pattern, SearchKind kind, int* dos_error);

}  // namespace platform

#endif  // PLATFORM_DIR_SEARCH_H_
