#include "platform/charset.h"

#include <iconv.h>
#include <locale.h>

#include <string>

#include "platform/iconv_loop.h"

namespace platform {
namespace {

constexpr std::size_t kMaxNameLength = 64;
const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);

bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  for (char ch : name) {
    auto b = static_cast<unsigned char>(ch);
    if (b <= ' ' || b >= 0x7F || ch == '/') return false;
  }
  return true;
}

iconv_t Open(std::string_view from, std::string_view to, bool transliterate) {
  if (!IsPlainName(from) || !IsPlainName(to)) return kNoHandle;
  std::string target(to);
  if (transliterate) target += "//TRANSLIT";
  return iconv_open(target.c_str(), std::string(from).c_str());
}

// glibc takes its transliteration rules from the thread's LC_CTYPE; C.UTF-8
// has the full table (accents, quotes, dashes), the plain C locale lacks most.
class TranslitLocale {
 public:
  TranslitLocale() {
    static locale_t c_utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (c_utf8 != static_cast<locale_t>(0)) previous_ = uselocale(c_utf8);
  }
  ~TranslitLocale() {
    if (previous_ != static_cast<locale_t>(0)) uselocale(previous_);
  }
  TranslitLocale(const TranslitLocale&) = delete;
  TranslitLocale& operator=(const TranslitLocale&) = delete;

 private:
  locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace

bool IsKnownCharset(std::string_view name) {
  for (bool inward : {true, false}) {
    iconv_t handle = inward ? Open(name, "CP866", false) : Open("CP866", name, false);
    if (handle == kNoHandle) return false;
    iconv_close(handle);
  }
  return true;
}

CharsetConverter::CharsetConverter(std::string_view from, std::string_view to)
    : handle_(Open(from, to, true)), ready_(handle_ != kNoHandle) {}

CharsetConverter::~CharsetConverter() {
  if (ready_) iconv_close(static_cast<iconv_t>(handle_));
}

bool CharsetConverter::Convert(std::string_view bytes, std::string* out) {
  return Run(bytes, out, false);
}

bool CharsetConverter::ConvertIfValid(std::string_view bytes, std::string* out) {
  return Run(bytes, out, true);
}

bool CharsetConverter::Run(std::string_view bytes, std::string* out, bool stop_at_invalid) {
  if (!ready_) {
    out->append(bytes);
    return true;
  }
  TranslitLocale rules;
  return IconvAppend(static_cast<iconv_t>(handle_), bytes, out, stop_at_invalid);
}

bool IsValidIn(std::string_view charset, std::string_view text) {
  iconv_t handle = Open(charset, "UTF-8", false);
  if (handle == kNoHandle) return false;
  bool valid = IconvAppend(handle, text, nullptr, true);
  iconv_close(handle);
  return valid;
}

}  // namespace platform
