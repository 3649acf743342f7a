// Undoing the packet writer's 0x8D -> "H" replacement where the neighbours
// show Cyrillic text.
#ifndef GATEWAY_EXPORT_RESTORE_CYRILLIC_EN_H_
#define GATEWAY_EXPORT_RESTORE_CYRILLIC_EN_H_

#include <string>

namespace zelta {

// Turns every Latin "H" whose byte before or after (a blank at either end of
// the line) is 0x80 or more into 0x8D, the CP866 capital EN. Works left to
// right in place, so a run of H after a Cyrillic letter changes entirely.
void RestoreCyrillicEn(std::string& line);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_RESTORE_CYRILLIC_EN_H_
