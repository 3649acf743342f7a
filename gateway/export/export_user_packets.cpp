#include "gateway/export/export_user_packets.h"

#include <algorithm>
#include <vector>

#include "common/cp866.h"
#include "common/fatal_error.h"
#include "common/files.h"
#include "common/short_string.h"
#include "gateway/export/export_message.h"
#include "gateway/packets/packet.h"
#include "gateway/packets/packet_message.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/file_io.h"

namespace zelta {
namespace {

using common::operator""_cp866;
using common::ShortString;

bool IsFromUserToGate(const GatewayConfig& config, const UserEntry& user, const Packet& packet) {
  return packet.Header().Destination() == config.GateAddress &&
         packet.Header().Origin() == user.Address;
}

void ExportPacket(const GatewayConfig& config, const UserEntry& user, Packet& packet) {
  while (std::optional<PacketMessage> message = PacketMessage::ReadNext(packet)) {
    ExportMessage(config, user, *message);
    message->Close();
  }
}

// Sorted by bytes, without repeats.
void AddPath(std::vector<ShortString>& paths, const ShortString& path) {
  auto by_bytes = [](const ShortString& a, const ShortString& b) { return a.view() < b.view(); };
  auto at = std::lower_bound(paths.begin(), paths.end(), path, by_bytes);
  if (at == paths.end() || !(*at == path)) paths.insert(at, path);
}

}  // namespace

void ExportUserPackets(const GatewayConfig& config, const UserEntry& user) {
  platform::ConsoleWrite("  " + user.Login + ": ");
  platform::ConsoleFlush();
  std::vector<ShortString> exported;
  bool nothing_matched = true;
  for (const platform::DirEntry& entry :
       platform::SearchDirectory(user.OutFolder + "*.PKT", platform::SearchKind::kEveryKind)) {
    if (entry.IsFolder) continue;
    const ShortString path = user.OutFolder + entry.Name;
    Packet packet;
    packet.Open(path);
    if (IsFromUserToGate(config, user, packet)) {
      nothing_matched = false;
      ExportPacket(config, user, packet);
      AddPath(exported, path);
      platform::ConsoleWriteLine("");
    }
    packet.Close();
  }
  for (const ShortString& path : exported)
    if (platform::DeleteFile(path) != 0) common::FatalError("Как удалить "_cp866 + common::ShownName(path) + "?");
  if (nothing_matched) platform::ConsoleWriteLine("Ничего"_cp866);
}

}  // namespace zelta
