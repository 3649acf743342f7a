#include "gateway/export/hand_to_rmail.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "common/cp866.h"
#include "common/text.h"
#include "common/text_scan.h"
#include "platform/child_process.h"
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/host_path.h"

namespace zelta {
namespace {

using common::operator""_cp866;

// clang 14 cannot build a std::string straight from the literal operator.
constexpr std::string_view kSentThrough = "Как отправить через "_cp866;
constexpr std::string_view kEndedBySignal = "завершена сигналом "_cp866;
constexpr std::string_view kCannotStart = "Как запустить "_cp866;
constexpr std::string_view kStartErrorNumber = " (Ошибка #"_cp866;
constexpr std::string_view kStartError = "Ошибка запуска #"_cp866;
constexpr std::string_view kTimedOut = "не закончила работу за "_cp866;
constexpr std::string_view kSeconds = " с"_cp866;
constexpr std::string_view kStopped = "прервана: запрошена остановка"_cp866;
constexpr std::string_view kStatusCode = "Код #"_cp866;

// The statuses of sysexits.h that say a message can never be delivered as
// it stands; every other failure may pass.
constexpr int kPermanentStatuses[] = {65, 67, 68, 77};

struct StatusText {
  int Status;
  std::string_view Meaning;
};

constexpr StatusText kStatusMeanings[] = {
    {64, "ошибка в командной строке"_cp866}, {65, "ошибка в данных письма"_cp866},
    {66, "нет входных данных"_cp866},        {67, "адресат неизвестен"_cp866},
    {68, "узел неизвестен"_cp866},           {69, "служба недоступна"_cp866},
    {70, "внутренняя ошибка"_cp866},         {71, "ошибка системы"_cp866},
    {72, "нет системного файла"_cp866},      {73, "не удаётся создать файл"_cp866},
    {74, "ошибка ввода-вывода"_cp866},       {75, "временная ошибка, повторить позже"_cp866},
    {76, "ошибка протокола"_cp866},          {77, "нет прав"_cp866},
    {78, "ошибка настройки"_cp866},
};

constexpr int kSignalBase = 128;
constexpr int kTryLater = 75;

bool IsPermanent(int status) {
  for (int permanent : kPermanentStatuses)
    if (status == permanent) return true;
  return false;
}

// "(Код #67)" with its meaning after it when it has one.
std::string Parenthesized(std::string_view meaning) {
  return meaning.empty() ? std::string() : " (" + std::string(meaning) + ")";
}

// Not short strings: with a long mail program path they would be cut.
std::string SentThrough(std::string_view path) {
  return std::string(kSentThrough) + std::string(path);
}

// The answer when the mail program could not be started (error is the DOS
// error number of the failed start).
RmailAnswer StartFailed(const std::string& path, int error) {
  RmailAnswer answer;
  const std::string number = common::LongToText(error).str();
  answer.Verdict = RmailVerdict::kNotNow;
  answer.StartError = error;
  answer.Failure =
      std::string(kCannotStart) + path + std::string(kStartErrorNumber) + number + ")?";
  answer.Reason = std::string(kStartError) + number;
  return answer;
}

}  // namespace

std::string ShownRmailPath(const common::ShortString& rmail_path) {
  std::vector<std::string> words = common::SplitWordCopies(rmail_path.view(), " ");
  if (words.empty()) return std::string();
  // A word without a folder is found on PATH, as a shell finds it.
  std::string shown = words.front().find_first_of("/\\") == std::string::npos
                          ? words.front()
                          : platform::ShownPath(words.front());
  for (std::size_t i = 1; i < words.size(); ++i) shown += " " + words[i];
  return shown;
}

RmailCommand BuildRmailCommand(const common::ShortString& rmail_path,
                               const common::ShortString& login,
                               const std::vector<std::string>& recipients) {
  RmailCommand command;
  std::vector<std::string> path_words = common::SplitWordCopies(rmail_path.view(), " ");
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

std::string StatusMeaning(int status) {
  for (const StatusText& text : kStatusMeanings)
    if (text.Status == status) return std::string(text.Meaning);
  if (status > kSignalBase)
    return std::string(kEndedBySignal) + common::LongToText(status - kSignalBase).str();
  return std::string();
}

RmailProgram FindRmailProgram(const common::ShortString& rmail_path) {
  std::vector<std::string> words = common::SplitWordCopies(rmail_path.view(), " ");
  return RmailProgram{rmail_path,
                      platform::FindChildProgram(words.empty() ? std::string() : words.front())};
}

RmailAnswer HandToRmail(const RmailProgram& program, int work_file_fd,
                        const common::ShortString& login,
                        const std::vector<std::string>& recipients, int timeout_seconds) {
  RmailCommand command = BuildRmailCommand(program.RmailPath, login, recipients);
  // The progress point must be on the screen before the child writes.
  platform::ConsoleFlush();
  platform::ChildOutcome outcome =
      platform::RunChild(program.Found, command.Args, work_file_fd, timeout_seconds);
  if (outcome.StartError != 0)
    return StartFailed(ShownRmailPath(program.RmailPath), outcome.StartError);
  RmailAnswer answer;
  answer.ErrorOutput = std::move(outcome.ErrorOutput);
  answer.InputStillHeld = outcome.GroupOutlived;
  if (outcome.Status == 0 && !outcome.TimedOut && !outcome.Stopped) return answer;
  // Found only for a line: on success the path costs nothing.
  const std::string path = ShownRmailPath(program.RmailPath);
  if (outcome.TimedOut || outcome.Stopped) {
    answer.Verdict = RmailVerdict::kNotNow;
    answer.RetryMends = true;
    answer.Stopped = outcome.Stopped;
    answer.Reason = outcome.TimedOut
                        ? std::string(kTimedOut) + common::LongToText(timeout_seconds).str() +
                              std::string(kSeconds)
                        : std::string(kStopped);
    answer.Failure = SentThrough(path) + "? (" + answer.Reason + ")";
    return answer;
  }
  answer.Verdict = IsPermanent(outcome.Status) ? RmailVerdict::kRefused : RmailVerdict::kNotNow;
  answer.RetryMends = outcome.Status == kTryLater;
  const std::string code = std::string(kStatusCode) + common::LongToText(outcome.Status).str();
  const std::string meaning = Parenthesized(StatusMeaning(outcome.Status));
  answer.Failure = SentThrough(path) + " (" + code + ")?" + meaning;
  answer.Reason = code + meaning;
  return answer;
}

RmailAnswer HandToRmail(const common::ShortString& rmail_path, std::string_view work_file,
                        const common::ShortString& login,
                        const std::vector<std::string>& recipients, int timeout_seconds) {
  int dos_error = 0;
  // OpenFile refuses a folder, FIFO or device, which could never end.
  const int input = platform::OpenFile(work_file, platform::kOpenRead, &dos_error);
  if (input < 0) return StartFailed(ShownRmailPath(rmail_path), dos_error);
  RmailAnswer answer =
      HandToRmail(FindRmailProgram(rmail_path), input, login, recipients, timeout_seconds);
  int ignored = 0;
  platform::CloseFile(input, &ignored);
  return answer;
}

}  // namespace zelta
