// zelta: one pass of the gateway. OUT exports the users' packets to mail and
// news, IN imports their mailboxes into packets; OutIn does both, in that order.
#include <string>
#include <vector>

#include "common/cp866.h"
#include "common/files.h"
#include "common/short_string.h"
#include "common/standard_options.h"
#include "common/text.h"
#include "gateway/export/run_export.h"
#include "gateway/gateway_config.h"
#include "gateway/import/import_recovery.h"
#include "gateway/import/mail_date.h"
#include "gateway/import/run_import.h"
#include "gateway/packets/message_serial.h"
#include "gateway/packets/packet_message.h"
#include "gateway/run_log.h"
#include "gateway/run_report.h"
#include "gateway/setup/check_setup.h"
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/stop_signal.h"

using common::operator""_cp866;

namespace {

constexpr std::string_view kUsage =
    "Запуск: zelta OUT | IN | OutIn\n"
    "  OUT          из Fido в INTERNET: пакеты пользователей уходят почтой\n"
    "  IN           из INTERNET в Fido: почтовые ящики становятся пакетами\n"
    "  OutIn        сначала OUT, потом IN\n"
    "  --check      проверить настройку, ничего не меняя\n"
    "  -h, --help   эта справка\n"
    "  -v, -V, --version  версия программы\n"
    "Настройки: ZELTA.CFG, см. zelta(8) и zelta.cfg(5)\n"_cp866;

// What ends the whole run: the line on the console and in the run's log.
[[noreturn]] void EndRun(std::string_view line) {
  zelta::ShowFailure(zelta::LogPriority::kErr, line);
  platform::ExitProcess(zelta::kExitOperator);
}

[[noreturn]] void StrangeParameter(const char* typed_argument) {
  common::ShortString typed(platform::TypedTextToCp866(typed_argument));
  EndRun("Странный параметр \""_cp866 + typed + '"');
}

// zelta --check: every problem a line, exit 1 when there is one.
[[noreturn]] void CheckAndExit(const zelta::GatewayConfig& config) {
  const std::vector<std::string> problems = zelta::CheckSetup(config);
  for (const std::string& line : problems) platform::ConsoleWriteLine(line);
  if (problems.empty()) platform::ConsoleWriteLine("Настройка в порядке"_cp866);
  platform::ExitProcess(problems.empty() ? zelta::kExitDone : zelta::kExitOperator);
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before anything is read or printed; other words starting with
  // '-' are no direction, even when they contain IN or OUT.
  common::StandardOption option =
      argc == 2 ? common::ParseStandardOption(argv[1]) : common::StandardOption::kNone;
  if (auto answer = common::StandardAnswer(option, "zelta", ZELTA_VERSION, kUsage)) {
    platform::ConsoleWrite(*answer);
    platform::ExitProcess(zelta::kExitDone);
  }
  zelta::SeedMessageSerial();
  common::OpenCaptureText();
  zelta::StartRunLog();
  platform::ConsoleWriteLine("ZELTA  Версия 2.9"_cp866);
  platform::ConsoleWriteLine("");
  if (argc != 2) EndRun("Ты забыл параметр: IN или OUT или OutIn"_cp866);
  if (option == common::StandardOption::kUnknown) StrangeParameter(argv[1]);
  common::ShortString parameter = common::Cp437UpperText(common::ShortString(argv[1]));

  zelta::GatewayConfig config;
  common::Failure failure;
  if (!config.Load(&failure, zelta::MailZoneMinutes)) EndRun(failure.Message);
  const bool check = option == common::StandardOption::kCheck;
  // A wrong word is named before what the configuration lacks for a run.
  if (!check && !parameter.Contains("OUT") && !parameter.Contains("IN")) StrangeParameter(argv[1]);
  if (config.Users.empty()) EndRun("В .CFG нет ни одной строки USER"_cp866);
  if (check) CheckAndExit(config);
  // Noted from here on: a stop asked for leaves no half-done work behind.
  platform::WatchStopSignals();
  zelta::RunReport report;
  common::Failure log_failure;
  if (!zelta::OpenRunLog(config.Log, &log_failure)) {
    zelta::ShowFailure(zelta::LogPriority::kErr, log_failure.Message);
    report.NeedsOperator();
  }
  // Held to the end of the run: a second run of this configuration waits.
  // Without the file's lock two runs of the configuration could overlap:
  // the operator mends the file rather than the run going on without it.
  common::Failure serial_failure;
  if (!zelta::OpenSerialStore(config.SerialFile, &serial_failure)) EndRun(serial_failure.Message);
  // Before anything else touches a mailbox or an in-folder: an import that
  // a killed run left half done is finished or undone.
  zelta::RecoverImport(config, report);
  if (parameter.Contains("OUT")) {
    platform::ConsoleWriteLine("Из Fido в INTERNET"_cp866);
    zelta::RunExport(config, report);
    platform::ConsoleWriteLine("");
  }
  if (parameter.Contains("IN")) {
    platform::ConsoleWriteLine("Из INTERNET в Fido"_cp866);
    zelta::RunImport(config, report);
    platform::ConsoleWriteLine("");
  }
  config.Release();
  platform::ExitProcess(report.ExitCode());
}
