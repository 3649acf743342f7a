// Console output: CP866 text converted at the last moment to the character
// set of the user's locale (UTF-8 in the C or POSIX locale and when the
// codeset is not known).
#ifndef PLATFORM_CONSOLE_H_
#define PLATFORM_CONSOLE_H_

#include <string>
#include <string_view>

namespace platform {

// Writes CP866 text to standard output at once, whatever it is.
void ConsoleWrite(std::string_view cp866);
// Writes progress points (ASCII): they reach standard output within 50 ms,
// and before any line, child process or exit; one write per point would be a
// quarter of a plain import's time.
void ConsoleWriteProgress(std::string_view ascii);
// Writes the text and the Linux line end (LF).
void ConsoleWriteLine(std::string_view cp866);
// Makes everything written so far visible.
void ConsoleFlush();

// Text the user typed (a command-line argument, in the locale's character
// set) as CP866, so that it can be shown again; '?' where CP866 has no
// such character.
std::string TypedTextToCp866(std::string_view typed);

// Flushes standard output and ends the process with the exit code.
[[noreturn]] void ExitProcess(int code);

}  // namespace platform

#endif  // PLATFORM_CONSOLE_H_
