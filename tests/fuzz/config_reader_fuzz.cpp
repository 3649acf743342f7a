// Loads any bytes as ZELTA.CFG and as VORNIK.CFG through the programs' own
// loaders. Returned failures are expected outcomes; crashes, hangs and
// sanitizer reports are the faults looked for.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/short_string.h"
#include "gateway/gateway_config.h"
#include "selector/selector_config.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void LoadGatewayConfig(const common::ShortString& path) {
  zelta::GatewayConfig config;
  common::Failure failure;
  if (!config.LoadFrom(path, &failure)) {
    Check(!failure.Message.empty());
    return;
  }
  // A loaded configuration names the three required areas.
  Check(!config.FromServerTag.empty() && !config.NewsServerTag.empty() &&
        !config.BadMailTag.empty());
  for (const zelta::AreaEntry& area : config.Areas) config.FindTagByName(area.Name);
  config.Release();
}

void LoadSelectorConfig(const common::ShortString& path) {
  vornik::SelectorConfig config;
  common::Failure failure;
  if (!config.LoadFrom(path, &failure)) {
    Check(!failure.Message.empty());
    return;
  }
  for (std::size_t i = 0; i < config.Friends.Count(); ++i)
    Check(config.Friends.Find(config.Friends.At(i).Key.view()) != nullptr);
  config.Release();
}

std::string g_folder;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

const std::string& InputPath() {
  static const std::string path = [] {
    g_folder = (std::filesystem::temp_directory_path() / "config_reader_fuzz_XXXXXX").string();
    if (mkdtemp(g_folder.data()) == nullptr) abort();
    std::atexit(RemoveFolder);
    return g_folder + "/FUZZ.CFG";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const common::ShortString path{std::string_view(InputPath())};
  LoadGatewayConfig(path);
  LoadSelectorConfig(path);
  return 0;
}
