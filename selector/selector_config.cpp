#include "selector/selector_config.h"

#include "common/config_reader.h"
#include "common/cp866.h"
#include "common/fatal_error.h"
#include "common/text.h"

namespace vornik {
namespace {

using common::operator""_cp866;

void ReadNews(common::ConfigReader& reader, SelectorConfig& config) {
  config.NewsFolder = common::WithBackslash(reader.TakeRest());
}

void ReadFriend(common::ConfigReader& reader, SelectorConfig& config) {
  FriendEntry entry;
  reader.NextWord();
  entry.Name = reader.Word();
  reader.NextWord();
  entry.Key = reader.UpperWord();
  reader.ExpectLineEnd();
  config.Friends.Insert(entry);
}

struct Keyword {
  std::string_view Word;
  void (*Read)(common::ConfigReader& reader, SelectorConfig& config);
};

constexpr Keyword kKeywords[] = {
    {"NEWS", ReadNews},
    {"FRIEND", ReadFriend},
};

}  // namespace

void SelectorConfig::Load() { LoadFrom(common::FindConfigFileOrFail("VORNIK")); }

void SelectorConfig::LoadFrom(const common::ShortString& path) {
  NewsFolder.Clear();
  Friends.Clear();
  common::ConfigReader reader(path);
  while (reader.NextLine()) {
    reader.NextWord();
    const Keyword* found = nullptr;
    for (const Keyword& keyword : kKeywords)
      if (reader.UpperWord() == keyword.Word) found = &keyword;
    if (found == nullptr) {
      reader.SkipUnknownKeyword();
      continue;
    }
    // Exactly one NEWS line: it is the only keyword that takes the rest.
    if (found->Read == ReadNews && reader.RestCount() != 0)
      reader.LineError("Повтор NEWS на строке "_cp866);
    found->Read(reader, *this);
  }
  reader.Finish();
  if (reader.RestCount() != 1) common::FatalError("Недописан .CFG: нет NEWS"_cp866);
}

void SelectorConfig::Release() { Friends.Clear(); }

}  // namespace vornik
