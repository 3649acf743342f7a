// Text operations on short strings: numbers, hexadecimal digits, trimming,
// padding, words by delimiter sets, folder names, code page 437 upper case,
// Russian plural forms, comparing.
#ifndef COMMON_TEXT_H_
#define COMMON_TEXT_H_

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "common/short_string.h"

namespace common {

// A set of byte values that separate words.
class DelimSet {
 public:
  DelimSet() = default;
  DelimSet(std::initializer_list<unsigned char> bytes) {
    for (unsigned char b : bytes) bits_.set(b);
  }
  bool Has(unsigned char b) const { return bits_.test(b); }
  void Add(unsigned char b) { bits_.set(b); }

 private:
  std::bitset<256> bits_;
};

ShortString LongToText(std::int32_t value);
// True when the whole text is a number; on failure *value is the 1-based
// position of the first byte that does not fit.
bool ParseLong(const ShortString& text, std::int32_t* value);
ShortString WordToHex(std::uint16_t value);
ShortString LongToHex(std::uint32_t value);
ShortString PadLeft(const ShortString& text, unsigned char fill, int width);
ShortString PadLeft(const ShortString& text, int width);
ShortString TrimRight(const ShortString& text);
ShortString TrimBoth(const ShortString& text);
ShortString NthWord(int n, const ShortString& text, const DelimSet& delims);
int NthWordPos(int n, const ShortString& text, const DelimSet& delims);
ShortString WithBackslash(const ShortString& folder);
// a-z to A-Z and the small letters of code page 437 (0x81-0xA7) to its
// capitals or bare Latin ones; no other byte changes (see text.cpp).
unsigned char Cp437UpperChar(unsigned char c);
ShortString Cp437UpperText(const ShortString& text);

// The Russian noun form that goes with a count: "1 статья", "2 статьи",
// "5 статей", "11 статей", "21 статья".
// The three forms of a noun, as "статья", "статьи", "статей".
struct RussianForms {
  std::string_view One;   // 1, 21, 101 ... but not 11
  std::string_view Few;   // 2-4, 22-24 ... but not 12-14
  std::string_view Many;  // 0, 5-20, 25-30 ...
};

// The form for count; the returned view is one of forms'.
std::string_view RussianPlural(std::uint64_t count, const RussianForms& forms);

// The process-wide text capture channel: formatted writes collected into a
// short string until taken.
void OpenCaptureText();
void CaptureWrite(std::string_view text);
void CaptureWrite(std::int32_t number);
ShortString TakeCaptured();

}  // namespace common

#endif  // COMMON_TEXT_H_
