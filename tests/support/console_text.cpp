#include "tests/support/console_text.h"

#include "platform/charset.h"

namespace test_support {

std::string ConsoleText(std::string_view cp866) {
  platform::CharsetConverter converter("CP866", "UTF-8");
  std::string out;
  converter.Convert(cp866, &out);
  return out;
}

}  // namespace test_support
