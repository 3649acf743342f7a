// The glyphs of the screen's CP866 cells (the table lives in the host layer,
// which the system's text conversion shares).
#ifndef TUI_GLYPHS_H_
#define TUI_GLYPHS_H_

#include "platform/cp866_glyphs.h"

namespace tui {

using platform::kCp866Glyphs;

}  // namespace tui

#endif  // TUI_GLYPHS_H_
