// Feeds arbitrary bytes as a configuration file through the reader, driven
// by a keyword loop shaped like the gateway's. Fatal messages are expected
// outcomes; crashes, hangs and sanitizer reports are the faults looked for.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/config_reader.h"
#include "common/fatal_error.h"
#include "common/fido_address.h"
#include "common/text.h"

namespace {

struct FatalStop {};

[[noreturn]] void ThrowOnFatal(std::string_view) { throw FatalStop{}; }

enum class Step { kWord, kAddress, kRest, kEnd };

struct Keyword {
  std::string_view name;
  Step steps[5];
  int count;
};

const Keyword kKeywords[] = {
    {"GATE", {Step::kWord, Step::kAddress, Step::kEnd}, 3},
    {"ORGANIZATION", {Step::kRest}, 1},
    {"TIMEZONE", {Step::kRest}, 1},
    {"SERVER", {Step::kRest}, 1},
    {"RMAIL", {Step::kRest}, 1},
    {"USER", {Step::kWord, Step::kWord, Step::kWord, Step::kAddress, Step::kEnd}, 5},
    {"AREA", {Step::kWord, Step::kWord, Step::kEnd}, 3},
};

void RunKeyword(const Keyword& keyword, common::ConfigReader* reader) {
  for (int i = 0; i < keyword.count; ++i) {
    switch (keyword.steps[i]) {
      case Step::kWord:
        reader->NextWord();
        common::SpacesForUnderscores(reader->Word());
        break;
      case Step::kAddress: {
        common::FidoAddress address;
        common::ParseFidoAddress(reader->Word(), &address);
        common::FidoAddressToText(address);
        break;
      }
      case Step::kRest:
        reader->TakeRest();
        break;
      case Step::kEnd:
        reader->ExpectLineEnd();
        break;
    }
  }
}

void ReadConfig(const std::string& path) {
  common::ConfigReader reader{common::ShortString(std::string_view(path))};
  while (reader.NextLine()) {
    reader.NextWord();
    for (const Keyword& keyword : kKeywords) {
      if (reader.UpperWord() == keyword.name) {
        RunKeyword(keyword, &reader);
        break;
      }
    }
  }
  reader.Finish();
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
  common::SetFatalHandler(ThrowOnFatal);
  {
    std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  try {
    ReadConfig(InputPath());
  } catch (const FatalStop&) {
  }
  return 0;
}
