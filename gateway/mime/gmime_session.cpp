#include "gateway/mime/gmime_session.h"

namespace zelta::mime {

void StartGMime() {
  static const bool started = (g_mime_init(), true);
  (void)started;
}

GMimeParserOptions* ParserOptions() {
  static GMimeParserOptions* options = [] {
    StartGMime();
    GMimeParserOptions* made = g_mime_parser_options_new();
    const char* fallback[] = {"UTF-8", nullptr};
    g_mime_parser_options_set_fallback_charsets(made, fallback);
    // Strict RFC rules would drop words of the many mailers that break them
    // (encoded words inside quotes or words).
    g_mime_parser_options_set_rfc2047_compliance_mode(made, GMIME_RFC_COMPLIANCE_LOOSE);
    return made;
  }();
  return options;
}

std::string TakeGString(char* text) {
  if (text == nullptr) return std::string();
  std::string result(text);
  g_free(text);
  return result;
}

}  // namespace zelta::mime
