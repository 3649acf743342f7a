#include "gateway/gateway_config.h"

#include <string_view>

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

// Value keywords that a complete file names once each.
constexpr std::uint32_t kRequiredRestCount = 5;

void ReadGate(ConfigReader& reader, GatewayConfig& config) {
  reader.NextWord();
  config.Domain = reader.Word();
  reader.NextWord();
  common::ParseFidoAddress(reader.Word(), &config.GateAddress);
  reader.NextWord();
  config.GateName = common::SpacesForUnderscores(reader.Word());
  reader.ExpectLineEnd();
}

void ReadUser(ConfigReader& reader, GatewayConfig& config) {
  UserEntry user;
  reader.NextWord();
  user.Login = reader.Word();
  reader.NextWord();
  common::ParseFidoAddress(reader.Word(), &user.Address);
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
    common::FatalError("Неизвестная кодировка на строке "_cp866 +
                       common::LongToText(static_cast<std::int32_t>(reader.LineNumber())));
  config.Charset = reader.Word();
  reader.ExpectLineEnd();
}

// A count of seconds or hours: a whole number from 1 on.
void ReadPositive(ConfigReader& reader, int* value) {
  reader.NextWord();
  std::int32_t number = 0;
  if (!common::ParseLong(reader.Word(), &number) || number < 1)
    common::FatalError("Странное число на строке "_cp866 +
                       common::LongToText(static_cast<std::int32_t>(reader.LineNumber())));
  *value = number;
  reader.ExpectLineEnd();
}

struct Keyword {
  std::string_view Name;
  void (*Handle)(ConfigReader&, GatewayConfig&);
};

// In the order the keywords are tested; the value keywords take the rest of
// the line, blanks inside included.
constexpr Keyword kKeywords[] = {
    {"GATE", ReadGate},
    {"ORGANIZATION", [](ConfigReader& r, GatewayConfig& c) { c.Organization = r.TakeRest(); }},
    {"TIMEZONE", [](ConfigReader& r, GatewayConfig& c) { c.TimeZone = r.TakeRest(); }},
    {"SERVER", [](ConfigReader& r, GatewayConfig& c) { c.Server = r.TakeRest(); }},
    {"NEWSSUBJECT", [](ConfigReader& r, GatewayConfig& c) { c.NewsSubject = r.TakeRest(); }},
    {"RMAIL", [](ConfigReader& r, GatewayConfig& c) { c.RmailPath = r.TakeRest(); }},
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
    // Optional: syslog or a file (a path without blanks), as SERIALFILE.
    {"LOG",
     [](ConfigReader& r, GatewayConfig& c) {
       r.NextWord();
       c.Log = r.Word();
       r.ExpectLineEnd();
     }},
};

ShortString RequiredTag(const GatewayConfig& config, std::string_view special_name) {
  ShortString tag = config.FindTagByName(special_name);
  if (tag.empty()) common::FatalError("Не указана AREA "_cp866 + ShortString(special_name));
  return tag;
}

// Compares without building the upper-cased name: lookups run once per
// newsgroup of every imported article, over every AREA line.
bool SameUpper(const ShortString& name, const ShortString& upper) {
  if (name.size() != upper.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (common::UpperChar(name[i]) != upper[i]) return false;
  return true;
}

}  // namespace

void GatewayConfig::Load() { LoadFrom(common::FindConfigFile("ZELTA")); }

void GatewayConfig::LoadFrom(const ShortString& path) {
  *this = GatewayConfig();
  ConfigReader reader(path);
  while (reader.NextLine()) {
    reader.NextWord();
    for (const Keyword& keyword : kKeywords) {
      if (reader.UpperWord() == keyword.Name) {
        keyword.Handle(reader, *this);
        break;
      }
    }
  }
  reader.Finish();
  FromServerTag = RequiredTag(*this, "FROMSERVER");
  NewsServerTag = RequiredTag(*this, "NEWSSERVER");
  BadMailTag = RequiredTag(*this, "BADMAIL");
  if (SerialFile.empty()) SerialFile = FolderOf(path) + kSerialFileName;
  if (reader.RestCount() != kRequiredRestCount) common::FatalError("Недописан .CFG"_cp866);
}

void GatewayConfig::Release() {
  Users.clear();
  Users.shrink_to_fit();
  Areas.clear();
  Areas.shrink_to_fit();
}

ShortString GatewayConfig::FindTagByName(const ShortString& name) const {
  ShortString wanted = common::UpperText(name);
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
