#include "gateway/export/restore_cyrillic_en.h"

namespace zelta {
namespace {

constexpr unsigned char kLatinH = 0x48;
constexpr unsigned char kCyrillicEn = 0x8D;
constexpr unsigned char kFirstHighByte = 0x80;
constexpr unsigned char kBlank = 0x20;

}  // namespace

void RestoreCyrillicEn(common::ShortString& line) {
  const int length = static_cast<int>(line.size());
  for (int i = 1; i <= length; ++i) {
    if (line.At(i) != kLatinH) continue;
    unsigned char before = i == 1 ? kBlank : line.At(i - 1);
    unsigned char after = i == length ? kBlank : line.At(i + 1);
    if (before >= kFirstHighByte || after >= kFirstHighByte) line.Set(i, kCyrillicEn);
  }
}

}  // namespace zelta
