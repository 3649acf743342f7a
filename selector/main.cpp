#include <string_view>

#include "common/cp866.h"
#include "common/standard_options.h"
#include "platform/console.h"
#include "selector/run_selector.h"

using common::operator""_cp866;

namespace {

constexpr std::string_view kUsage =
    "Запуск: vornik\n"
    "  Выбор статей из списков, присланных news-сервером, и заказ выбранных.\n"
    "  -h, --help   эта справка\n"
    "  --version    версия программы\n"
    "Настройки: VORNIK.CFG, см. vornik(1) и vornik.cfg(5)\n"_cp866;

}  // namespace

// Only --help and --version are answered; any other word is not read.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    common::AnswerStandardOption(common::ParseStandardOption(argv[i]), "vornik", ZELTA_VERSION,
                                 kUsage);
  platform::ExitProcess(vornik::RunSelector());
}
