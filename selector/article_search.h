// Finding an article by a piece of its subject or author.
#ifndef SELECTOR_ARTICLE_SEARCH_H_
#define SELECTOR_ARTICLE_SEARCH_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "selector/group_table.h"

namespace vornik {

// CP866 capitals for Latin and Cyrillic letters (ё as Ё); other bytes as
// they are.
unsigned char FoldCp866(unsigned char c);
std::string FoldCp866(std::string_view text);

// Whether the subject or the author holds folded, which must be folded
// already; an empty text is in every article.
bool ArticleHolds(const ArticleEntry& article, std::string_view folded);

struct ArticlePlace {
  std::size_t Group = 0;
  std::size_t Item = 0;
  bool operator==(const ArticlePlace&) const = default;
};

// The first article after from, in group order and round to from itself,
// that holds text (any case); nothing when none does.
std::optional<ArticlePlace> FindNextArticle(const GroupTable& groups, ArticlePlace from,
                                            std::string_view text);

}  // namespace vornik

#endif  // SELECTOR_ARTICLE_SEARCH_H_
