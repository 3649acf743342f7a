// The selector's configuration VORNIK.CFG: the news folder and the friends.
#ifndef SELECTOR_SELECTOR_CONFIG_H_
#define SELECTOR_SELECTOR_CONFIG_H_

#include <string_view>

#include "common/failure.h"
#include "common/short_string.h"
#include "selector/sorted_table.h"

namespace vornik {

struct FriendEntry {
  common::ShortString Name;  // as written; shown in the article list
  common::ShortString Key;   // upper-cased; compared with the author word
};

struct FriendKey {
  static std::string_view Key(const FriendEntry& entry) { return entry.Key.view(); }
};

// Sorted by Key; the first FRIEND line of a key wins.
using FriendTable = SortedTable<FriendEntry, FriendKey>;

struct SelectorConfig {
  // Reads VORNIK.CFG from the folder of the VORNIK variable or else the
  // program's own folder; false with the first configuration error.
  bool Load(common::Failure* failure);
  // Reads the configuration from a given file (Load's work).
  bool LoadFrom(const common::ShortString& path, common::Failure* failure);
  void Release();

  common::ShortString NewsFolder;  // ends in a backslash unless empty or ending in ':'
  FriendTable Friends;
};

}  // namespace vornik

#endif  // SELECTOR_SELECTOR_CONFIG_H_
