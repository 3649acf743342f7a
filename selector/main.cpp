#include <string>
#include <string_view>

#include "common/cp866.h"
#include "common/standard_options.h"
#include "platform/console.h"
#include "selector/check_news.h"
#include "selector/key_help.h"
#include "selector/run_selector.h"

using common::operator""_cp866;

namespace {

constexpr std::string_view kUsage =
    "Запуск: vornik\n"
    "  Выбор статей из списков, присланных news-сервером, и заказ выбранных.\n"
    "  --check      проверить настройку, ничего не меняя\n"
    "  -h, --help   эта справка\n"
    "  -v, -V, --version  версия программы\n"
    "Настройки: VORNIK.CFG, см. vornik(1) и vornik.cfg(5)\n"_cp866;

}  // namespace

// Only --help, --version and --check are answered; any other word is not
// read.
int main(int argc, char** argv) {
  bool check = false;
  const std::string usage = std::string(kUsage) + vornik::KeysUsageText();
  for (int i = 1; i < argc; ++i) {
    const common::StandardOption option = common::ParseStandardOption(argv[i]);
    if (auto answer = common::StandardAnswer(option, "vornik", ZELTA_VERSION, usage)) {
      platform::ConsoleWrite(*answer);
      platform::ExitProcess(0);
    }
    if (option == common::StandardOption::kCheck) check = true;
  }
  platform::ExitProcess(check ? vornik::RunCheck() : vornik::RunSelector());
}
