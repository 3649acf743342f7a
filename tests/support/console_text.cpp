#include "tests/support/console_text.h"

#include <stdio.h>
#include <unistd.h>

#include "platform/charset.h"
#include "platform/console.h"

namespace test_support {

std::string ConsoleText(std::string_view cp866) {
  platform::CharsetConverter converter("CP866", "UTF-8");
  std::string out;
  converter.Convert(cp866, &out);
  return out;
}

std::string CaptureConsole(const std::function<void()>& body) {
  platform::ConsoleFlush();
  FILE* scratch = tmpfile();
  if (scratch == nullptr) return "(no scratch file)";
  const int saved = dup(STDOUT_FILENO);
  dup2(fileno(scratch), STDOUT_FILENO);
  body();
  platform::ConsoleFlush();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::string out;
  rewind(scratch);
  char chunk[4096];
  std::size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, scratch)) > 0) out.append(chunk, n);
  fclose(scratch);
  return out;
}

}  // namespace test_support
