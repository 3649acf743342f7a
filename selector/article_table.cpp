#include "selector/article_table.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <utility>

namespace vornik {

namespace {

std::string_view Cut(std::string_view text, std::size_t limit) { return text.substr(0, limit); }

// Texts of a few hundred entries per block: the waste at a block's end
// stays under one per cent of it.
constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

static_assert(sizeof(ArticleEntry) <= 24, "an article's fixed part stays small");

ArticleEntry::ArticleEntry(std::int32_t number, std::string_view friend_name,
                           unsigned char reply_flag, std::string_view size_text,
                           std::string_view author, std::string_view subject)
    : Number(number), ReplyFlag(reply_flag) {
  constexpr std::size_t kMax = common::ShortString::kCapacity;
  subject = Cut(subject, kMax);
  author = Cut(author, kMax);
  friend_name = Cut(friend_name, kMax);
  size_text = Cut(size_text, kSizeTextMax);
  subject_size_ = static_cast<std::uint8_t>(subject.size());
  author_size_ = static_cast<std::uint8_t>(author.size());
  friend_size_ = static_cast<std::uint8_t>(friend_name.size());
  size_size_ = static_cast<std::uint8_t>(size_text.size());
  char* texts = new char[TextsSize() + 1];
  char* at = texts;
  for (std::string_view piece : {subject, author, friend_name, size_text}) {
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  }
  texts_ = texts;
  owns_texts_ = true;
}

void ArticleEntry::CopyTextsFrom(const ArticleEntry& other) {
  subject_size_ = other.subject_size_;
  author_size_ = other.author_size_;
  friend_size_ = other.friend_size_;
  size_size_ = other.size_size_;
  char* texts = new char[TextsSize() + 1];
  if (other.texts_ != nullptr) std::memcpy(texts, other.texts_, TextsSize());
  texts_ = texts;
  owns_texts_ = true;
}

void ArticleEntry::Release() {
  if (owns_texts_) delete[] texts_;
  texts_ = nullptr;
  owns_texts_ = false;
}

ArticleEntry::ArticleEntry(const ArticleEntry& other)
    : hash_(other.hash_), Number(other.Number), ReplyFlag(other.ReplyFlag), Marked(other.Marked) {
  CopyTextsFrom(other);
}

ArticleEntry& ArticleEntry::operator=(const ArticleEntry& other) {
  if (this == &other) return *this;
  Release();
  Number = other.Number;
  ReplyFlag = other.ReplyFlag;
  Marked = other.Marked;
  hash_ = other.hash_;
  CopyTextsFrom(other);
  return *this;
}

ArticleEntry::ArticleEntry(ArticleEntry&& other) noexcept
    : texts_(other.texts_),
      hash_(other.hash_),
      Number(other.Number),
      ReplyFlag(other.ReplyFlag),
      Marked(other.Marked),
      subject_size_(other.subject_size_),
      author_size_(other.author_size_),
      friend_size_(other.friend_size_),
      size_size_(other.size_size_),
      owns_texts_(other.owns_texts_) {
  other.texts_ = nullptr;
  other.owns_texts_ = false;
}

ArticleEntry& ArticleEntry::operator=(ArticleEntry&& other) noexcept {
  if (this == &other) return *this;
  Release();
  Number = other.Number;
  ReplyFlag = other.ReplyFlag;
  Marked = other.Marked;
  texts_ = std::exchange(other.texts_, nullptr);
  hash_ = other.hash_;
  subject_size_ = other.subject_size_;
  author_size_ = other.author_size_;
  friend_size_ = other.friend_size_;
  size_size_ = other.size_size_;
  owns_texts_ = std::exchange(other.owns_texts_, false);
  return *this;
}

ArticleEntry::~ArticleEntry() { Release(); }

ArticleTable::ArticleTable(ArticleTable&& other) noexcept { *this = std::move(other); }

ArticleTable& ArticleTable::operator=(ArticleTable&& other) noexcept {
  if (this == &other) return *this;
  entries_ = std::move(other.entries_);
  slots_ = std::move(other.slots_);
  blocks_ = std::move(other.blocks_);
  block_used_ = other.block_used_;
  order_ = std::move(other.order_);
  order_valid_ = other.order_valid_;
  other.Clear();
  return *this;
}

// The subjects come from strangers: the slot must not be foreseeable from
// the text alone, or a list of subjects made to share one slot would make
// every insert walk them all. A seed per run, mixed in by the splitmix64
// finalizer, keeps the table's order unknown outside the process.
std::uint32_t ArticleTable::Hash(std::string_view key) {
  static const std::uint64_t seed = [] {
    std::random_device device;
    return (std::uint64_t{device()} << 32) ^ device();
  }();
  std::uint64_t h = std::hash<std::string_view>()(key) ^ seed;
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
  return static_cast<std::uint32_t>(h ^ (h >> 31));
}

// The stored hash spares a look at the text of every other subject on the
// way: with millions of articles each text read is a cache miss.
std::size_t ArticleTable::FindSlot(std::string_view key, std::uint32_t hash) const {
  std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const ArticleEntry& entry = entries_[slots_[slot] - 1];
    if (entry.hash_ == hash && entry.SubjectView() == key) break;
  }
  return slot;
}

ArticleEntry* ArticleTable::Find(std::string_view key) {
  std::uint32_t at = slots_[FindSlot(key)];
  return at == 0 ? nullptr : &entries_[at - 1];
}

const ArticleEntry* ArticleTable::Find(std::string_view key) const {
  std::uint32_t at = slots_[FindSlot(key)];
  return at == 0 ? nullptr : &entries_[at - 1];
}

ArticleEntry& ArticleTable::Insert(const ArticleEntry& entry, bool* inserted) {
  return InsertWith(
      entry.SubjectView(),
      [&entry] {
        return ArticleFields{entry.Number,     entry.FriendView(), entry.ReplyFlag,
                             entry.SizeView(), entry.AuthorView(), entry.SubjectView()};
      },
      inserted);
}

char* ArticleTable::KeepTexts(std::size_t size) {
  if (blocks_.empty() || kBlockSize - block_used_ < size) {
    // Not value-initialized: pages that are never written stay unused.
    blocks_.emplace_back(new char[kBlockSize]);
    block_used_ = 0;
  }
  char* at = blocks_.back().get() + block_used_;
  block_used_ += size;
  return at;
}

ArticleEntry& ArticleTable::Store(const ArticleFields& fields, std::size_t slot,
                                  std::uint32_t hash) {
  constexpr std::size_t kMax = common::ShortString::kCapacity;
  const std::string_view pieces[] = {Cut(fields.Subject, kMax), Cut(fields.Author, kMax),
                                     Cut(fields.FriendName, kMax),
                                     Cut(fields.SizeText, ArticleEntry::kSizeTextMax)};
  ArticleEntry& kept = entries_.emplace_back();
  kept.hash_ = hash;
  kept.Number = fields.Number;
  kept.ReplyFlag = fields.ReplyFlag;
  kept.subject_size_ = static_cast<std::uint8_t>(pieces[0].size());
  kept.author_size_ = static_cast<std::uint8_t>(pieces[1].size());
  kept.friend_size_ = static_cast<std::uint8_t>(pieces[2].size());
  kept.size_size_ = static_cast<std::uint8_t>(pieces[3].size());
  char* at = KeepTexts(kept.TextsSize());
  kept.texts_ = at;
  for (std::string_view piece : pieces) {
    if (!piece.empty()) std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
  }
  slots_[slot] = static_cast<std::uint32_t>(entries_.size());
  order_valid_ = false;
  // At most half full, so that a search ends soon.
  if (entries_.size() * 2 > slots_.size()) Grow();
  return kept;
}

void ArticleTable::Grow() {
  std::vector<std::uint32_t> old(slots_.size() * 2, 0);
  old.swap(slots_);
  std::size_t mask = slots_.size() - 1;
  for (std::uint32_t at : old) {
    if (at == 0) continue;
    std::size_t slot = entries_[at - 1].hash_ & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = at;
  }
}

const std::vector<ArticleEntry*>& ArticleTable::Order() const {
  if (!order_valid_) {
    order_.clear();
    order_.reserve(entries_.size());
    for (const ArticleEntry& entry : entries_) order_.push_back(const_cast<ArticleEntry*>(&entry));
    // string_view compares unsigned bytes (char_traits<char>), a prefix first.
    std::sort(order_.begin(), order_.end(), [](const ArticleEntry* a, const ArticleEntry* b) {
      return a->SubjectView() < b->SubjectView();
    });
    order_valid_ = true;
  }
  return order_;
}

void ArticleTable::Clear() {
  entries_.clear();
  slots_.assign(kFirstSlots, 0);
  blocks_.clear();
  block_used_ = 0;
  order_.clear();
  order_valid_ = true;
}

}  // namespace vornik
