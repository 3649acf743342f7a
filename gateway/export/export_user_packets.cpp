#include "gateway/export/export_user_packets.h"

#include <string>
#include <string_view>

#include "common/cp866.h"
#include "common/fatal_error.h"
#include "common/files.h"
#include "common/short_string.h"
#include "gateway/export/export_message.h"
#include "gateway/packets/packet.h"
#include "gateway/packets/packet_check.h"
#include "gateway/packets/packet_message.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/file_io.h"
#include "platform/host_path.h"

namespace zelta {
namespace {

using common::operator""_cp866;
using common::ShortString;

// clang 14 cannot build a std::string straight from the literal operator.
constexpr std::string_view kCannotDelete = "Как удалить "_cp866;
constexpr std::string_view kPacket = "Пакет "_cp866;
constexpr std::string_view kRenamed = " испорчен, он переименован в "_cp866;
constexpr std::string_view kNotRenamed = " испорчен и не переименован"_cp866;

bool IsFromUserToGate(const GatewayConfig& config, const UserEntry& user,
                      const PacketHeader& header) {
  return header.Destination() == config.GateAddress && header.Origin() == user.Address;
}

void ExportPacket(const GatewayConfig& config, const UserEntry& user, const std::string& path) {
  Packet packet;
  packet.Open(path);
  while (std::optional<PacketMessage> message = PacketMessage::ReadNext(packet)) {
    ExportMessage(config, user, *message);
    message->Close();
  }
  packet.Close();
  if (packet.Failed()) common::FatalError(packet.ErrorText());
  int dos_error = 0;
  if (!platform::DeleteFile(path, &dos_error))
    common::FatalError(std::string(kCannotDelete) + platform::ShownPath(path) + "?");
}

// The tossers' name for a packet they could not read: ".bad" for its
// extension.
std::string BadName(const std::string& path) { return path.substr(0, path.size() - 4) + ".bad"; }

// Renames the packet out of the way of later runs and says so on a line of
// its own; the run goes on.
void PutAsideBadPacket(const std::string& path) {
  const std::string bad = BadName(path);
  const std::string said = std::string(kPacket) + platform::ShownPath(path);
  int dos_error = 0;
  if (platform::RenameFile(path, bad, &dos_error)) {
    platform::ConsoleWriteLine(said + std::string(kRenamed) + platform::ShownPath(bad));
  } else {
    platform::ConsoleWriteLine(said + std::string(kNotRenamed));
  }
}

}  // namespace

void ExportUserPackets(const GatewayConfig& config, const UserEntry& user) {
  platform::ConsoleWrite("  " + user.Login + ": ");
  platform::ConsoleFlush();
  bool nothing_matched = true;
  // Paths are host strings of any length: a folder name near 255 bytes plus
  // a packet's name is not cut.
  const std::string folder = user.OutFolder.str();
  for (const platform::DirEntry& entry :
       platform::SearchDirectory(folder + "*.PKT", platform::SearchKind::kEveryKind)) {
    // A folder, FIFO or device under a packet's name is not ours to touch.
    if (!entry.IsRegular) continue;
    const std::string path = folder + entry.Name;
    PacketCheck check = CheckPacket(path);
    if (check.HeaderRead && !IsFromUserToGate(config, user, check.Header)) continue;
    if (!check.Whole) {
      PutAsideBadPacket(path);
      continue;
    }
    nothing_matched = false;
    ExportPacket(config, user, path);
    platform::ConsoleWriteLine("");
  }
  if (nothing_matched) platform::ConsoleWriteLine("Ничего"_cp866);
}

}  // namespace zelta
