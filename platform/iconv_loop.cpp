#include "platform/iconv_loop.h"

#include <cerrno>

namespace platform {

bool IconvAppend(iconv_t handle, std::string_view bytes, std::string* out, bool stop_at_invalid) {
  bool valid = true;
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char buffer[4096];
  auto keep = [&](const char* end) {
    if (out != nullptr) out->append(buffer, static_cast<std::size_t>(end - buffer));
  };
  while (in_left > 0) {
    char* at = buffer;
    std::size_t room = sizeof buffer;
    std::size_t r = iconv(handle, &in, &in_left, &at, &room);
    keep(at);
    if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ: no character of the source; EINVAL: one cut off at the end.
    // Either way one byte goes and the rest is tried again.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    if (stop_at_invalid) return false;
    if (out != nullptr) *out += '?';
    ++in;
    --in_left;
    valid = false;
  }
  // Flush a shift state (stateful sets write their closing sequence here).
  char* at = buffer;
  std::size_t room = sizeof buffer;
  iconv(handle, nullptr, nullptr, &at, &room);
  keep(at);
  return valid;
}

}  // namespace platform
