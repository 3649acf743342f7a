// One group's articles, sorted by subject.
#ifndef SELECTOR_ARTICLE_TABLE_H_
#define SELECTOR_ARTICLE_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/short_string.h"
#include "selector/sorted_table.h"

namespace vornik {

// One article of a list. The texts are short strings; they are kept packed
// in one allocation because a run may hold a million articles.
class ArticleEntry {
 public:
  static constexpr std::size_t kSizeTextMax = 4;

  ArticleEntry() = default;
  // Each text is cut to 255 bytes, size_text to its first 4.
  ArticleEntry(std::int32_t number, std::string_view friend_name, unsigned char reply_flag,
               std::string_view size_text, std::string_view author, std::string_view subject);

  std::int32_t Number = 0;
  unsigned char ReplyFlag = ' ';  // 'r' for a reply, else a blank
  bool Marked = false;

  common::ShortString FriendName() const { return Piece(friend_start(), friend_size_); }
  common::ShortString SizeText() const { return Piece(size_start(), size_size_); }
  common::ShortString Author() const { return Piece(author_start(), author_size_); }
  common::ShortString Subject() const { return Piece(0, subject_size_); }
  // The table's key, without a copy.
  std::string_view SubjectView() const { return std::string_view(texts_).substr(0, subject_size_); }

 private:
  std::size_t author_start() const { return subject_size_; }
  std::size_t friend_start() const { return author_start() + author_size_; }
  std::size_t size_start() const { return friend_start() + friend_size_; }
  common::ShortString Piece(std::size_t start, std::size_t size) const {
    return common::ShortString(std::string_view(texts_).substr(start, size));
  }

  std::string texts_;  // Subject, Author, FriendName, SizeText, one after the other
  std::uint8_t subject_size_ = 0;
  std::uint8_t author_size_ = 0;
  std::uint8_t friend_size_ = 0;
  std::uint8_t size_size_ = 0;
};

struct ArticleKey {
  static std::string_view Key(const ArticleEntry& entry) { return entry.SubjectView(); }
};

// Sorted by Subject; a second article with a subject already present is
// discarded. At(k) is row k of the group's page.
using ArticleTable = SortedTable<ArticleEntry, ArticleKey>;

}  // namespace vornik

#endif  // SELECTOR_ARTICLE_TABLE_H_
