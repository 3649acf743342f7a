#include "tui/keys.h"

#include <array>
#include <string_view>

#include "tui/event.h"

namespace tui {
namespace {

struct CtrlArrow {
  unsigned char Ctrl;
  std::uint16_t Arrow;
};

constexpr std::array<CtrlArrow, 11> kCtrlArrows = {{
    {0x13, kbLeft},
    {0x04, kbRight},
    {0x05, kbUp},
    {0x18, kbDown},
    {0x01, kbHome},
    {0x06, kbEnd},
    {0x07, kbDel},
    {0x12, kbPgUp},
    {0x16, kbIns},
    {0x03, kbPgDn},
    {0x08, kbBack},
}};

// Letters by scan code from 0x10 on; 0 where a key types no letter.
// Cyrillic capitals in CP866: А..П are 0x80..0x8F, Р..Я are 0x90..0x9F.
constexpr unsigned char kCyrillicByScan[] = {
    0x89, 0x96, 0x93, 0x8A, 0x85, 0x8D, 0x83, 0x98, 0x99, 0x87, 0x95, 0x9A,  // 10: ЙЦУКЕНГШЩЗХЪ
    0,    0,                                                                 // 1C
    0x94, 0x9B, 0x82, 0x80, 0x8F, 0x90, 0x8E, 0x8B, 0x84, 0x86, 0x9D,  // 1E: ФЫВАПРОЛДЖЭ
    0,    0,    0,                                                     // 29
    0x9F, 0x97, 0x91, 0x8C, 0x88, 0x92, 0x9C, 0x81, 0x9E,              // 2C: ЯЧСМИТЬБЮ
};
constexpr unsigned char kFirstLetterScan = 0x10;

// The sv literal keeps the NULs of the keys that type no character.
constexpr std::string_view kLatinByScan =
    std::string_view("QWERTYUIOP[]\0\0ASDFGHJKL;'`\0\\ZXCVBNM,./", 38);  // from scan code 0x10 on
constexpr std::string_view kDigitRow = "1234567890-=";
constexpr unsigned char kFirstDigitScan = 0x02;
constexpr unsigned char kFirstAltDigitScan = 0x78;
constexpr unsigned char kSpaceScan = 0x39;

}  // namespace

std::uint16_t CtrlToArrow(std::uint16_t key_code) {
  for (const CtrlArrow& entry : kCtrlArrows)
    if ((key_code & 0xFF) == entry.Ctrl) return entry.Arrow;
  return key_code;
}

unsigned char HotKeyUpper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  if (c >= 0xA0 && c <= 0xAF) return static_cast<unsigned char>(c - 0x20);
  if (c >= 0xE0 && c <= 0xEF) return static_cast<unsigned char>(c - 0x50);
  return c;
}

std::uint16_t GetAltCode(unsigned char c) {
  c = HotKeyUpper(c);
  if (c == 0) return 0;
  for (std::size_t i = 0; i < sizeof kCyrillicByScan; ++i)
    if (kCyrillicByScan[i] == c) return static_cast<std::uint16_t>((kFirstLetterScan + i) << 8);
  std::size_t digit = kDigitRow.find(static_cast<char>(c));
  if (digit != std::string_view::npos)
    return static_cast<std::uint16_t>((kFirstAltDigitScan + digit) << 8);
  return 0;
}

unsigned char GetAltChar(std::uint16_t key_code) {
  if ((key_code & 0xFF) != 0) return 0;
  unsigned scan = key_code >> 8;
  if (scan >= kFirstLetterScan && scan < kFirstLetterScan + sizeof kCyrillicByScan)
    return kCyrillicByScan[scan - kFirstLetterScan];
  if (scan >= kFirstAltDigitScan && scan < kFirstAltDigitScan + kDigitRow.size())
    return static_cast<unsigned char>(kDigitRow[scan - kFirstAltDigitScan]);
  return 0;
}

unsigned char GetAltLatinChar(std::uint16_t key_code) {
  if ((key_code & 0xFF) != 0) return 0;
  unsigned scan = key_code >> 8;
  if (scan < kFirstLetterScan || scan >= kFirstLetterScan + kLatinByScan.size()) return 0;
  auto c = static_cast<unsigned char>(kLatinByScan[scan - kFirstLetterScan]);
  return c >= 'A' && c <= 'Z' ? c : 0;
}

unsigned char ScanCodeOf(unsigned char c) {
  if (c == ' ') return kSpaceScan;
  unsigned char upper = HotKeyUpper(c);
  for (std::size_t i = 0; i < sizeof kCyrillicByScan; ++i)
    if (kCyrillicByScan[i] == upper) return static_cast<unsigned char>(kFirstLetterScan + i);
  if (upper != 0) {
    std::size_t at = kLatinByScan.find(static_cast<char>(upper));
    if (at != std::string_view::npos) return static_cast<unsigned char>(kFirstLetterScan + at);
  }
  std::size_t digit = c == 0 ? std::string_view::npos : kDigitRow.find(static_cast<char>(c));
  if (digit != std::string_view::npos) return static_cast<unsigned char>(kFirstDigitScan + digit);
  return 0;
}

std::uint16_t KeyCodeOfChar(unsigned char c) {
  return static_cast<std::uint16_t>((ScanCodeOf(c) << 8) | c);
}

std::uint16_t AltKeyCodeOfChar(unsigned char c) {
  std::size_t digit = c == 0 ? std::string_view::npos : kDigitRow.find(static_cast<char>(c));
  if (digit != std::string_view::npos)
    return static_cast<std::uint16_t>((kFirstAltDigitScan + digit) << 8);
  return static_cast<std::uint16_t>(ScanCodeOf(c) << 8);
}

}  // namespace tui
