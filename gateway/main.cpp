// zelta: one pass of the gateway. OUT exports the users' packets to mail and
// news, IN imports their mailboxes into packets; OutIn does both, in that order.
#include "common/cp866.h"
#include "common/fatal_error.h"
#include "common/short_string.h"
#include "common/text.h"
#include "gateway/export/run_export.h"
#include "gateway/gateway_config.h"
#include "gateway/import/run_import.h"
#include "gateway/packets/message_serial.h"
#include "gateway/packets/packet_message.h"
#include "platform/console.h"

using common::operator""_cp866;

int main(int argc, char** argv) {
  zelta::SeedMessageSerial();
  common::OpenCaptureText();
  platform::ConsoleWriteLine("ZELTA  Версия 2.9"_cp866);
  platform::ConsoleWriteLine("");
  if (argc != 2) common::FatalError("Ты забыл параметр: IN или OUT или OutIn"_cp866);
  common::ShortString parameter = common::UpperText(common::ShortString(argv[1]));

  zelta::GatewayConfig config;
  config.Load();
  // Held to the end of the run: a second run of this configuration waits.
  zelta::OpenSerialStore(config.SerialFile);
  bool no_direction = true;
  if (parameter.Contains("OUT")) {
    no_direction = false;
    platform::ConsoleWriteLine("Из Fido в INTERNET"_cp866);
    zelta::RunExport(config);
    platform::ConsoleWriteLine("");
  }
  if (parameter.Contains("IN")) {
    no_direction = false;
    platform::ConsoleWriteLine("Из INTERNET в Fido"_cp866);
    zelta::RunImport(config);
    platform::ConsoleWriteLine("");
  }
  config.Release();
  if (no_direction) {
    common::ShortString typed(platform::TypedTextToCp866(argv[1]));
    common::FatalError("Странный параметр \""_cp866 + typed + '"');
  }
  platform::ExitProcess(0);
}
