// All newsgroups of the lists, sorted by name; each owns its articles.
#ifndef SELECTOR_GROUP_TABLE_H_
#define SELECTOR_GROUP_TABLE_H_

#include <string_view>

#include "common/short_string.h"
#include "selector/article_table.h"
#include "selector/sorted_table.h"

namespace vornik {

struct NewsGroup {
  common::ShortString Name;  // as written in the list, possibly empty
  ArticleTable Articles;
};

struct GroupKey {
  static std::string_view Key(const NewsGroup& group) { return group.Name.view(); }
};

// Sorted by Name, duplicates refused. Find(name) gives the group or nullptr;
// At(i) is page i + 1 of the selection screen.
using GroupTable = SortedTable<NewsGroup, GroupKey>;

}  // namespace vornik

#endif  // SELECTOR_GROUP_TABLE_H_
