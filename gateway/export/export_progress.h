// The export's progress (GatewayConfig::ExportProgressFile): how far the
// packet in hand was taken, so that a message the mail program took is never
// handed over again, whatever stops the run after it; and the packets taken
// whole that could not be removed, so that no later run sends them again.
//
//   file   := record*   (record 0 is the packet in hand when its state is 1)
//   record := fixed part(72) host path(path length bytes)
//
// Fixed part (numbers 64-bit little-endian):
//    0 magic "ZXP1"(4)    4 state(4): 0 none, 1 in hand, 2 taken whole
//    8 device            16 inode            24 size
//   32 modified seconds  40 modified nanoseconds
//   48 messages taken (handed over or returned to their senders)
//   56 first temporary failure of the next message: UTC seconds since 1970,
//      0 for none
//   64 path length
//
// Only the fixed part of record 0 is written per message (one small pwrite,
// which a kill of the process cannot tear); the file is synced once per
// packet. Not safe for concurrent use: the run lock keeps one run at a time.
#ifndef GATEWAY_EXPORT_EXPORT_PROGRESS_H_
#define GATEWAY_EXPORT_EXPORT_PROGRESS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace zelta {

inline constexpr char kProgressMagic[4] = {'Z', 'X', 'P', '1'};
inline constexpr std::size_t kPgMagic = 0;
inline constexpr std::size_t kPgState = 4;
inline constexpr std::size_t kPgDevice = 8;
inline constexpr std::size_t kPgInode = 16;
inline constexpr std::size_t kPgSize = 24;
inline constexpr std::size_t kPgModifiedSeconds = 32;
inline constexpr std::size_t kPgModifiedNanoseconds = 40;
inline constexpr std::size_t kPgTaken = 48;
inline constexpr std::size_t kPgFirstFailure = 56;
inline constexpr std::size_t kPgPathLength = 64;
inline constexpr std::size_t kProgressFixedSize = 72;
// A longer "path" is no record of ours.
inline constexpr std::size_t kProgressLongestPath = 65536;

enum class PacketState : std::uint8_t { kNone = 0, kInHand = 1, kTakenWhole = 2 };

struct PacketProgress {
  PacketState State = PacketState::kNone;
  platform::FileIdentity Identity;
  std::uint64_t Taken = 0;
  std::int64_t FirstFailure = 0;
  std::string Path;  // the host path, for the operator
};

// The codec of one record; Decode gives the bytes it used, 0 when the bytes
// hold no whole record (the end of the file, or a write cut short).
std::string EncodeProgress(const PacketProgress& progress);
std::size_t DecodeProgress(const std::uint8_t* bytes, std::size_t size, PacketProgress* progress);

class ExportProgress {
 public:
  ExportProgress() = default;
  ~ExportProgress();
  ExportProgress(const ExportProgress&) = delete;
  ExportProgress& operator=(const ExportProgress&) = delete;

  // Opens or creates the file and reads it. Packets taken whole whose file
  // is gone or another now are forgotten. False with *dos_error set when the
  // file cannot be opened, read or rewritten; without a file the progress is
  // then kept for this run only (as the serials go on without their store).
  bool Open(const std::string& name, int* dos_error);
  // Where the export of that packet goes on: the messages taken and the
  // first failure of the next one when it is the packet in hand; nothing
  // taken otherwise. Valid until the next call that writes.
  const PacketProgress& Resume(const std::string& path, const platform::FileIdentity& identity);
  // True for a packet taken whole that could not be removed.
  bool TakenWhole(const platform::FileIdentity& identity) const;

  // The packet in hand now: its record is written, unless it was that one.
  bool Begin(const std::string& path, const platform::FileIdentity& identity, int* dos_error);
  // The packet in hand after a message taken or a failure noted.
  bool Note(std::uint64_t taken, std::int64_t first_failure, int* dos_error);
  // Makes what was noted survive a crash of the system.
  bool Sync(int* dos_error);
  // The packet in hand is gone: no packet is in hand.
  bool Removed(int* dos_error);
  // The packet in hand was taken whole but stays: it is kept as such.
  bool KeptTakenWhole(int* dos_error);

 private:
  bool WriteFixedPart(int* dos_error);
  bool Rewrite(int* dos_error);

  int fd_ = -1;
  PacketProgress in_hand_;
  std::vector<PacketProgress> taken_whole_;
};

}  // namespace zelta

#endif  // GATEWAY_EXPORT_EXPORT_PROGRESS_H_
