#include "gateway/mime/chrs_kludge.h"

#include "platform/ascii_case.h"
#include "platform/charset.h"

namespace zelta::mime {
namespace {

struct FidoName {
  std::string_view Identifier;
  std::string_view Iconv;
};

// FidoNet identifiers that are no iconv names, or that mean something else
// to iconv. IBMPC names the PC code page of the writer's country: on a
// Russian point that is CP866, as Russian editors write it.
constexpr FidoName kFidoNames[] = {
    {"CP866", "CP866"},        {"IBMPC", "CP866"},        {"+7_FIDO", "CP866"},
    {"RUSSIAN", "CP866"},      {"ALT", "CP866"},          {"LATIN-1", "ISO-8859-1"},
    {"LATIN-2", "ISO-8859-2"}, {"LATIN-5", "ISO-8859-9"}, {"LATIN-9", "ISO-8859-15"},
    {"MAC", "MACINTOSH"},      {"CP10000", "MACINTOSH"},  {"ASCII", "ASCII"},
};

std::string_view FirstWord(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  std::size_t end = text.find_first_of(" \t", start);
  return text.substr(start, end == std::string_view::npos ? end : end - start);
}

}  // namespace

bool ChrsValue(std::string_view kludge, std::string_view* value) {
  if (kludge.size() < kChrsKludgeName.size() ||
      !platform::EqualIgnoringAsciiCase(kludge.substr(0, kChrsKludgeName.size()), kChrsKludgeName))
    return false;
  *value = kludge.substr(kChrsKludgeName.size());
  return true;
}

std::string CharsetOfChrs(std::string_view value) {
  std::string_view word = FirstWord(value);
  for (const FidoName& name : kFidoNames)
    if (platform::EqualIgnoringAsciiCase(word, name.Identifier)) return std::string(name.Iconv);
  if (!word.empty() && platform::IsKnownCharset(word)) return std::string(word);
  return "CP866";
}

}  // namespace zelta::mime
