#include "common/russian_plural.h"

namespace common {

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
