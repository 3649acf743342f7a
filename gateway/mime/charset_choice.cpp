#include "gateway/mime/charset_choice.h"

#include <map>
#include <memory>
#include <utility>

#include "common/text_scan.h"
#include "platform/ascii_case.h"
#include "platform/charset.h"

namespace zelta::mime {
namespace {

constexpr const char* kCyrillicSets[] = {"KOI8-R", "CP1251", "CP866"};
// Names come from the mail: a flood of distinct ones must not grow the cache.
constexpr std::size_t kMaxConverters = 16;

// iconv_open costs more than converting a typical line: keep them, the
// failed ones too (Ready() false); an iconv descriptor serves one thread.
platform::CharsetConverter& ConverterFor(std::string_view from, std::string_view to) {
  thread_local std::map<std::pair<std::string, std::string>,
                        std::unique_ptr<platform::CharsetConverter>>
      cache;
  auto key = std::make_pair(std::string(from), std::string(to));
  auto found = cache.find(key);
  if (found != cache.end()) return *found->second;
  if (cache.size() >= kMaxConverters) cache.clear();
  auto converter = std::make_unique<platform::CharsetConverter>(from, to);
  return *cache.emplace(std::move(key), std::move(converter)).first->second;
}

// Converts when the set is known and every byte is a character of it.
bool TryUtf8(std::string_view text, std::string_view charset, std::string* out) {
  if (charset.empty()) return false;
  platform::CharsetConverter& converter = ConverterFor(charset, "UTF-8");
  if (!converter.Ready()) return false;
  out->clear();
  return converter.ConvertIfValid(text, out);
}

// How much a reading looks like Russian: lower-case letters count for it;
// capitals right after a lower-case letter and pseudographics against it.
long RussianScore(std::string_view utf8) {
  long score = 0;
  bool after_lower = false;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = common::DecodeUtf8(utf8, &i);
    bool lower = (c >= 0x430 && c <= 0x44F) || c == 0x451;
    bool upper = (c >= 0x410 && c <= 0x42F) || c == 0x401;
    if (lower) ++score;
    if (upper && after_lower) score -= 2;
    if ((c >= 0x2500 && c <= 0x25FF) || c == '?' || (c >= 0x80 && c < 0x400)) score -= 2;
    after_lower = lower;
  }
  return score;
}

std::string BestCyrillicReading(std::string_view text) {
  std::string best;
  long best_score = 0;
  bool first = true;
  for (const char* set : kCyrillicSets) {
    std::string reading;
    ConverterFor(set, "UTF-8").Convert(text, &reading);
    long score = RussianScore(reading);
    if (first || score > best_score) {
      best = std::move(reading);
      best_score = score;
    }
    first = false;
  }
  return best;
}

bool IsUtf8Name(std::string_view name) {
  std::string plain;
  for (char ch : name)
    if (ch != '-' && ch != '_') plain += platform::LowerAscii(ch);
  return plain == "utf8";
}

}  // namespace

std::string ToUtf8(std::string_view text, std::string_view declared, std::string_view configured) {
  if (IsAscii(text)) return std::string(text);
  std::string utf8;
  if (TryUtf8(text, declared, &utf8)) return utf8;
  if (TryUtf8(text, "UTF-8", &utf8)) return utf8;
  if (!IsUtf8Name(configured) && TryUtf8(text, configured, &utf8)) return utf8;
  return BestCyrillicReading(text);
}

void AppendAsCp866(std::string_view text, std::string_view declared, std::string_view configured,
                   std::string* out) {
  if (IsAscii(text)) {
    out->append(text);
    return;
  }
  // Mail mostly declares the set it is in: straight to CP866 then.
  const std::size_t start = out->size();
  for (std::string_view set : {declared, std::string_view("UTF-8")}) {
    if (set.empty()) continue;
    platform::CharsetConverter& converter = ConverterFor(set, "CP866");
    if (!converter.Ready()) continue;
    if (converter.ConvertIfValid(text, out)) return;
    out->resize(start);
  }
  AppendUtf8AsCp866(ToUtf8(text, declared, configured), out);
}

void AppendLinesAsCp866(std::string_view lines, std::string_view declared,
                        std::string_view configured, std::string* out) {
  // Line by line, every line of a UTF-8 text goes through the one UTF-8
  // converter, and a line end is no part of any character: converting the
  // text at once gives the same bytes in one call instead of one a line.
  if (declared.empty() || IsUtf8Name(declared)) {
    if (IsAscii(lines)) {
      out->append(lines);
      return;
    }
    const std::size_t start = out->size();
    if (ConverterFor("UTF-8", "CP866").ConvertIfValid(lines, out)) return;
    out->resize(start);
  }
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    AppendAsCp866(lines.substr(0, end), declared, configured, out);
    if (end == std::string_view::npos) break;
    *out += '\n';
    lines.remove_prefix(end + 1);
  }
}

void AppendUtf8AsCp866(std::string_view utf8, std::string* out) {
  if (IsAscii(utf8)) {
    out->append(utf8);
    return;
  }
  ConverterFor("UTF-8", "CP866").Convert(utf8, out);
}

void AppendConverted(std::string_view text, std::string_view from, std::string_view to,
                     std::string* out) {
  if (IsAscii(text)) {
    out->append(text);
    return;
  }
  ConverterFor(from, to).Convert(text, out);
}

}  // namespace zelta::mime
