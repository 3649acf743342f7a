// The configuration file reader of both programs: lines, semicolon
// comments, words separated by blanks and tabs, and its four messages.
#ifndef COMMON_CONFIG_READER_H_
#define COMMON_CONFIG_READER_H_

#include <cstdint>
#include <string_view>

#include "common/failure.h"
#include "common/short_string.h"
#include "common/text_file.h"

namespace common {

// WithBackslash of the folder named by the environment variable of the
// program word + word + ".CFG". Without that variable, the first folder
// holding the file (its name in any case): the program's own, then
// ~/.config/<word in lower case>/, then <sysconfdir>/<word in lower case>/;
// the program's own folder when none does.
ShortString FindConfigFile(std::string_view program_word);
// FindConfigFile into *path; false when no place holds the file, the failure
// "Что-то случилось с .CFG: WORD.CFG не найден, искал в " and the folders
// tried.
bool FindExistingConfigFile(std::string_view program_word, ShortString* path, Failure* failure);

// Every underscore replaced by a blank.
ShortString SpacesForUnderscores(const ShortString& word);

// Reads one file; the first failure ends the reading, and the caller hands
// it up (a configuration error concerns the whole run). Not for concurrent
// use.
class ConfigReader {
 public:
  // Opens the file; a failure is reported by Finish.
  explicit ConfigReader(const ShortString& path);

  bool NextLine();
  // Takes the next word into Word and UpperWord; false when there is none:
  // "Неожиданный конец строки " + line number.
  bool NextWord(Failure* failure);
  ShortString RestOfLine() const;
  ShortString TakeRest();
  // False when more words follow: "Лишние символы на строке " + line number.
  bool ExpectLineEnd(Failure* failure) const;
  // The failure of this line: text (ending in "на строке ") and the line
  // number.
  Failure LineFailure(std::string_view text) const;
  // The line's keyword is none of the program's: a console line says so and
  // the line is skipped, so a misspelling is seen and older files still load.
  void SkipUnknownKeyword() const;
  // Closes the file; false "Что-то случилось с .CFG NAME (reason)" when
  // opening or reading failed.
  bool Finish(Failure* failure);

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
