// Which character set a piece of mail text is really in, and its CP866 form.
// Mail often declares no set, or one its bytes contradict; the text is never
// dropped for that, only read in the most likely set.
#ifndef GATEWAY_MIME_CHARSET_CHOICE_H_
#define GATEWAY_MIME_CHARSET_CHOICE_H_

#include <string>
#include <string_view>

#include "platform/ascii_case.h"

namespace zelta::mime {

// The text as UTF-8, read in the declared set when it is known and the
// bytes fit it; else as UTF-8 when they are UTF-8; else in the configured
// set when they fit it; else in the Cyrillic 8-bit set (KOI8-R, CP1251,
// CP866) whose reading looks most like Russian text.
std::string ToUtf8(std::string_view text, std::string_view declared, std::string_view configured);

// Appends text to *out as CP866, read in the set ToUtf8 would pick; the
// same result, in one conversion when the first set fits.
void AppendAsCp866(std::string_view text, std::string_view declared, std::string_view configured,
                   std::string* out);

// Appends LF-separated lines to *out as CP866, each read in the set
// AppendAsCp866 picks for it alone: a mail may change sets from line to
// line.
void AppendLinesAsCp866(std::string_view lines, std::string_view declared,
                        std::string_view configured, std::string* out);

// Appends UTF-8 text to *out as CP866 (transliterated, else '?').
void AppendUtf8AsCp866(std::string_view utf8, std::string* out);
// Appends text, read in from, to *out in the set to (transliterated, else
// '?'); copied when iconv has no such conversion.
void AppendConverted(std::string_view text, std::string_view from, std::string_view to,
                     std::string* out);

using platform::IsAscii;

}  // namespace zelta::mime

#endif  // GATEWAY_MIME_CHARSET_CHOICE_H_
