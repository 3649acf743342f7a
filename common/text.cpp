#include "common/text.h"

#include <array>
#include <charconv>

#include "common/text_scan.h"

namespace common {
namespace {

// The old run-time's upper-case table, that of code page 437: its accented
// small letters 0x81-0xA7 become their capitals, or the bare Latin capital
// where that page has none. Kept as it was although our text is CP866 (so
// Cyrillic is not upper-cased and a few small letters turn Latin): keywords,
// area tags and names must compare as they did in the files users already
// have. Results for 0x81 to 0xA7; every other byte but a to z stays.
constexpr unsigned char kUpperHigh[0xA7 - 0x81 + 1] = {
    0x9A, 0x90, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45, 0x45, 0x45,  // 81-8A
    0x49, 0x49, 0x49, 0x8E, 0x8F, 0x90, 0x92, 0x92, 0x4F, 0x99,  // 8B-94
    0x4F, 0x55, 0x55, 0x59, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E,  // 95-9E
    0x9F, 0x41, 0x49, 0x4F, 0x55, 0xA5, 0xA5, 0x41, 0x4F,        // 9F-A7
};

constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    if (c >= 0x61 && c <= 0x7A) {
      table[c] = static_cast<unsigned char>(c - 0x20);
    } else if (c >= 0x81 && c <= 0xA7) {
      table[c] = kUpperHigh[c - 0x81];
    } else {
      table[c] = static_cast<unsigned char>(c);
    }
  }
  return table;
}

constexpr std::array<unsigned char, 256> kUpperTable = MakeUpperTable();

bool IsLowControlOrBlank(unsigned char c) { return c <= 0x20; }

// Reads digits of base 10 or 16 from 1-based pos. On success *magnitude
// holds the value; on failure *fail_pos the first byte that does not fit.
// limit is the largest magnitude allowed.
bool ReadDigits(const ShortString& text, int pos, int base, std::uint64_t limit,
                std::uint64_t* magnitude, int* fail_pos) {
  const int size = static_cast<int>(text.size());
  if (pos > size) {
    *fail_pos = pos;
    return false;
  }
  std::uint64_t value = 0;
  for (; pos <= size; ++pos) {
    int digit = base == 16 ? HexValue(text.At(pos))
                           : (text.At(pos) >= '0' && text.At(pos) <= '9' ? text.At(pos) - '0' : -1);
    if (digit < 0) {
      *fail_pos = pos;
      return false;
    }
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (value > limit) {
      *fail_pos = pos;
      return false;
    }
  }
  *magnitude = value;
  return true;
}

}  // namespace

ShortString LongToText(std::int32_t value) {
  char digits[12];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  return ShortString(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

bool ParseLong(const ShortString& text, std::int32_t* value) {
  ShortString s = text;
  while (!s.empty() && s.Back() == ' ') s.Truncate(s.size() - 1);
  int pos = 1;
  while (s.At(pos) == ' ') ++pos;
  bool negative = false;
  if (s.At(pos) == '+' || s.At(pos) == '-') {
    negative = s.At(pos) == '-';
    ++pos;
  }
  std::uint64_t magnitude = 0;
  int fail_pos = 0;
  bool ok;
  if (s.At(pos) == '$') {
    ok = ReadDigits(s, pos + 1, 16, 0xFFFFFFFFu, &magnitude, &fail_pos);
    if (ok) {
      // A bit pattern: $FFFFFFFF is -1.
      std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
      if (negative) bits = 0u - bits;
      *value = static_cast<std::int32_t>(bits);
    }
  } else {
    ok = ReadDigits(s, pos, 10, negative ? 2147483648u : 2147483647u, &magnitude, &fail_pos);
    if (ok) {
      std::int64_t v = static_cast<std::int64_t>(magnitude);
      *value = static_cast<std::int32_t>(negative ? -v : v);
    }
  }
  if (!ok) *value = fail_pos;
  return ok;
}

ShortString WordToHex(std::uint16_t value) {
  char digits[4];
  PutHexDigits(value, 4, kUpperHexDigits, digits);
  return ShortString(std::string_view(digits, sizeof digits));
}

ShortString LongToHex(std::uint32_t value) {
  return WordToHex(static_cast<std::uint16_t>(value >> 16)) +
         WordToHex(static_cast<std::uint16_t>(value & 0xFFFF));
}

ShortString PadLeft(const ShortString& text, unsigned char fill, int width) {
  if (width > static_cast<int>(ShortString::kCapacity)) width = ShortString::kCapacity;
  int missing = width - static_cast<int>(text.size());
  if (missing <= 0) return text;
  ShortString out;
  for (int i = 0; i < missing; ++i) out.Append(fill);
  out.Append(text.view());
  return out;
}

ShortString PadLeft(const ShortString& text, int width) { return PadLeft(text, ' ', width); }

ShortString TrimRight(const ShortString& text) {
  ShortString out = text;
  while (!out.empty() && IsLowControlOrBlank(out.Back())) out.Truncate(out.size() - 1);
  return out;
}

ShortString TrimBoth(const ShortString& text) {
  ShortString out = TrimRight(text);
  int lead = 0;
  while (lead < static_cast<int>(out.size()) && IsLowControlOrBlank(out[lead])) ++lead;
  out.Delete(1, lead);
  return out;
}

namespace {

// The bounds of the n-th word as [*start, *end) in 1-based positions;
// false when the text has fewer than n words or n < 1.
bool FindWord(int n, const ShortString& text, const DelimSet& delims, int* start, int* end) {
  if (n < 1) return false;
  const int size = static_cast<int>(text.size());
  int pos = 1;
  int count = 0;
  while (pos <= size) {
    while (pos <= size && delims.Has(text.At(pos))) ++pos;
    if (pos > size) break;
    ++count;
    int word_start = pos;
    while (pos <= size && !delims.Has(text.At(pos))) ++pos;
    if (count == n) {
      *start = word_start;
      *end = pos;
      return true;
    }
  }
  return false;
}

}  // namespace

ShortString NthWord(int n, const ShortString& text, const DelimSet& delims) {
  int start = 0;
  int end = 0;
  if (!FindWord(n, text, delims, &start, &end)) return ShortString();
  return text.Copy(start, end - start);
}

int NthWordPos(int n, const ShortString& text, const DelimSet& delims) {
  int start = 0;
  int end = 0;
  return FindWord(n, text, delims, &start, &end) ? start : 0;
}

ShortString WithBackslash(const ShortString& folder) {
  unsigned char last = folder.Back();  // 0 for an empty name
  if (last == 0 || last == ':' || last == '\\') return folder;
  ShortString out = folder;
  out += '\\';
  return out;
}

unsigned char Cp437UpperChar(unsigned char c) { return kUpperTable[c]; }

ShortString Cp437UpperText(const ShortString& text) {
  char upper[ShortString::kCapacity];
  for (std::size_t i = 0; i < text.size(); ++i) upper[i] = static_cast<char>(kUpperTable[text[i]]);
  return ShortString(std::string_view(upper, text.size()));
}

namespace {

// Writes past 255 bytes between two takes are cut.
ShortString& CaptureBuffer() {
  static ShortString buffer;
  return buffer;
}

}  // namespace

void OpenCaptureText() { CaptureBuffer().Clear(); }

void CaptureWrite(std::string_view text) { CaptureBuffer().Append(text); }

void CaptureWrite(std::int32_t number) {
  char digits[12];
  auto result = std::to_chars(digits, digits + sizeof digits, number);
  CaptureBuffer().Append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

ShortString TakeCaptured() {
  ShortString out = CaptureBuffer();
  CaptureBuffer().Clear();
  return out;
}

std::string_view RussianPlural(std::uint64_t count, const RussianForms& forms) {
  std::uint64_t tens = count % 100;
  if (tens >= 11 && tens <= 14) return forms.Many;
  switch (count % 10) {
    case 1:
      return forms.One;
    case 2:
    case 3:
    case 4:
      return forms.Few;
    default:
      return forms.Many;
  }
}

}  // namespace common
