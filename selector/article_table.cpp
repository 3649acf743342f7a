#include "selector/article_table.h"

namespace vornik {

namespace {

std::string_view Cut(std::string_view text, std::size_t limit) { return text.substr(0, limit); }

}  // namespace

ArticleEntry::ArticleEntry(std::int32_t number, std::string_view friend_name,
                           unsigned char reply_flag, std::string_view size_text,
                           std::string_view author, std::string_view subject)
    : Number(number), ReplyFlag(reply_flag) {
  constexpr std::size_t kMax = common::ShortString::kCapacity;
  subject = Cut(subject, kMax);
  author = Cut(author, kMax);
  friend_name = Cut(friend_name, kMax);
  size_text = Cut(size_text, kSizeTextMax);
  texts_.reserve(subject.size() + author.size() + friend_name.size() + size_text.size());
  texts_.append(subject).append(author).append(friend_name).append(size_text);
  subject_size_ = static_cast<std::uint8_t>(subject.size());
  author_size_ = static_cast<std::uint8_t>(author.size());
  friend_size_ = static_cast<std::uint8_t>(friend_name.size());
  size_size_ = static_cast<std::uint8_t>(size_text.size());
}

}  // namespace vornik
