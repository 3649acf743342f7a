#include "selector/marked_totals.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "common/text.h"

namespace vornik {
namespace {

using std::string_view_literals::operator""sv;

constexpr double kKilobyte = 1024;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of digits at text[pos].
std::size_t DigitRun(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - pos;
}

// A decimal real number filling the whole text after leading blanks:
// [sign] digits [. digits] [E [sign] digits]. False for anything else.
bool ParseReal(std::string_view text, double* value) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  std::size_t start = pos;
  std::size_t run = DigitRun(text, pos);
  if (run == 0) return false;
  pos += run;
  if (pos < text.size() && text[pos] == '.') {
    run = DigitRun(text, pos + 1);
    if (run == 0) return false;
    pos += 1 + run;
  }
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
    std::size_t exp = pos + 1;
    if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) ++exp;
    run = DigitRun(text, exp);
    if (run == 0) return false;
    pos = exp + run;
  }
  if (pos != text.size()) return false;
  // from_chars does not depend on the locale's decimal point.
  auto result = std::from_chars(text.data() + start, text.data() + pos, *value);
  if (result.ec != std::errc()) return false;
  if (negative) *value = -*value;
  return true;
}

// value with that many decimals, a half rounded away from zero (1.25 gives
// 1.3): to_chars alone would round it to the even digit.
common::ShortString Fixed(double value, int decimals) {
  constexpr double kExact = 1e15;  // beyond this a double has no fraction left
  double scale = std::pow(10.0, decimals);
  if (std::fabs(value) * scale < kExact) value = std::round(value * scale) / scale;
  char buffer[400];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return common::ShortString("?");
  return common::ShortString(
      std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

}  // namespace

double ArticleSizeBytes(const common::ShortString& size_text) {
  common::ShortString s = common::TrimRight(size_text);
  double scale = 1;
  if (s.Back() == 'K') {
    s.Truncate(s.size() - 1);
    scale = kKilobyte;
  }
  double value = 0;
  return ParseReal(s.view(), &value) ? value * scale : 0;
}

common::ShortString FormatMarkedSize(double bytes) {
  if (bytes >= kKilobyte) return common::PadLeft(Fixed(bytes / kKilobyte, 1), 9) + "K"sv;
  return common::PadLeft(Fixed(bytes, 0), 10);
}

common::ShortString FormatMarkedCount(std::uint32_t count) {
  return common::PadLeft(common::LongToText(static_cast<std::int32_t>(count)), 5);
}

void MarkedTotals::Change(ArticleEntry& article) {
  double value = ArticleSizeBytes(article.SizeText());
  if (article.Marked) value = -value;
  bytes_ += value;
  if (bytes_ < 0) bytes_ = 0;
  count_ = article.Marked ? count_ - 1 : count_ + 1;
  article.Marked = !article.Marked;
}

void MarkedTotals::Toggle(ArticleEntry& article) {
  Change(article);
  size_text_ = FormatMarkedSize(bytes_);
}

std::size_t MarkedTotals::MarkAll(ArticleTable& articles, bool marked) {
  std::size_t changed = 0;
  for (std::size_t i = 0; i < articles.Count(); ++i) {
    ArticleEntry& article = articles.At(i);
    if (article.Marked == marked) continue;
    Change(article);
    ++changed;
  }
  if (changed != 0) size_text_ = FormatMarkedSize(bytes_);
  return changed;
}

MarkedTotals& RunningTotals() {
  static MarkedTotals totals;
  return totals;
}

}  // namespace vornik
