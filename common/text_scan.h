// Scanning plain text: hex digits, blanks trimmed, words split, UTF-8 code
// points. Views into the caller's text; nothing is copied.
#ifndef COMMON_TEXT_SCAN_H_
#define COMMON_TEXT_SCAN_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace common {

inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

// The value of a hex digit of either case, -1 for any other byte.
constexpr int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
// Lower-case letters only: for texts this system writes in lower case, where
// an upper-case digit means the text was changed.
constexpr int LowerHexValue(unsigned char c) { return c >= 'A' && c <= 'F' ? -1 : HexValue(c); }

// The last `digits` hex digits of value, most significant first, into
// out[0] to out[digits - 1], from the given digit table.
template <class Unsigned>
void PutHexDigits(Unsigned value, int digits, const char* table, char* out) {
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[i] = table[value & 0x0F];
}

// The text without the blanks at either end.
inline std::string_view TrimmedOf(std::string_view text, std::string_view blanks = " \t") {
  const std::size_t start = text.find_first_not_of(blanks);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

// The words of a text, one after the other: runs of bytes apart by any of
// the separators. Next gives an empty view after the last word.
class WordReader {
 public:
  WordReader(std::string_view text, std::string_view separators)
      : text_(text), separators_(separators) {}
  std::string_view Next() {
    at_ = text_.find_first_not_of(separators_, at_);
    if (at_ == std::string_view::npos) {
      at_ = text_.size();
      return {};
    }
    const std::size_t start = at_;
    at_ = text_.find_first_of(separators_, start);
    if (at_ == std::string_view::npos) at_ = text_.size();
    return text_.substr(start, at_ - start);
  }

 private:
  std::string_view text_;
  std::string_view separators_;
  std::size_t at_ = 0;
};

// All the words at once, as views or as copies.
inline std::vector<std::string_view> SplitWords(std::string_view text,
                                                std::string_view separators) {
  std::vector<std::string_view> words;
  WordReader reader(text, separators);
  for (std::string_view word = reader.Next(); !word.empty(); word = reader.Next())
    words.push_back(word);
  return words;
}
inline std::vector<std::string> SplitWordCopies(std::string_view text,
                                                std::string_view separators) {
  std::vector<std::string> words;
  for (std::string_view word : SplitWords(text, separators)) words.emplace_back(word);
  return words;
}

// The code point of the UTF-8 sequence at *i, moving *i past it. The text is
// taken as valid (iconv's output, a source literal): a lead byte says the
// length, a sequence cut by the end gives what was read.
constexpr char32_t DecodeUtf8(std::string_view utf8, std::size_t* i) {
  const auto b = static_cast<unsigned char>(utf8[(*i)++]);
  int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t c = more == 0 ? b : b & (0x3F >> more);
  for (; more > 0 && *i < utf8.size(); --more)
    c = (c << 6) | (static_cast<unsigned char>(utf8[(*i)++]) & 0x3F);
  return c;
}

}  // namespace common

#endif  // COMMON_TEXT_SCAN_H_
