#include "gateway/export/export_progress.h"

#include <cstring>

#include "common/little_endian.h"

namespace zelta {
namespace {

void PutFixedPart(const PacketProgress& p, std::uint8_t* bytes) {
  std::memset(bytes, 0, kProgressFixedSize);
  std::memcpy(bytes + kPgMagic, kProgressMagic, sizeof kProgressMagic);
  bytes[kPgState] = static_cast<std::uint8_t>(p.State);
  common::PutQuad(bytes, kPgDevice, p.Identity.Device);
  common::PutQuad(bytes, kPgInode, p.Identity.Inode);
  common::PutQuad(bytes, kPgSize, p.Identity.Size);
  common::PutQuad(bytes, kPgModifiedSeconds,
                  static_cast<std::uint64_t>(p.Identity.ModifiedSeconds));
  common::PutQuad(bytes, kPgModifiedNanoseconds, p.Identity.ModifiedNanoseconds);
  common::PutQuad(bytes, kPgTaken, p.Taken);
  common::PutQuad(bytes, kPgFirstFailure, static_cast<std::uint64_t>(p.FirstFailure));
  common::PutQuad(bytes, kPgPathLength, p.Path.size());
}

}  // namespace

std::string EncodeProgress(const PacketProgress& progress) {
  std::uint8_t fixed[kProgressFixedSize];
  PutFixedPart(progress, fixed);
  return std::string(reinterpret_cast<const char*>(fixed), sizeof fixed) + progress.Path;
}

std::size_t DecodeProgress(const std::uint8_t* bytes, std::size_t size, PacketProgress* progress) {
  if (size < kProgressFixedSize || std::memcmp(bytes, kProgressMagic, sizeof kProgressMagic) != 0)
    return 0;
  const std::uint8_t state = bytes[kPgState];
  if (state > static_cast<std::uint8_t>(PacketState::kTakenWhole)) return 0;
  const std::uint64_t length = common::GetQuad(bytes, kPgPathLength);
  if (length > kProgressLongestPath || length > size - kProgressFixedSize) return 0;
  progress->State = static_cast<PacketState>(state);
  progress->Identity.Device = common::GetQuad(bytes, kPgDevice);
  progress->Identity.Inode = common::GetQuad(bytes, kPgInode);
  progress->Identity.Size = common::GetQuad(bytes, kPgSize);
  progress->Identity.ModifiedSeconds =
      static_cast<std::int64_t>(common::GetQuad(bytes, kPgModifiedSeconds));
  progress->Identity.ModifiedNanoseconds =
      static_cast<std::uint32_t>(common::GetQuad(bytes, kPgModifiedNanoseconds));
  progress->Taken = common::GetQuad(bytes, kPgTaken);
  progress->FirstFailure = static_cast<std::int64_t>(common::GetQuad(bytes, kPgFirstFailure));
  progress->Path.assign(reinterpret_cast<const char*>(bytes + kProgressFixedSize), length);
  return kProgressFixedSize + length;
}

ExportProgress::~ExportProgress() {
  int dos_error = 0;
  if (fd_ >= 0) platform::CloseFile(fd_, &dos_error);
}

bool ExportProgress::Open(const std::string& name, int* dos_error) {
  int error = 0;
  fd_ = platform::OpenFile(name, platform::kOpenReadWrite, &error);
  if (fd_ < 0 && error == platform::kDosFileNotFound)
    fd_ = platform::OpenFile(name, platform::kOpenCreate, dos_error);
  else if (fd_ < 0)
    *dos_error = error;
  if (fd_ < 0) return false;
  std::string bytes;
  char buffer[4096];
  long n;
  while ((n = platform::ReadFile(fd_, buffer, sizeof buffer, dos_error)) > 0)
    bytes.append(buffer, n);
  if (n < 0) {
    platform::CloseFile(fd_, &error);
    fd_ = -1;
    return false;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t at = 0;
  bool forgot = false;
  for (bool first = true;; first = false) {
    PacketProgress record;
    std::size_t used = DecodeProgress(data + at, bytes.size() - at, &record);
    if (used == 0) break;
    at += used;
    if (first && record.State == PacketState::kInHand) {
      in_hand_ = std::move(record);
      continue;
    }
    if (record.State != PacketState::kTakenWhole) continue;
    // A packet the operator removed or replaced meanwhile is no longer ours.
    platform::FileIdentity now;
    int ignored = 0;
    if (platform::GetFileIdentity(record.Path, &now, &ignored) && now == record.Identity)
      taken_whole_.push_back(std::move(record));
    else
      forgot = true;
  }
  if (forgot || at != bytes.size()) return Rewrite(dos_error);
  return true;
}

const PacketProgress& ExportProgress::Resume(const std::string& path,
                                             const platform::FileIdentity& identity) {
  if (in_hand_.State != PacketState::kInHand || !(in_hand_.Identity == identity)) {
    in_hand_ = PacketProgress();
    in_hand_.Identity = identity;
    in_hand_.Path = path;
  }
  return in_hand_;
}

bool ExportProgress::TakenWhole(const platform::FileIdentity& identity) const {
  for (const PacketProgress& p : taken_whole_)
    if (p.Identity == identity) return true;
  return false;
}

bool ExportProgress::Begin(const std::string& path, const platform::FileIdentity& identity,
                           int* dos_error) {
  if (in_hand_.State == PacketState::kInHand && in_hand_.Identity == identity) return true;
  in_hand_ = PacketProgress();
  in_hand_.State = PacketState::kInHand;
  in_hand_.Identity = identity;
  in_hand_.Path = path;
  return Rewrite(dos_error);
}

bool ExportProgress::Note(std::uint64_t taken, std::int64_t first_failure, int* dos_error) {
  in_hand_.Taken = taken;
  in_hand_.FirstFailure = first_failure;
  return WriteFixedPart(dos_error);
}

bool ExportProgress::Sync(int* dos_error) { return fd_ < 0 || platform::SyncFile(fd_, dos_error); }

bool ExportProgress::Removed(int* dos_error) {
  in_hand_.State = PacketState::kNone;
  return WriteFixedPart(dos_error);
}

bool ExportProgress::KeptTakenWhole(int* dos_error) {
  in_hand_.State = PacketState::kTakenWhole;
  taken_whole_.push_back(in_hand_);
  return WriteFixedPart(dos_error) && Sync(dos_error);
}

bool ExportProgress::WriteFixedPart(int* dos_error) {
  if (fd_ < 0) return true;
  std::uint8_t fixed[kProgressFixedSize];
  PutFixedPart(in_hand_, fixed);
  return platform::WriteFileAt(fd_, 0, fixed, sizeof fixed, dos_error);
}

// Record 0 first, so that the per-message writes find it at offset 0.
bool ExportProgress::Rewrite(int* dos_error) {
  if (fd_ < 0) return true;
  std::string bytes = EncodeProgress(in_hand_);
  for (const PacketProgress& p : taken_whole_) bytes += EncodeProgress(p);
  return platform::WriteFileAt(fd_, 0, bytes.data(), bytes.size(), dos_error) &&
         platform::TruncateFile(fd_, bytes.size(), dos_error);
}

}  // namespace zelta
