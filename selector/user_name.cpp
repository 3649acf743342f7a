#include "selector/user_name.h"

#include <algorithm>

namespace vornik {

std::string_view UserName::Text() const {
  const auto* begin = Bytes.data();
  const auto* end = std::find(begin, begin + Bytes.size(), std::uint8_t{0});
  return std::string_view(reinterpret_cast<const char*>(begin),
                          static_cast<std::size_t>(end - begin));
}

}  // namespace vornik
