// One group's articles, sorted by subject.
#ifndef SELECTOR_ARTICLE_TABLE_H_
#define SELECTOR_ARTICLE_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "common/short_string.h"

namespace vornik {

// One article of a list. Its four texts lie one after the other in one
// piece of memory: a copy of its own while the entry stands alone, the
// table's text store once the entry is in an ArticleTable. An entry costs
// 24 bytes besides its texts, since a run may hold millions.
class ArticleEntry {
  // First, so that the fields pack into 24 bytes.
  const char* texts_ = nullptr;  // Subject, Author, FriendName, SizeText
  std::uint32_t hash_ = 0;       // of the subject, set by the table

 public:
  static constexpr std::size_t kSizeTextMax = 4;

  ArticleEntry() = default;
  // Each text is cut to 255 bytes, size_text to its first 4.
  ArticleEntry(std::int32_t number, std::string_view friend_name, unsigned char reply_flag,
               std::string_view size_text, std::string_view author, std::string_view subject);
  ArticleEntry(const ArticleEntry& other);
  ArticleEntry& operator=(const ArticleEntry& other);
  ArticleEntry(ArticleEntry&& other) noexcept;
  ArticleEntry& operator=(ArticleEntry&& other) noexcept;
  ~ArticleEntry();

  std::int32_t Number = 0;
  unsigned char ReplyFlag = ' ';  // 'r' for a reply, else a blank
  bool Marked = false;

  common::ShortString FriendName() const { return common::ShortString(FriendView()); }
  common::ShortString SizeText() const { return common::ShortString(SizeView()); }
  common::ShortString Author() const { return common::ShortString(AuthorView()); }
  common::ShortString Subject() const { return common::ShortString(SubjectView()); }
  // Views without a copy, valid while the entry (or its table) lives.
  std::string_view SubjectView() const { return Piece(0, subject_size_); }
  std::string_view AuthorView() const { return Piece(subject_size_, author_size_); }
  std::string_view FriendView() const { return Piece(subject_size_ + author_size_, friend_size_); }
  std::string_view SizeView() const {
    return Piece(subject_size_ + author_size_ + friend_size_, size_size_);
  }

 private:
  friend class ArticleTable;

  std::size_t TextsSize() const {
    return std::size_t{subject_size_} + author_size_ + friend_size_ + size_size_;
  }
  std::string_view Piece(std::size_t start, std::size_t size) const {
    return texts_ == nullptr ? std::string_view() : std::string_view(texts_ + start, size);
  }
  void CopyTextsFrom(const ArticleEntry& other);
  void Release();

  std::uint8_t subject_size_ = 0;
  std::uint8_t author_size_ = 0;
  std::uint8_t friend_size_ = 0;
  std::uint8_t size_size_ = 0;
  bool owns_texts_ = false;  // else they live in a table's store
};

// The fields of an article about to be stored, as views into the caller's
// text (cut as the entry's constructor cuts them).
struct ArticleFields {
  std::int32_t Number = 0;
  std::string_view FriendName;
  unsigned char ReplyFlag = ' ';
  std::string_view SizeText;
  std::string_view Author;
  std::string_view Subject;
};

// Sorted by Subject in ascending byte order (a prefix first); a second
// article with a subject already present is discarded, so the first one
// read stays. At(k) is row k of the group's page.
//
// Inserting costs O(1) on average (a hash of the subjects); the key order is
// sorted once at the first At after inserts. Entries and their texts never
// move: references stay valid until Clear. Not safe for concurrent use.
class ArticleTable {
 public:
  ArticleTable() = default;
  ArticleTable(const ArticleTable&) = delete;
  ArticleTable& operator=(const ArticleTable&) = delete;
  // The table moved from is left empty and usable.
  ArticleTable(ArticleTable&& other) noexcept;
  ArticleTable& operator=(ArticleTable&& other) noexcept;

  // Stores the entry (its texts copied into the table) unless its subject
  // is present; returns the entry kept, *inserted says whether it is new.
  ArticleEntry& Insert(const ArticleEntry& entry, bool* inserted = nullptr);
  // Insert for an article whose fields are made only when key is absent:
  // make() gives ArticleFields whose Subject must equal key. Nothing is
  // allocated for an article of a subject already present.
  template <typename Make>
  ArticleEntry& InsertWith(std::string_view key, Make make, bool* inserted = nullptr) {
    std::uint32_t hash = Hash(key);
    std::size_t slot = FindSlot(key, hash);
    bool present = slots_[slot] != 0;
    if (inserted != nullptr) *inserted = !present;
    if (present) return entries_[slots_[slot] - 1];
    return Store(make(), slot, hash);
  }

  ArticleEntry* Find(std::string_view key);
  const ArticleEntry* Find(std::string_view key) const;

  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  ArticleEntry& At(std::size_t index) { return *Order()[index]; }
  const ArticleEntry& At(std::size_t index) const { return *Order()[index]; }

  void Clear();

 private:
  // The slot of key, or the empty slot where it would go; the slots always
  // keep room, so there is one.
  static std::uint32_t Hash(std::string_view key);
  std::size_t FindSlot(std::string_view key, std::uint32_t hash) const;
  std::size_t FindSlot(std::string_view key) const { return FindSlot(key, Hash(key)); }
  ArticleEntry& Store(const ArticleFields& fields, std::size_t slot, std::uint32_t hash);
  void Grow();
  char* KeepTexts(std::size_t size);
  const std::vector<ArticleEntry*>& Order() const;

  static constexpr std::size_t kFirstSlots = 16;

  std::deque<ArticleEntry> entries_;  // in insertion order, never moved
  // Open addressing: entry index + 1, 0 for an empty slot; a power of two.
  std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(kFirstSlots, 0);
  // The texts, in blocks that are filled and never moved.
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_used_ = 0;
  mutable std::vector<ArticleEntry*> order_;  // key order, rebuilt after inserts
  mutable bool order_valid_ = true;
};

}  // namespace vornik

#endif  // SELECTOR_ARTICLE_TABLE_H_
