#include "gateway/export/hand_to_rmail.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "common/cp866.h"
#include "common/text.h"
#include "platform/child_process.h"
#include "platform/console.h"

namespace zelta {
namespace {

using common::operator""_cp866;

std::vector<std::string> Words(const common::ShortString& text, const common::DelimSet& delims) {
  std::vector<std::string> words;
  for (int n = 1;; ++n) {
    common::ShortString word = common::NthWord(n, text, delims);
    if (word.empty()) break;
    words.push_back(word.str());
  }
  return words;
}

// Not a short string: with a long mail program path it would be cut.
std::string Failure(std::string_view what, std::string_view path, std::string_view kind,
                    std::int32_t number) {
  std::string message(what);
  message += path;
  message += kind;
  message += common::LongToText(number);
  message += ")?";
  return message;
}

}  // namespace

RmailCommand BuildRmailCommand(const common::ShortString& rmail_path,
                               const common::ShortString& login,
                               const std::vector<std::string>& recipients) {
  RmailCommand command;
  std::vector<std::string> path_words = Words(rmail_path, common::DelimSet{' '});
  if (!path_words.empty()) {
    command.Program = path_words.front();
    command.Args.assign(path_words.begin() + 1, path_words.end());
  }
  for (const char* option : {"-i", "-Z", "-f"}) command.Args.emplace_back(option);
  command.Args.push_back(login.str());
  command.Args.emplace_back("--");
  command.Args.insert(command.Args.end(), recipients.begin(), recipients.end());
  return command;
}

std::string HandToRmail(const common::ShortString& rmail_path, std::string_view work_file,
                        const common::ShortString& login,
                        const std::vector<std::string>& recipients) {
  RmailCommand command = BuildRmailCommand(rmail_path, login, recipients);
  // The progress point must be on the screen before the child writes.
  platform::ConsoleFlush();
  platform::ChildOutcome outcome = platform::RunChild(command.Program, command.Args, work_file);
  if (outcome.StartError != 0) {
    return Failure("Как запустить "_cp866, rmail_path, " (Ошибка #"_cp866, outcome.StartError);
  }
  if (outcome.Status != 0) {
    return Failure("Как отправить через "_cp866, rmail_path, " (Код #"_cp866, outcome.Status);
  }
  return std::string();
}

}  // namespace zelta
