#include "selector/selector_config.h"

#include "common/config_reader.h"
#include "common/cp866.h"
#include "common/text.h"

namespace vornik {
namespace {

using common::operator""_cp866;

using common::Failure;

bool ReadNews(common::ConfigReader& reader, SelectorConfig& config, Failure*) {
  config.NewsFolder = common::WithBackslash(reader.TakeRest());
  return true;
}

bool ReadFriend(common::ConfigReader& reader, SelectorConfig& config, Failure* failure) {
  FriendEntry entry;
  if (!reader.NextWord(failure)) return false;
  entry.Name = reader.Word();
  if (!reader.NextWord(failure)) return false;
  entry.Key = reader.UpperWord();
  if (!reader.ExpectLineEnd(failure)) return false;
  config.Friends.Insert(entry);
  return true;
}

struct Keyword {
  std::string_view Word;
  bool (*Read)(common::ConfigReader& reader, SelectorConfig& config, Failure* failure);
};

constexpr Keyword kKeywords[] = {
    {"NEWS", ReadNews},
    {"FRIEND", ReadFriend},
};

}  // namespace

bool SelectorConfig::Load(Failure* failure) {
  common::ShortString path;
  return common::FindExistingConfigFile("VORNIK", &path, failure) && LoadFrom(path, failure);
}

bool SelectorConfig::LoadFrom(const common::ShortString& path, Failure* failure) {
  NewsFolder.Clear();
  Friends.Clear();
  common::ConfigReader reader(path);
  while (reader.NextLine()) {
    if (!reader.NextWord(failure)) return false;
    const Keyword* found = nullptr;
    for (const Keyword& keyword : kKeywords)
      if (reader.UpperWord() == keyword.Word) found = &keyword;
    if (found == nullptr) {
      reader.SkipUnknownKeyword();
      continue;
    }
    // Exactly one NEWS line: it is the only keyword that takes the rest.
    if (found->Read == ReadNews && reader.RestCount() != 0)
      return common::Fail(failure, reader.LineFailure("Повтор NEWS на строке "_cp866));
    if (!found->Read(reader, *this, failure)) return false;
  }
  if (!reader.Finish(failure)) return false;
  if (reader.RestCount() == 1) return true;
  return common::Fail(failure, common::MessageFailure("Недописан .CFG: нет NEWS"_cp866));
}

void SelectorConfig::Release() { Friends.Clear(); }

}  // namespace vornik
