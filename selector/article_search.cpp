#include "selector/article_search.h"

#include <algorithm>

namespace vornik {
namespace {

constexpr unsigned char kSmallYo = 0xF1;
constexpr unsigned char kCapitalYo = 0xF0;

bool FoldedHolds(std::string_view text, std::string_view folded) {
  if (folded.size() > text.size()) return false;
  auto same = [](char a, char b) {
    return FoldCp866(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
  };
  return std::search(text.begin(), text.end(), folded.begin(), folded.end(), same) != text.end();
}

}  // namespace

unsigned char FoldCp866(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  if (c >= 0xA0 && c <= 0xAF) return static_cast<unsigned char>(c - 0x20);  // а..п
  if (c >= 0xE0 && c <= 0xEF) return static_cast<unsigned char>(c - 0x50);  // р..я
  if (c == kSmallYo) return kCapitalYo;
  return c;
}

std::string FoldCp866(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(FoldCp866(static_cast<unsigned char>(c)));
  return folded;
}

bool ArticleHolds(const ArticleEntry& article, std::string_view folded) {
  return FoldedHolds(article.SubjectView(), folded) || FoldedHolds(article.AuthorView(), folded);
}

std::optional<ArticlePlace> FindNextArticle(const GroupTable& groups, ArticlePlace from,
                                            std::string_view text) {
  if (groups.Empty()) return std::nullopt;
  std::string folded = FoldCp866(text);
  std::size_t g = std::min(from.Group, groups.Count() - 1);
  std::size_t item = from.Item + 1;
  // Every group once, then the start of from's own group up to from.
  for (std::size_t visited = 0; visited <= groups.Count(); ++visited) {
    const ArticleTable& articles = groups.At(g).Articles;
    std::size_t end =
        visited == groups.Count() ? std::min(from.Item + 1, articles.Count()) : articles.Count();
    for (; item < end; ++item)
      if (ArticleHolds(articles.At(item), folded)) return ArticlePlace{g, item};
    g = (g + 1) % groups.Count();
    item = 0;
  }
  return std::nullopt;
}

}  // namespace vornik
