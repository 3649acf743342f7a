// The console as a test sees it: the UTF-8 form of CP866 text (what the
// console shows in the C locale), so that a returned message is compared
// with the same literal as a printed line, and the lines a call prints.
#ifndef TESTS_SUPPORT_CONSOLE_TEXT_H_
#define TESTS_SUPPORT_CONSOLE_TEXT_H_

#include <functional>
#include <string>
#include <string_view>

namespace test_support {

std::string ConsoleText(std::string_view cp866);

// What body writes to standard output, caught in this process (standard
// output goes to a scratch file meanwhile). Not for concurrent use.
std::string CaptureConsole(const std::function<void()>& body);

}  // namespace test_support

#endif  // TESTS_SUPPORT_CONSOLE_TEXT_H_
