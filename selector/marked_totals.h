// The running totals of the marked articles (all groups together) and the
// toggling of one article, which the screen calls on every selection.
#ifndef SELECTOR_MARKED_TOTALS_H_
#define SELECTOR_MARKED_TOTALS_H_

#include <cstdint>

#include "common/short_string.h"
#include "selector/article_table.h"

namespace vornik {

// The size of an article in bytes from its size text: a number, "K" after
// it for kilobytes; anything that is not a number counts 0.
double ArticleSizeBytes(const common::ShortString& size_text);

// bytes / 1024 with one decimal in 9 characters and "K" from 1024 bytes on,
// else whole bytes in 10 characters: "     12.8K", "       800".
common::ShortString FormatMarkedSize(double bytes);
// The count right-aligned in 5 characters.
common::ShortString FormatMarkedCount(std::uint32_t count);

class MarkedTotals {
 public:
  // Toggles article.Marked and updates the totals. Afterwards the screen
  // broadcasts MarkedSizeText() and MarkedCountText().
  void Toggle(ArticleEntry& article);
  // Marks (or unmarks) every article of the table that is not so already,
  // with one size text for all; returns how many changed.
  std::size_t MarkAll(ArticleTable& articles, bool marked);

  // Wider than a 16-bit count: a group may hold more articles than that,
  // and all of them can be marked at once.
  std::uint32_t MarkedCount() const { return count_; }
  double MarkedBytes() const { return bytes_; }
  // The last total-size text; empty before the first toggle.
  const common::ShortString& MarkedSizeText() const { return size_text_; }
  common::ShortString MarkedCountText() const { return FormatMarkedCount(count_); }

 private:
  void Change(ArticleEntry& article);

  std::uint32_t count_ = 0;
  double bytes_ = 0;
  common::ShortString size_text_;
};

// The one set of totals of the run, shared by the screen and the request.
MarkedTotals& RunningTotals();

}  // namespace vornik

#endif  // SELECTOR_MARKED_TOTALS_H_
