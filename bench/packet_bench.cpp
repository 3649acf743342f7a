// Writes a packet of message text through the packet layer, or reads one
// back line by line, and prints the time taken and what went through.
//   packet_bench write FOLDER MEGABYTES   (prints the packet's name)
//   packet_bench read FILE
// packet_bench.sh runs both and compares them with cp of the same file.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "common/fido_address.h"
#include "common/short_string.h"
#include "gateway/packets/message_serial.h"
#include "gateway/packets/packet.h"
#include "gateway/packets/packet_message.h"

namespace {

constexpr std::size_t kMessages = 4;
constexpr std::uint32_t kDistinctLines = 59 * 6;
const common::FidoAddress kGate{2, 5020, 1234, 7};
const common::FidoAddress kUser{2, 5020, 1234, 1};

// Lines of 20 to 78 bytes: words, CP866 letters and now and then 0x8D.
common::ShortString Line(std::uint32_t n) {
  static constexpr std::string_view kWords[] = {"packet",  "\xAF\xE0\xA8\xA2\xA5\xE2",
                                                "fido",    "\x8D\xA5\xE2",
                                                "gateway", "\xE1\xAB\xAE\xA2\xAE"};
  common::ShortString line;
  std::size_t length = 20 + n % 59;
  for (std::uint32_t w = n; line.size() < length; ++w) {
    line += kWords[w % 6];
    line += ' ';
  }
  line.Truncate(length);
  return line;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int Write(const char* folder, long megabytes) {
  zelta::SeedMessageSerial();
  // Made beforehand: the time is the layer's, not the text generator's.
  static common::ShortString lines[kDistinctLines];
  for (std::uint32_t i = 0; i < kDistinctLines; ++i) lines[i] = Line(i);
  auto start = std::chrono::steady_clock::now();
  const std::uint64_t per_message = static_cast<std::uint64_t>(megabytes) * 1048576 / kMessages;
  const common::ShortString origin_text = common::FidoAddressToText(kGate);
  zelta::Packet packet;
  packet.Create(common::ShortString(std::string(folder) + "/"), kGate, kUser);
  std::uint32_t n = 0;
  for (std::size_t m = 0; m < kMessages; ++m) {
    zelta::PacketMessage message =
        zelta::PacketMessage::Create(packet, {.AreaTag = "RU.BENCH",
                                              .Origin = kGate,
                                              .Destination = kUser,
                                              .FromName = "Ivan",
                                              .ToName = "Petr",
                                              .Subject = "bench",
                                              .DateTime = "22 Dec 26  10:00:00",
                                              .OriginText = origin_text});
    for (std::uint64_t written = 0; written < per_message; ++n) {
      const common::ShortString& line = lines[n % kDistinctLines];
      message.WriteLine(line);
      written += line.size() + 1;
    }
    message.Close();
  }
  if (!packet.Close()) {
    std::fprintf(stderr, "rename failed\n");
    return 1;
  }
  std::printf("%s\n", packet.FinalName().c_str());
  std::fprintf(stderr, "write: %u lines in %.3f s\n", n, Seconds(start));
  return 0;
}

int Read(const char* file) {
  auto start = std::chrono::steady_clock::now();
  zelta::Packet packet;
  packet.Open(common::ShortString(file));
  std::uint64_t messages = 0, lines = 0, bytes = 0, sum = 0;
  while (std::optional<zelta::PacketMessage> message = zelta::PacketMessage::ReadNext(packet)) {
    ++messages;
    do {
      common::ShortString line = message->ReadLine();
      ++lines;
      bytes += line.size();
      for (std::size_t i = 0; i < line.size(); ++i) sum += line[i];
    } while (message->LastChar() != 0);
  }
  packet.Close();
  std::fprintf(stderr, "read: %llu messages, %llu lines, %llu bytes (sum %llu) in %.3f s\n",
               static_cast<unsigned long long>(messages), static_cast<unsigned long long>(lines),
               static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(sum),
               Seconds(start));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "write" && argc == 4) return Write(argv[2], std::strtol(argv[3], nullptr, 10));
  if (mode == "read" && argc == 3) return Read(argv[2]);
  std::fprintf(stderr, "usage: packet_bench write FOLDER MEGABYTES | read FILE\n");
  return 2;
}
