#include "gateway/export/restore_cyrillic_en.h"

namespace zelta {
namespace {

constexpr unsigned char kLatinH = 0x48;
constexpr unsigned char kCyrillicEn = 0x8D;
constexpr unsigned char kFirstHighByte = 0x80;
constexpr unsigned char kBlank = 0x20;

}  // namespace

void RestoreCyrillicEn(std::string& line) {
  auto at = [&line](std::size_t i) { return static_cast<unsigned char>(line[i]); };
  const std::size_t length = line.size();
  for (std::size_t i = 0; i < length; ++i) {
    if (at(i) != kLatinH) continue;
    unsigned char before = i == 0 ? kBlank : at(i - 1);
    unsigned char after = i + 1 == length ? kBlank : at(i + 1);
    if (before >= kFirstHighByte || after >= kFirstHighByte)
      line[i] = static_cast<char>(kCyrillicEn);
  }
}

}  // namespace zelta
