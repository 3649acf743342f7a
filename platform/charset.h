// Character-set conversion for the mail edges, through iconv. Texts inside
// the programs stay CP866; only mail in and mail out are converted.
#ifndef PLATFORM_CHARSET_H_
#define PLATFORM_CHARSET_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// True when iconv converts between the named set and CP866 both ways. Names
// from outside are taken as hostile: one with a slash, a control byte or
// more than 64 bytes is never known.
bool IsKnownCharset(std::string_view name);

// One direction of conversion. A character the target set lacks is
// transliterated where iconv can (typographic quotes, dashes, accents), else
// written as '?'; a byte that starts no character of the source set gives
// '?' too. Transliteration follows the C.UTF-8 rules whatever the user's
// locale, so results are repeatable.
class CharsetConverter {
 public:
  CharsetConverter(std::string_view from, std::string_view to);
  ~CharsetConverter();
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  // False when iconv has no such conversion; Convert then only copies.
  bool Ready() const { return ready_; }
  // Appends the converted bytes to *out. False when the input held bytes
  // that are no character of the source set (each became '?').
  bool Convert(std::string_view bytes, std::string* out);
  // The same, but stops at the first byte that is no character of the
  // source set: a test of the set that costs no more than the bytes before.
  bool ConvertIfValid(std::string_view bytes, std::string* out);

 private:
  bool Run(std::string_view bytes, std::string* out, bool stop_at_invalid);

  void* handle_;
  bool ready_;
};

// True when every byte sequence of text is a character of the set (and the
// set is known).
bool IsValidIn(std::string_view charset, std::string_view text);

}  // namespace platform

#endif  // PLATFORM_CHARSET_H_
