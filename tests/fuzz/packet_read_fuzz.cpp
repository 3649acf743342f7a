// Reads any bytes as a packet, message by message and line by line, to its
// end. A damaged packet ends as a failed stream; a fatal error, a crash, a
// hang or a sanitizer report is a fault.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "gateway/packets/packet.h"
#include "gateway/packets/packet_message.h"

namespace {

std::string g_input;

void RemoveInput() { unlink(g_input.c_str()); }

const std::string& InputFile() {
  static const std::string& name = []() -> const std::string& {
    g_input = (std::filesystem::temp_directory_path() / "packet_read_fuzz_XXXXXX").string();
    int fd = mkstemp(g_input.data());
    if (fd < 0) abort();
    close(fd);
    std::atexit(RemoveInput);
    return g_input;
  }();
  return name;
}

bool WriteInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(InputFile().c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

void ReadToTheEnd() {
  zelta::Packet packet;
  packet.Open(common::ShortString(InputFile()));
  while (std::optional<zelta::PacketMessage> message = zelta::PacketMessage::ReadNext(packet)) {
    do {
      message->ReadLine();
    } while (message->LastChar() != 0);
    message->Close();
  }
  packet.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteInput(data, size)) return 0;
  // A damaged packet is a failed stream: nothing here may end the process
  // (libFuzzer reports an exit as a fault).
  ReadToTheEnd();
  return 0;
}
