// The UTF-8 form of CP866 text, as the console shows it in the C locale, so
// that a test compares a returned message with the same literal that an
// end-to-end test compares with the printed line.
#ifndef TESTS_SUPPORT_CONSOLE_TEXT_H_
#define TESTS_SUPPORT_CONSOLE_TEXT_H_

#include <string>
#include <string_view>

namespace test_support {

std::string ConsoleText(std::string_view cp866);

}  // namespace test_support

#endif  // TESTS_SUPPORT_CONSOLE_TEXT_H_
