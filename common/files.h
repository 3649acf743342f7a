// Small file services: existence, the temporary folder, free names.
#ifndef COMMON_FILES_H_
#define COMMON_FILES_H_

#include "common/short_string.h"

namespace common {

// True when a file (not a folder) of that name exists.
bool FileExists(const ShortString& name);
// WithBackslash of TEMP, or empty when TEMP is empty or unset.
ShortString TempDir();
// prefix + TimeStampHex + suffix, formed again (next hundredth) while a file
// of that name exists.
ShortString UniqueFileName(const ShortString& prefix, const ShortString& suffix);

// The host path of a name, for messages and console lines.
ShortString ShownName(const ShortString& name);

}  // namespace common

#endif  // COMMON_FILES_H_
