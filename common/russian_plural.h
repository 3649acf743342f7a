// The Russian noun form that goes with a count: "1 статья", "2 статьи",
// "5 статей", "11 статей", "21 статья".
#ifndef COMMON_RUSSIAN_PLURAL_H_
#define COMMON_RUSSIAN_PLURAL_H_

#include <cstdint>
#include <string_view>

namespace common {

// The three forms of a noun, as "статья", "статьи", "статей".
struct RussianForms {
  std::string_view One;   // 1, 21, 101 ... but not 11
  std::string_view Few;   // 2-4, 22-24 ... but not 12-14
  std::string_view Many;  // 0, 5-20, 25-30 ...
};

// The form for count; the returned view is one of forms'.
std::string_view RussianPlural(std::uint64_t count, const RussianForms& forms);

}  // namespace common

#endif  // COMMON_RUSSIAN_PLURAL_H_
