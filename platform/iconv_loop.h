// The one loop that runs bytes through an open iconv handle, for the
// charset converter and the console alike.
#ifndef PLATFORM_ICONV_LOOP_H_
#define PLATFORM_ICONV_LOOP_H_

#include <iconv.h>

#include <string>
#include <string_view>

namespace platform {

// Appends the converted bytes to *out (nothing when out is null). A byte
// that starts no character of the source, or one the target lacks, either
// stops the loop (stop_at_invalid) or becomes '?' and the rest goes on.
// False when there was such a byte. The shift state ends flushed.
bool IconvAppend(iconv_t handle, std::string_view bytes, std::string* out, bool stop_at_invalid);

}  // namespace platform

#endif  // PLATFORM_ICONV_LOOP_H_
