// The configuration file reader of both programs: lines, semicolon
// comments, words separated by blanks and tabs, and its four messages.
#ifndef COMMON_CONFIG_READER_H_
#define COMMON_CONFIG_READER_H_

#include <cstdint>
#include <string_view>

#include "common/short_string.h"
#include "common/text_file.h"

namespace common {

// WithBackslash of the folder named by the environment variable of the
// program word + word + ".CFG". Without that variable, the first folder
// holding the file (its name in any case): the program's own, then
// ~/.config/<word in lower case>/, then <sysconfdir>/<word in lower case>/;
// the program's own folder when none does.
ShortString FindConfigFile(std::string_view program_word);
// FindConfigFile, fatal when no place holds the file: "Что-то случилось с
// .CFG: WORD.CFG не найден, искал в " and the folders tried.
ShortString FindConfigFileOrFail(std::string_view program_word);

// Every underscore replaced by a blank.
ShortString SpacesForUnderscores(const ShortString& word);

class ConfigReader {
 public:
  // Opens the file; a failure is reported by Finish.
  explicit ConfigReader(const ShortString& path);

  bool NextLine();
  // Takes the next word into Word and UpperWord; fatal when there is none:
  // "Неожиданный конец строки " + line number.
  void NextWord();
  ShortString RestOfLine() const;
  ShortString TakeRest();
  // Fatal when more words follow: "Лишние символы на строке " + line number.
  void ExpectLineEnd() const;
  // Fatal: text (ending in "на строке ") and the line number.
  [[noreturn]] void LineError(std::string_view text) const;
  // The line's keyword is none of the program's: a console line says so and
  // the line is skipped, so a misspelling is seen and older files still load.
  void SkipUnknownKeyword() const;
  // Fatal "Что-то случилось с .CFG NAME (reason)" when opening or reading
  // failed.
  void Finish();

  const ShortString& Word() const { return word_; }
  const ShortString& UpperWord() const { return upper_word_; }
  std::uint32_t LineNumber() const { return line_number_; }
  std::uint32_t RestCount() const { return rest_count_; }

 private:
  TextReader file_;
  ShortString path_;
  std::uint32_t line_number_ = 0;
  ShortString line_;
  int word_index_ = 1;
  ShortString word_;
  ShortString upper_word_;
  std::uint32_t rest_count_ = 0;
};

}  // namespace common

#endif  // COMMON_CONFIG_READER_H_
