// A table kept in ascending byte order of a text key that refuses
// duplicates: inserting an entry whose key is present discards the new one,
// so the first entry of a key stays. Inserts cost O(log n).
#ifndef SELECTOR_SORTED_TABLE_H_
#define SELECTOR_SORTED_TABLE_H_

#include <cstddef>
#include <deque>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace vornik {

// KeyOf is a type whose static Key(const Entry&) gives the entry's key.
// std::string_view compares unsigned bytes (char_traits<char> compares as
// unsigned char), and a prefix sorts before the longer text.
template <typename Entry, typename KeyOf>
class SortedTable {
 public:
  SortedTable() = default;
  // The index points into entries_: a copy would point into the original.
  // A move keeps the entries where they are.
  SortedTable(const SortedTable&) = delete;
  SortedTable& operator=(const SortedTable&) = delete;
  SortedTable(SortedTable&&) = default;
  SortedTable& operator=(SortedTable&&) = default;

  // Inserts entry unless an entry with the same key is present. Returns the
  // entry kept under that key; *inserted says whether it is the new one.
  Entry& Insert(Entry entry, bool* inserted = nullptr) {
    std::string_view key = KeyOf::Key(entry);
    return InsertWith(
        key, [&entry] { return std::move(entry); }, inserted);
  }

  // Insert for an entry that is made only when key is absent: make() gives
  // the entry, whose key must equal key.
  template <typename Make>
  Entry& InsertWith(std::string_view key, Make make, bool* inserted = nullptr) {
    auto at = index_.lower_bound(key);
    bool present = at != index_.end() && KeyOf::Key(**at) == key;
    if (inserted != nullptr) *inserted = !present;
    if (present) return **at;
    entries_.push_back(make());
    index_.insert(at, &entries_.back());
    order_valid_ = false;
    return entries_.back();
  }

  Entry* Find(std::string_view key) {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : *found;
  }
  const Entry* Find(std::string_view key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : *found;
  }

  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

  // The entry at a 0-based position in key order. References to entries stay
  // valid until RemoveIf or Clear.
  Entry& At(std::size_t index) { return *Order()[index]; }
  const Entry& At(std::size_t index) const { return *Order()[index]; }

  // Removes every entry for which pred(entry) is true.
  template <typename Pred>
  void RemoveIf(Pred pred) {
    std::deque<Entry> kept;
    for (Entry& entry : entries_)
      if (!pred(static_cast<const Entry&>(entry))) kept.push_back(std::move(entry));
    Clear();
    for (Entry& entry : kept) Insert(std::move(entry));
  }

  void Clear() {
    index_.clear();
    entries_.clear();
    order_.clear();
    order_valid_ = true;
  }

 private:
  struct Less {
    using is_transparent = void;
    bool operator()(const Entry* a, const Entry* b) const {
      return KeyOf::Key(*a) < KeyOf::Key(*b);
    }
    bool operator()(const Entry* a, std::string_view b) const { return KeyOf::Key(*a) < b; }
    bool operator()(std::string_view a, const Entry* b) const { return a < KeyOf::Key(*b); }
  };

  const std::vector<Entry*>& Order() const {
    if (!order_valid_) {
      order_.assign(index_.begin(), index_.end());
      order_valid_ = true;
    }
    return order_;
  }

  std::deque<Entry> entries_;  // insertion order; a deque never moves its entries
  std::set<Entry*, Less> index_;
  mutable std::vector<Entry*> order_;  // key order, rebuilt after inserts
  mutable bool order_valid_ = true;
};

}  // namespace vornik

#endif  // SELECTOR_SORTED_TABLE_H_
