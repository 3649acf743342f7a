#include "common/files.h"

#include <cstdint>

#include "common/dates.h"
#include "common/text.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_io.h"
#include "platform/host_path.h"

namespace common {

bool FileExists(const ShortString& name) {
  if (name.empty()) return false;
  std::uint8_t attributes = 0;
  if (!platform::GetFileAttributes(name, &attributes)) return false;
  return (attributes & (platform::kAttrFolder | platform::kAttrVolume)) == 0;
}

ShortString TempDir() {
  ShortString temp(platform::GetEnvironment("TEMP"));
  return temp.empty() ? temp : WithBackslash(temp);
}

ShortString UniqueFileName(const ShortString& prefix, const ShortString& suffix) {
  // A taken name is formed again until the clock has moved on.
  ShortString name = prefix + TimeStampHex() + suffix;
  while (FileExists(name)) {
    platform::PauseForClock();
    name = prefix + TimeStampHex() + suffix;
  }
  return name;
}

ShortString ShownName(const ShortString& name) { return ShortString(platform::ShownPath(name.view())); }

}  // namespace common
