#include "gateway/gateway_config.h"

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/config_reader.h"
#include "common/cp866.h"
#include "common/fatal_error.h"
#include "common/text.h"
#include "platform/charset.h"

namespace zelta {

using common::ConfigReader;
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

void ReadAddress(ConfigReader& reader, common::FidoAddress* address) {
  reader.NextWord();
  if (!common::TryParseFidoAddress(reader.Word(), address))
    reader.LineError("Странное число на строке "_cp866);
}

void ReadGate(ConfigReader& reader, GatewayConfig& config) {
  reader.NextWord();
  config.Domain = reader.Word();
  ReadAddress(reader, &config.GateAddress);
  reader.NextWord();
  config.GateName = common::SpacesForUnderscores(reader.Word());
  reader.ExpectLineEnd();
}

void ReadUser(ConfigReader& reader, GatewayConfig& config) {
  UserEntry user;
  reader.NextWord();
  user.Login = reader.Word();
  ReadAddress(reader, &user.Address);
  reader.NextWord();
  user.RealName = common::SpacesForUnderscores(reader.Word());
  reader.NextWord();
  user.InFolder = common::WithBackslash(reader.UpperWord());
  reader.NextWord();
  user.OutFolder = common::WithBackslash(reader.UpperWord());
  reader.ExpectLineEnd();
  config.Users.push_back(user);
}

void ReadArea(ConfigReader& reader, GatewayConfig& config) {
  AreaEntry area;
  reader.NextWord();
  area.Name = reader.Word();
  reader.NextWord();
  area.Tag = reader.UpperWord();
  reader.ExpectLineEnd();
  config.Areas.push_back(area);
}

// Optional: where the serials are kept instead of beside the file.
void ReadSerialFile(ConfigReader& reader, GatewayConfig& config) {
  reader.NextWord();
  config.SerialFile = reader.Word();
  reader.ExpectLineEnd();
}

// The folder part of a name, its separator included.
ShortString FolderOf(const ShortString& path) {
  std::string_view text = path.view();
  std::size_t slash = text.find_last_of("\\/");
  return slash == std::string_view::npos ? ShortString() : ShortString(text.substr(0, slash + 1));
}

// Optional, and not one of the five counted values: a file without it loads
// as before. A later line replaces an earlier one, as for the value keywords.
void ReadCharset(ConfigReader& reader, GatewayConfig& config) {
  reader.NextWord();
  if (!platform::IsKnownCharset(reader.Word().view()))
    reader.LineError("Неизвестная кодировка на строке "_cp866);
  config.Charset = reader.Word();
  reader.ExpectLineEnd();
}

// A count of seconds or hours: a whole number from 1 on.
void ReadPositive(ConfigReader& reader, int* value) {
  reader.NextWord();
  std::int32_t number = 0;
  if (!common::ParseLong(reader.Word(), &number) || number < 1)
    reader.LineError("Странное число на строке "_cp866);
  *value = number;
  reader.ExpectLineEnd();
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
void ReadSmtp(ConfigReader& reader, GatewayConfig& config) {
  reader.NextWord();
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
    reader.LineError("Странный адрес SMTP на строке "_cp866);
  config.SmtpHost = std::string(host);
  config.SmtpPort = number;
  reader.ExpectLineEnd();
}

void ReadSmtpTls(ConfigReader& reader, GatewayConfig& config) {
  reader.NextWord();
  const ShortString word = reader.UpperWord();
  if (word == "STARTTLS")
    config.SmtpSecurity = SmtpTls::kStartTls;
  else if (word == "TLS")
    config.SmtpSecurity = SmtpTls::kTls;
  else
    reader.LineError("Странный SMTPTLS на строке "_cp866);
  reader.ExpectLineEnd();
}

// A single word (a path or a name without blanks), as SERIALFILE.
void ReadWord(ConfigReader& reader, ShortString* value) {
  reader.NextWord();
  *value = reader.Word();
  reader.ExpectLineEnd();
}

// A password sent over a plain connection could be read on the way, and
// AUTH without one cannot be.
void RequireSafeSmtpAuth(const GatewayConfig& config) {
  if (config.SmtpUser.empty() && config.SmtpPassFile.empty()) return;
  if (config.SmtpUser.empty() || config.SmtpPassFile.empty())
    common::FatalError("SMTPUSER и SMTPPASSFILE нужны вместе"_cp866);
  if (config.SmtpSecurity == SmtpTls::kNone)
    common::FatalError("SMTPUSER без SMTPTLS: пароль пошёл бы открытым текстом"_cp866);
}

struct Keyword {
  std::string_view Name;
  void (*Handle)(ConfigReader&, GatewayConfig&);
  bool Once = false;  // a value that a complete file gives exactly once
};

// In the order the keywords are tested; the value keywords take the rest of
// the line, blanks inside included.
constexpr Keyword kKeywords[] = {
    {"GATE", ReadGate},
    {"ORGANIZATION", [](ConfigReader& r, GatewayConfig& c) { c.Organization = r.TakeRest(); },
     true},
    {"TIMEZONE", [](ConfigReader& r, GatewayConfig& c) { c.TimeZone = r.TakeRest(); }, true},
    {"SERVER", [](ConfigReader& r, GatewayConfig& c) { c.Server = r.TakeRest(); }, true},
    {"NEWSSUBJECT", [](ConfigReader& r, GatewayConfig& c) { c.NewsSubject = r.TakeRest(); }, true},
    {"RMAIL", [](ConfigReader& r, GatewayConfig& c) { c.RmailPath = r.TakeRest(); }, true},
    {"USER", ReadUser},
    {"AREA", ReadArea},
    // Optional, so not counted: the folder of the users' mailboxes.
    {"MAILBOXES",
     [](ConfigReader& r, GatewayConfig& c) {
       c.MailboxesFolder = common::WithBackslash(r.RestOfLine());
     }},

    {"SERIALFILE", ReadSerialFile},
    {"CHARSET", ReadCharset},
    {"RMAILTIMEOUT", [](ConfigReader& r, GatewayConfig& c) { ReadPositive(r, &c.RmailTimeout); }},
    {"RETRYHOURS", [](ConfigReader& r, GatewayConfig& c) { ReadPositive(r, &c.RetryHours); }},
    {"FILES", [](ConfigReader& r,
                 GatewayConfig& c) { c.FilesFolder = common::WithBackslash(r.RestOfLine()); }},
    {"FILESLIMIT", [](ConfigReader& r, GatewayConfig& c) { ReadPositive(r, &c.FilesLimitKb); }},
    // Optional: syslog or a file (a path without blanks), as SERIALFILE.
    {"LOG",
     [](ConfigReader& r, GatewayConfig& c) {
       r.NextWord();
       c.Log = r.Word();
       r.ExpectLineEnd();
     }},
    // Optional: the mail server of the SMTP hand-over and its submission.
    {"SMTP", ReadSmtp},
    {"SMTPTLS", ReadSmtpTls},
    {"SMTPUSER", [](ConfigReader& r, GatewayConfig& c) { ReadWord(r, &c.SmtpUser); }},
    {"SMTPPASSFILE", [](ConfigReader& r, GatewayConfig& c) { ReadWord(r, &c.SmtpPassFile); }},
    {"SMTPCAFILE", [](ConfigReader& r, GatewayConfig& c) { ReadWord(r, &c.SmtpCaFile); }},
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
void RequireSpecialAreas(GatewayConfig& config) {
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
  if (!missing.empty()) common::FatalError(std::string(kNoArea) + missing);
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

void GatewayConfig::Load(ZoneReader zone_minutes) {
  LoadFrom(common::FindConfigFileOrFail("ZELTA"), zone_minutes);
}

void GatewayConfig::LoadFrom(const ShortString& path, ZoneReader zone_minutes) {
  *this = GatewayConfig();
  ConfigReader reader(path);
  std::uint32_t seen[kKeywordCount] = {};
  std::uint32_t time_zone_line = 0;
  while (reader.NextLine()) {
    reader.NextWord();
    std::size_t k = 0;
    while (k < kKeywordCount && reader.UpperWord() != kKeywords[k].Name) ++k;
    if (k == kKeywordCount) {
      reader.SkipUnknownKeyword();
      continue;
    }
    if (kKeywords[k].Once && seen[k] != 0)
      reader.LineError(std::string(kRepeated) + std::string(kKeywords[k].Name) +
                       std::string(kLineSuffix));
    seen[k] = reader.LineNumber();
    kKeywords[k].Handle(reader, *this);
    if (kKeywords[k].Name == "TIMEZONE") time_zone_line = reader.LineNumber();
  }
  reader.Finish();
  RequireSpecialAreas(*this);
  if (SerialFile.empty()) SerialFile = FolderOf(path) + kSerialFileName;
  std::string missing;
  for (std::size_t k = 0; k < kKeywordCount; ++k) {
    if (!kKeywords[k].Once || seen[k] != 0) continue;
    missing += missing.empty() ? kMissingList : ", ";
    missing += kKeywords[k].Name;
  }
  if (!missing.empty()) common::FatalError(std::string(kIncomplete) + missing);
  RequireSafeSmtpAuth(*this);
  // Kept as the offset: export writes it into Date:, import counts with it.
  std::optional<int> minutes = OffsetMinutes(TimeZone.view());
  if (!minutes && zone_minutes != nullptr) minutes = zone_minutes(TimeZone.view());
  if (!minutes || *minutes <= -24 * 60 || *minutes >= 24 * 60)
    common::FatalError(std::string(kStrangeZone) +
                       common::LongToText(static_cast<std::int32_t>(time_zone_line)).str());
  TimeZone = ZoneOffsetText(*minutes);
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
