#include "platform/console.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ascii_case.h"
#include "platform/iconv_loop.h"

namespace platform {
namespace {

// Codesets that mean "no real choice made": written as UTF-8.
constexpr const char* kPlainCodesets[] = {"", "C", "POSIX", "ANSI_X3.4-1968", "US-ASCII", "ASCII"};

struct Console {
  bool ready = false;
  iconv_t converter = reinterpret_cast<iconv_t>(-1);
  bool ascii_as_is = false;  // the target keeps ASCII bytes as they are
  std::string pending;
  std::int64_t last_flush_ms = 0;  // monotonic
};

// How long progress points may wait in the buffer.
constexpr std::int64_t kProgressDelayMs = 50;

std::int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

Console& TheConsole() {
  static Console console;
  return console;
}

void WriteOut(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to report a lost console
    done += static_cast<std::size_t>(n);
  }
}

const char* TargetCodeset() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) return "UTF-8";
  for (const char* plain : kPlainCodesets)
    if (std::strcmp(codeset, plain) == 0) return "UTF-8";
  return codeset;
}

void FlushAtExit() { ConsoleFlush(); }

Console& ReadyConsole() {
  Console& c = TheConsole();
  if (c.ready) return c;
  c.ready = true;
  setlocale(LC_CTYPE, "");
  c.converter = iconv_open(TargetCodeset(), "CP866");
  c.ascii_as_is = std::strcmp(TargetCodeset(), "UTF-8") == 0;
  if (c.converter == reinterpret_cast<iconv_t>(-1)) {
    c.converter = iconv_open("UTF-8", "CP866");
    c.ascii_as_is = true;
  }
  std::atexit(FlushAtExit);
  return c;
}

// Appends the converted text; a character the codeset lacks becomes '?'.
// ASCII text (the import's "." per message) skips the converter.
void Convert(Console& c, std::string_view cp866) {
  if (c.converter == reinterpret_cast<iconv_t>(-1) || (c.ascii_as_is && IsAscii(cp866))) {
    c.pending.append(cp866);
    return;
  }
  IconvAppend(c.converter, cp866, &c.pending, false);
}

}  // namespace

std::string TypedTextToCp866(std::string_view typed) {
  ReadyConsole();
  iconv_t to_cp866 = iconv_open("CP866", TargetCodeset());
  if (to_cp866 == reinterpret_cast<iconv_t>(-1)) return std::string(typed);
  std::string result;
  // A byte that is no character of the codeset, or one CP866 lacks, is '?'.
  IconvAppend(to_cp866, typed, &result, false);
  iconv_close(to_cp866);
  return result;
}

// Written at once, to a terminal, a file or a pipe alike: a log or a cron
// mail must show each line and progress point when it happens.
void ConsoleWrite(std::string_view cp866) {
  Console& c = ReadyConsole();
  Convert(c, cp866);
  ConsoleFlush();
}

void ConsoleWriteProgress(std::string_view ascii) {
  Console& c = ReadyConsole();
  c.pending.append(ascii);
  if (MonotonicMs() - c.last_flush_ms >= kProgressDelayMs) ConsoleFlush();
}

void ConsoleWriteLine(std::string_view cp866) {
  Console& c = ReadyConsole();
  Convert(c, cp866);
  c.pending += '\n';
  ConsoleFlush();
}

void ConsoleFlush() {
  Console& c = TheConsole();
  if (c.pending.empty()) return;
  WriteOut(c.pending);
  c.pending.clear();
  c.last_flush_ms = MonotonicMs();
}

void ExitProcess(int code) {
  ConsoleFlush();
  std::exit(code);
}

}  // namespace platform
