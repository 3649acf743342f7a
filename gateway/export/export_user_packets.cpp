#include "gateway/export/export_user_packets.h"

#include <string_view>

#include "common/cp866.h"
#include "common/fatal_error.h"
#include "common/short_string.h"
#include "gateway/export/export_message.h"
#include "gateway/packets/packet.h"
#include "gateway/packets/packet_check.h"
#include "gateway/packets/packet_message.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/file_io.h"

namespace zelta {
namespace {

using common::operator""_cp866;
using common::ShortString;

bool IsFromUserToGate(const GatewayConfig& config, const UserEntry& user,
                      const PacketHeader& header) {
  return header.Destination() == config.GateAddress && header.Origin() == user.Address;
}

void ExportPacket(const GatewayConfig& config, const UserEntry& user, const ShortString& path) {
  Packet packet;
  packet.Open(path);
  while (std::optional<PacketMessage> message = PacketMessage::ReadNext(packet)) {
    ExportMessage(config, user, *message);
    message->Close();
  }
  packet.Close();
  if (platform::DeleteFile(path) != 0) common::FatalError("Как удалить "_cp866 + path + "?");
}

// The tossers' name for a packet they could not read: ".bad" for its
// extension.
ShortString BadName(const ShortString& path) {
  std::string_view text = path.view();
  return ShortString(text.substr(0, text.size() - 4)) + ".bad";
}

// Renames the packet out of the way of later runs and says so on a line of
// its own; the run goes on.
void PutAsideBadPacket(const ShortString& path) {
  const ShortString bad = BadName(path);
  if (platform::RenameFile(path, bad) == 0) {
    platform::ConsoleWriteLine("Пакет "_cp866 + path + " испорчен, он переименован в "_cp866 + bad);
  } else {
    platform::ConsoleWriteLine("Пакет "_cp866 + path + " испорчен и не переименован"_cp866);
  }
}

}  // namespace

void ExportUserPackets(const GatewayConfig& config, const UserEntry& user) {
  platform::ConsoleWrite("  " + user.Login + ": ");
  platform::ConsoleFlush();
  bool nothing_matched = true;
  for (const platform::DirEntry& entry :
       platform::SearchDirectory(user.OutFolder + "*.PKT", platform::SearchKind::kEveryKind)) {
    // A folder, FIFO or device under a packet's name is not ours to touch.
    if (!entry.IsRegular) continue;
    const ShortString path = user.OutFolder + entry.Name;
    PacketCheck check = CheckPacket(path.view());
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
