#include "common/config_reader.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/cp866.h"
#include "common/files.h"
#include "common/text.h"
#include "platform/ascii_case.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/file_io.h"

namespace common {
namespace {

using common::operator""_cp866;

const DelimSet kWordDelims = {' ', '\t'};
// clang 14 cannot build a std::string straight from the literal operator.
constexpr std::string_view kUnknownWord = "Неизвестное слово "_cp866;
constexpr std::string_view kOnLine = " на строке "_cp866;
constexpr std::string_view kSkipping = ", пропускаю"_cp866;
constexpr std::string_view kConfigFailed = "Что-то случилось с .CFG "_cp866;
constexpr std::string_view kConfigMissing = "Что-то случилось с .CFG: "_cp866;
constexpr std::string_view kNotFoundIn = ".CFG не найден, искал в "_cp866;

// The folder of the running program, ending in a backslash.
ShortString OwnFolder() {
  std::string own = platform::OwnPath();
  std::size_t slash = own.find_last_of("/\\");
  if (slash == std::string::npos) return ShortString();
  ShortString folder(std::string_view(own).substr(0, slash));
  folder += '\\';
  return folder;
}

// Where the file may be when the environment names no folder, in the order
// tried: beside the program, the user's own, the system's.
std::vector<ShortString> ConfigFolders(std::string_view program_word) {
  const std::string program = platform::LowerAsciiText(program_word);
  std::vector<ShortString> folders = {OwnFolder()};
  std::string user_config = platform::GetEnvironment("XDG_CONFIG_HOME");
  if (user_config.empty()) {
    std::string home = platform::GetEnvironment("HOME");
    if (!home.empty()) user_config = home + "/.config";
  }
  if (!user_config.empty()) folders.emplace_back(user_config + "/" + program);
  folders.emplace_back(std::string(ZELTA_SYSCONFDIR) + "/" + program);
  return folders;
}

ShortString ConfigPath(const ShortString& folder, std::string_view program_word) {
  ShortString path = WithBackslash(folder) + program_word;
  path += ".CFG";
  return path;
}

}  // namespace

ShortString FindConfigFile(std::string_view program_word) {
  ShortString folder(platform::GetEnvironment(program_word));
  if (!folder.empty()) return ConfigPath(folder, program_word);
  const std::vector<ShortString> folders = ConfigFolders(program_word);
  for (const ShortString& candidate : folders) {
    ShortString path = ConfigPath(candidate, program_word);
    if (FileExists(path)) return path;
  }
  return ConfigPath(folders.front(), program_word);
}

bool FindExistingConfigFile(std::string_view program_word, ShortString* path, Failure* failure) {
  *path = FindConfigFile(program_word);
  // Anything of that name is the file meant: the reader then says what is
  // wrong with it.
  std::uint8_t attributes = 0;
  int dos_error = 0;
  if (platform::GetFileAttributes(path->view(), &attributes, &dos_error)) return true;
  ShortString named(platform::GetEnvironment(program_word));
  const std::vector<ShortString> folders =
      named.empty() ? ConfigFolders(program_word) : std::vector<ShortString>{named};
  std::string message =
      std::string(kConfigMissing) + std::string(program_word) + std::string(kNotFoundIn);
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (i > 0) message += ", ";
    std::string shown = ShownName(WithBackslash(folders[i]).view());
    if (shown.empty() || shown.back() != '/') shown += '/';
    message += shown;
  }
  return Fail(failure, MessageFailure(message));
}

ShortString SpacesForUnderscores(const ShortString& word) {
  ShortString out = word;
  for (int i = 1; i <= static_cast<int>(out.size()); ++i)
    if (out.At(i) == '_') out.Set(i, ' ');
  return out;
}

ConfigReader::ConfigReader(const ShortString& path) : path_(path) { file_.Open(path); }

bool ConfigReader::NextLine() {
  while (!file_.AtEnd()) {
    ++line_number_;
    if (!file_.ReadLine(&line_)) return false;
    int comment = line_.Pos(";");
    if (comment != 0) line_.Truncate(static_cast<std::size_t>(comment - 1));
    line_ = TrimRight(line_);
    if (line_.empty()) continue;
    word_index_ = 1;
    return true;
  }
  line_.Clear();
  return false;
}

bool ConfigReader::NextWord(Failure* failure) {
  word_ = NthWord(word_index_, line_, kWordDelims);
  ++word_index_;
  upper_word_ = Cp437UpperText(word_);
  if (word_.empty()) return Fail(failure, LineFailure("Неожиданный конец строки "_cp866));
  return true;
}

ShortString ConfigReader::RestOfLine() const {
  int pos = NthWordPos(word_index_, line_, kWordDelims);
  return pos == 0 ? ShortString() : line_.From(pos);
}

ShortString ConfigReader::TakeRest() {
  ++rest_count_;
  return RestOfLine();
}

bool ConfigReader::ExpectLineEnd(Failure* failure) const {
  if (RestOfLine().empty()) return true;
  return Fail(failure, LineFailure("Лишние символы на строке "_cp866));
}

Failure ConfigReader::LineFailure(std::string_view text) const {
  ShortString message(text);
  message += LongToText(static_cast<std::int32_t>(line_number_));
  return MessageFailure(message.str());
}

void ConfigReader::SkipUnknownKeyword() const {
  // A binary file's control bytes would act on the terminal or the log.
  std::string word = word_.str();
  for (char& c : word)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  platform::ConsoleWriteLine(std::string(kUnknownWord) + word + std::string(kOnLine) +
                             LongToText(static_cast<std::int32_t>(line_number_)).str() +
                             std::string(kSkipping));
}

bool ConfigReader::Finish(Failure* failure) {
  if (std::optional<Failure> read = file_.FirstFailure()) {
    return Fail(failure, Failure{std::string(kConfigFailed) + ShownName(path_.view()) + " (" +
                                     platform::DosErrorReason(read->DosError) + ")",
                                 path_.str(), read->DosError});
  }
  file_.Close();
  return true;
}

}  // namespace common
