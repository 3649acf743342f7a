#include "gateway/gateway_config.h"

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/config_reader.h"
#include "common/cp866.h"
#include "common/text.h"
#include "platform/charset.h"

namespace zelta {

using common::ConfigReader;
using common::Failure;
using common::ShortString;
using common::operator""_cp866;

namespace {

// clang 14 cannot build a std::string straight from the literal operator.
constexpr std::string_view kLineSuffix = " на строке "_cp866;
constexpr std::string_view kNoArea = "Не указана AREA "_cp866;
constexpr std::string_view kRepeated = "Повтор "_cp866;
constexpr std::string_view kIncomplete = "Недописан .CFG"_cp866;
constexpr std::string_view kStrangeZone = "Странный часовой пояс на строке "_cp866;
constexpr std::string_view kMissingList = ": нет "_cp866;

// Each reader of a keyword's line returns false with the line's failure.

bool ReadAddress(ConfigReader& reader, common::FidoAddress* address, Failure* failure) {
  if (!reader.NextWord(failure)) return false;
  if (common::TryParseFidoAddress(reader.Word(), address)) return true;
  return common::Fail(failure, reader.LineFailure("Странное число на строке "_cp866));
}

bool ReadGate(ConfigReader& reader, GatewayConfig& config, Failure* failure) {
  if (!reader.NextWord(failure)) return false;
  config.Domain = reader.Word();
  if (!ReadAddress(reader, &config.GateAddress, failure) || !reader.NextWord(failure)) return false;
  config.GateName = common::SpacesForUnderscores(reader.Word());
  return reader.ExpectLineEnd(failure);
}

bool ReadUser(ConfigReader& reader, GatewayConfig& config, Failure* failure) {
  UserEntry user;
  if (!reader.NextWord(failure)) return false;
  user.Login = reader.Word();
  if (!ReadAddress(reader, &user.Address, failure) || !reader.NextWord(failure)) return false;
  user.RealName = common::SpacesForUnderscores(reader.Word());
  if (!reader.NextWord(failure)) return false;
  user.InFolder = common::WithBackslash(reader.UpperWord());
  if (!reader.NextWord(failure)) return false;
  user.OutFolder = common::WithBackslash(reader.UpperWord());
  if (!reader.ExpectLineEnd(failure)) return false;
  config.Users.push_back(user);
  return true;
}

bool ReadArea(ConfigReader& reader, GatewayConfig& config, Failure* failure) {
  AreaEntry area;
  if (!reader.NextWord(failure)) return false;
  area.Name = reader.Word();
  if (!reader.NextWord(failure)) return false;
  area.Tag = reader.UpperWord();
  if (!reader.ExpectLineEnd(failure)) return false;
  config.Areas.push_back(area);
  return true;
}

// A single word (a path or a name without blanks), as SERIALFILE.
bool ReadWord(ConfigReader& reader, ShortString* value, Failure* failure) {
  if (!reader.NextWord(failure)) return false;
  *value = reader.Word();
  return reader.ExpectLineEnd(failure);
}

// The folder part of a name, its separator included.
ShortString FolderOf(const ShortString& path) {
  std::string_view text = path.view();
  std::size_t slash = text.find_last_of("\\/");
  return slash == std::string_view::npos ? ShortString() : ShortString(text.substr(0, slash + 1));
}

// Optional, and not one of the five counted values: a file without it loads
// as before. A later line replaces an earlier one, as for the value keywords.
bool ReadCharset(ConfigReader& reader, GatewayConfig& config, Failure* failure) {
  if (!reader.NextWord(failure)) return false;
  if (!platform::IsKnownCharset(reader.Word().view()))
    return common::Fail(failure, reader.LineFailure("Неизвестная кодировка на строке "_cp866));
  config.Charset = reader.Word();
  return reader.ExpectLineEnd(failure);
}

// A count of seconds or hours: a whole number from 1 on.
bool ReadPositive(ConfigReader& reader, int* value, Failure* failure) {
  if (!reader.NextWord(failure)) return false;
  std::int32_t number = 0;
  if (!common::ParseLong(reader.Word(), &number) || number < 1)
    return common::Fail(failure, reader.LineFailure("Странное число на строке "_cp866));
  *value = number;
  return reader.ExpectLineEnd(failure);
}

// A port from 1 to 65535, in decimal.
bool ParsePort(std::string_view text, int* port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *port = value;
  return value >= 1 && value <= 65535;
}

// Letters, digits, '.', '-' and '_' (and ':' inside brackets): nothing that
// could change the meaning of the URL the host goes into.
bool IsHostText(std::string_view host, bool v6) {
  if (host.empty()) return false;
  for (char c : host) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    if (!plain && !(v6 && c == ':')) return false;
  }
  return true;
}

// "host", "host:port", "[v6]" or "[v6]:port".
bool ReadSmtp(ConfigReader& reader, GatewayConfig& config, Failure* failure) {
  if (!reader.NextWord(failure)) return false;
  std::string_view word = reader.Word().view();
  std::string_view host = word;
  std::string_view port;
  bool v6 = false;
  if (word.starts_with('[')) {
    const std::size_t close = word.find(']');
    v6 = close != std::string_view::npos;
    host = v6 ? word.substr(1, close - 1) : std::string_view();
    if (v6 && close + 1 < word.size()) {
      if (word[close + 1] != ':') host = std::string_view();
      port = word.substr(close + 2);
      if (port.empty()) host = std::string_view();
    }
  } else if (const std::size_t colon = word.find(':'); colon != std::string_view::npos) {
    host = word.substr(0, colon);
    port = word.substr(colon + 1);
    if (port.empty()) host = std::string_view();
  }
  int number = 25;
  if (!IsHostText(host, v6) || (!port.empty() && !ParsePort(port, &number)))
    return common::Fail(failure, reader.LineFailure("Странный адрес SMTP на строке "_cp866));
  config.SmtpHost = std::string(host);
  config.SmtpPort = number;
  return reader.ExpectLineEnd(failure);
}

bool ReadSmtpTls(ConfigReader& reader, GatewayConfig& config, Failure* failure) {
  if (!reader.NextWord(failure)) return false;
  const ShortString word = reader.UpperWord();
  if (word == "STARTTLS")
    config.SmtpSecurity = SmtpTls::kStartTls;
  else if (word == "TLS")
    config.SmtpSecurity = SmtpTls::kTls;
  else
    return common::Fail(failure, reader.LineFailure("Странный SMTPTLS на строке "_cp866));
  return reader.ExpectLineEnd(failure);
}

// A password sent over a plain connection could be read on the way, and
// AUTH without one cannot be.
bool RequireSafeSmtpAuth(const GatewayConfig& config, Failure* failure) {
  if (config.SmtpUser.empty() && config.SmtpPassFile.empty()) return true;
  if (config.SmtpUser.empty() || config.SmtpPassFile.empty())
    return common::Fail(failure,
                        common::MessageFailure("SMTPUSER и SMTPPASSFILE нужны вместе"_cp866));
  if (config.SmtpSecurity == SmtpTls::kNone)
    return common::Fail(
        failure,
        common::MessageFailure("SMTPUSER без SMTPTLS: пароль пошёл бы открытым текстом"_cp866));
  return true;
}

// The value keywords take the rest of the line and cannot fail.
bool TakeRest(ConfigReader& reader, ShortString* value) {
  *value = reader.TakeRest();
  return true;
}

struct Keyword {
  std::string_view Name;
  bool (*Handle)(ConfigReader&, GatewayConfig&, Failure*);
  bool Once = false;  // a value that a complete file gives exactly once
};

// In the order the keywords are tested; the value keywords take the rest of
// the line, blanks inside included.
constexpr Keyword kKeywords[] = {
    {"GATE", ReadGate},
    {"ORGANIZATION",
     [](ConfigReader& r, GatewayConfig& c, Failure*) { return TakeRest(r, &c.Organization); },
     true},
    {"TIMEZONE",
     [](ConfigReader& r, GatewayConfig& c, Failure*) { return TakeRest(r, &c.TimeZone); }, true},
    {"SERVER", [](ConfigReader& r, GatewayConfig& c, Failure*) { return TakeRest(r, &c.Server); },
     true},
    {"NEWSSUBJECT",
     [](ConfigReader& r, GatewayConfig& c, Failure*) { return TakeRest(r, &c.NewsSubject); }, true},
    {"RMAIL", [](ConfigReader& r, GatewayConfig& c, Failure*) { return TakeRest(r, &c.RmailPath); },
     true},
    {"USER", ReadUser},
    {"AREA", ReadArea},
    // Optional, so not counted: the folder of the users' mailboxes.
    {"MAILBOXES",
     [](ConfigReader& r, GatewayConfig& c, Failure*) {
       c.MailboxesFolder = common::WithBackslash(r.RestOfLine());
       return true;
     }},
    // Optional: where the serials are kept instead of beside the file.
    {"SERIALFILE",
     [](ConfigReader& r, GatewayConfig& c, Failure* f) { return ReadWord(r, &c.SerialFile, f); }},
    {"CHARSET", ReadCharset},
    {"RMAILTIMEOUT", [](ConfigReader& r, GatewayConfig& c,
                        Failure* f) { return ReadPositive(r, &c.RmailTimeout, f); }},
    {"RETRYHOURS", [](ConfigReader& r, GatewayConfig& c,
                      Failure* f) { return ReadPositive(r, &c.RetryHours, f); }},
    {"FILES",
     [](ConfigReader& r, GatewayConfig& c, Failure*) {
       c.FilesFolder = common::WithBackslash(r.RestOfLine());
       return true;
     }},
    {"FILESLIMIT", [](ConfigReader& r, GatewayConfig& c,
                      Failure* f) { return ReadPositive(r, &c.FilesLimitKb, f); }},
    // Optional: syslog or a file (a path without blanks), as SERIALFILE.
    {"LOG", [](ConfigReader& r, GatewayConfig& c, Failure* f) { return ReadWord(r, &c.Log, f); }},
    // Optional: the mail server of the SMTP hand-over and its submission.
    {"SMTP", ReadSmtp},
    {"SMTPTLS", ReadSmtpTls},
    {"SMTPUSER",
     [](ConfigReader& r, GatewayConfig& c, Failure* f) { return ReadWord(r, &c.SmtpUser, f); }},
    {"SMTPPASSFILE",
     [](ConfigReader& r, GatewayConfig& c, Failure* f) { return ReadWord(r, &c.SmtpPassFile, f); }},
    {"SMTPCAFILE",
     [](ConfigReader& r, GatewayConfig& c, Failure* f) { return ReadWord(r, &c.SmtpCaFile, f); }},
};
constexpr std::size_t kKeywordCount = std::size(kKeywords);

// The offset "+hhmm" or "-hhmm" itself, minutes below 60.
std::optional<int> OffsetMinutes(std::string_view text) {
  if (text.size() != 5 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  int hhmm = 0;
  for (char c : text.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    hhmm = hhmm * 10 + (c - '0');
  }
  if (hhmm % 100 > 59) return std::nullopt;
  const int minutes = hhmm / 100 * 60 + hhmm % 100;
  return text[0] == '-' ? -minutes : minutes;
}

// "Не указана AREA FROMSERVER, BADMAIL": every special area missing at once.
bool RequireSpecialAreas(GatewayConfig& config, Failure* failure) {
  config.FromServerTag = config.FindTagByName("FROMSERVER");
  config.NewsServerTag = config.FindTagByName("NEWSSERVER");
  config.BadMailTag = config.FindTagByName("BADMAIL");
  std::string missing;
  for (const auto& [tag, name] :
       {std::pair{&config.FromServerTag, "FROMSERVER"},
        std::pair{&config.NewsServerTag, "NEWSSERVER"}, std::pair{&config.BadMailTag, "BADMAIL"}}) {
    if (!tag->empty()) continue;
    if (!missing.empty()) missing += ", ";
    missing += name;
  }
  if (missing.empty()) return true;
  return common::Fail(failure, common::MessageFailure(std::string(kNoArea) + missing));
}

// Compares without building the upper-cased name: lookups run once per
// newsgroup of every imported article, over every AREA line.
bool SameUpper(const ShortString& name, const ShortString& upper) {
  if (name.size() != upper.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (common::Cp437UpperChar(name[i]) != upper[i]) return false;
  return true;
}

}  // namespace

bool GatewayConfig::Load(Failure* failure, ZoneReader zone_minutes) {
  ShortString path;
  return common::FindExistingConfigFile("ZELTA", &path, failure) &&
         LoadFrom(path, failure, zone_minutes);
}

bool GatewayConfig::LoadFrom(const ShortString& path, Failure* failure, ZoneReader zone_minutes) {
  *this = GatewayConfig();
  ConfigReader reader(path);
  std::uint32_t seen[kKeywordCount] = {};
  std::uint32_t time_zone_line = 0;
  while (reader.NextLine()) {
    if (!reader.NextWord(failure)) return false;
    std::size_t k = 0;
    while (k < kKeywordCount && reader.UpperWord() != kKeywords[k].Name) ++k;
    if (k == kKeywordCount) {
      reader.SkipUnknownKeyword();
      continue;
    }
    if (kKeywords[k].Once && seen[k] != 0)
      return common::Fail(
          failure, reader.LineFailure(std::string(kRepeated) + std::string(kKeywords[k].Name) +
                                      std::string(kLineSuffix)));
    seen[k] = reader.LineNumber();
    if (!kKeywords[k].Handle(reader, *this, failure)) return false;
    if (kKeywords[k].Name == "TIMEZONE") time_zone_line = reader.LineNumber();
  }
  if (!reader.Finish(failure) || !RequireSpecialAreas(*this, failure)) return false;
  if (SerialFile.empty()) SerialFile = FolderOf(path) + kSerialFileName;
  std::string missing;
  for (std::size_t k = 0; k < kKeywordCount; ++k) {
    if (!kKeywords[k].Once || seen[k] != 0) continue;
    missing += missing.empty() ? kMissingList : ", ";
    missing += kKeywords[k].Name;
  }
  if (!missing.empty())
    return common::Fail(failure, common::MessageFailure(std::string(kIncomplete) + missing));
  if (!RequireSafeSmtpAuth(*this, failure)) return false;
  // Kept as the offset: export writes it into Date:, import counts with it.
  std::optional<int> minutes = OffsetMinutes(TimeZone.view());
  if (!minutes && zone_minutes != nullptr) minutes = zone_minutes(TimeZone.view());
  if (!minutes || *minutes <= -24 * 60 || *minutes >= 24 * 60)
    return common::Fail(failure,
                        common::MessageFailure(
                            std::string(kStrangeZone) +
                            common::LongToText(static_cast<std::int32_t>(time_zone_line)).str()));
  TimeZone = ZoneOffsetText(*minutes);
  return true;
}

ShortString ZoneOffsetText(int minutes) {
  const int size = minutes < 0 ? -minutes : minutes;
  const int hhmm = size / 60 * 100 + size % 60;
  char text[6] = {minutes < 0 ? '-' : '+',
                  static_cast<char>('0' + hhmm / 1000 % 10),
                  static_cast<char>('0' + hhmm / 100 % 10),
                  static_cast<char>('0' + hhmm / 10 % 10),
                  static_cast<char>('0' + hhmm % 10),
                  0};
  return ShortString(std::string_view(text, 5));
}

void GatewayConfig::Release() {
  Users.clear();
  Users.shrink_to_fit();
  Areas.clear();
  Areas.shrink_to_fit();
}

ShortString GatewayConfig::FindTagByName(const ShortString& name) const {
  ShortString wanted = common::Cp437UpperText(name);
  for (const AreaEntry& area : Areas)
    if (SameUpper(area.Name, wanted)) return area.Tag;
  return ShortString();
}

ShortString GatewayConfig::FindNameByTag(const ShortString& tag) const {
  for (const AreaEntry& area : Areas)
    if (area.Tag == tag) return area.Name;
  return ShortString();
}

}  // namespace zelta
