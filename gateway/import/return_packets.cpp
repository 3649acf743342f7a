#include "gateway/import/return_packets.h"

#include <vector>

#include "common/files.h"
#include "gateway/packets/packet_check.h"
#include "gateway/packets/packet_format.h"
#include "platform/dir_search.h"
#include "platform/file_io.h"

namespace zelta {
namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

}  // namespace

std::vector<ReturnPacket> FindReturns(const GatewayConfig& config, const UserEntry& user) {
  const std::string folder = config.ReturnsFolder();
  std::vector<ReturnPacket> returns;
  for (const platform::DirEntry& entry :
       platform::SearchDirectory(folder + "*.PKT", platform::SearchKind::kOrdinaryFiles)) {
    if (returns.size() >= kMaxReturnsPerPacket) break;
    if (!common::IsUniqueFileName(entry.Name, ".pkt")) continue;
    const PacketCheck check = CheckPacket(folder + entry.Name);
    if (!check.Whole || !(check.Header.Origin() == config.GateAddress) ||
        !(check.Header.Destination() == user.Address))
      continue;
    returns.push_back({entry.Name, check.Messages, check.MessagesEnd});
  }
  return returns;
}

bool CopyReturnMessages(const GatewayConfig& config, const ReturnPacket& returned, Packet& packet,
                        int* dos_error) {
  const int fd =
      platform::OpenFile(config.ReturnsFolder() + returned.Name, platform::kOpenRead, dos_error);
  if (fd < 0) return false;
  std::vector<char> buffer(kCopyChunk);
  bool whole = platform::SeekFile(fd, kPacketHeaderSize, dos_error);
  for (std::uint64_t left = returned.MessagesEnd - kPacketHeaderSize; whole && left > 0;) {
    const std::size_t want = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
    const long n = platform::ReadFile(fd, buffer.data(), want, dos_error);
    if (n != static_cast<long>(want)) {
      // Shorter than when it was checked: not the file that was found.
      if (n >= 0) *dos_error = platform::kDosAccessDenied;
      whole = false;
      break;
    }
    packet.Stream().Write(buffer.data(), want);
    left -= want;
  }
  int ignored = 0;
  platform::CloseFile(fd, &ignored);
  return whole;
}

}  // namespace zelta
