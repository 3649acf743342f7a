#include "gateway/packets/packet.h"

#include <cstring>

#include "common/files.h"
#include "common/little_endian.h"
#include "platform/clock.h"
#include "platform/file_io.h"

namespace zelta {
namespace {

// name with its extension (after the last point of the last component)
// replaced, or the extension appended when it has none.
std::string WithExtension(std::string_view name, std::string_view extension) {
  std::string_view text = name;
  std::size_t component = text.find_last_of("\\/:");
  std::size_t point = text.find_last_of('.');
  if (point != std::string_view::npos &&
      (component == std::string_view::npos || point > component)) {
    text = text.substr(0, point);
  }
  std::string result(text);
  result += extension;
  return result;
}

// Any entry, a folder included: FileExists counts files only, but a folder
// blocks the creation of the working name and the rename just as well.
bool EntryExists(std::string_view name) {
  std::uint8_t attributes = 0;
  int dos_error = 0;
  return platform::GetFileAttributes(name, &attributes, &dos_error);
}

bool FinalNameTaken(std::string_view name) { return EntryExists(WithExtension(name, ".PKT")); }

// A working name created exclusively, for which the ".PKT" entry that Close
// would rename it to does not exist either, so a finished packet never stays
// behind under its working name because an older packet holds the final one.
// Locked while written, so that a later run takes it for a leftover only
// once its writer is gone. Shared: the point's tosser, which may run as
// another user, reads it; the umask and the folder decide who else may.
bool CreateWorkingName(std::string_view folder, std::string* name, int* lock_fd, int* dos_error) {
  return common::CreateLockedUniqueFile(folder, ".PPP", name, lock_fd, dos_error, FinalNameTaken,
                                        platform::kOpenCreateNewShared);
}

}  // namespace

namespace {

// FSC-0039: the capability word and its byte-swapped copy agree, and bit 0
// (type 2+) is set.
bool IsType2Plus(const PacketHeader& h) {
  std::uint16_t swapped =
      static_cast<std::uint16_t>((h.CapabilityCopy >> 8) | (h.CapabilityCopy << 8));
  return h.Capability == swapped && (h.Capability & 1) != 0;
}

constexpr std::uint16_t kFsc0048PointNet = 0xFFFF;

}  // namespace

common::FidoAddress PacketHeader::Origin() const {
  common::FidoAddress a{OrigZone, OrigNet, OrigNode, OrigPoint};
  // Type 2+ writers may leave the zone of offset 34 empty; plain writers
  // leave offset 46 empty. Both write the point at offset 50 when they have one.
  if (IsType2Plus(*this) ? OrigZoneExt != 0 : a.Zone == 0) a.Zone = OrigZoneExt;
  // FSC-0048: a point writes net -1 and its boss's net in the auxiliary field.
  if (a.Net == kFsc0048PointNet && a.Point != 0 && IsType2Plus(*this)) a.Net = AuxNet;
  return a;
}

common::FidoAddress PacketHeader::Destination() const {
  common::FidoAddress a{DestZone, DestNet, DestNode, DestPoint};
  if (IsType2Plus(*this) ? DestZoneExt != 0 : a.Zone == 0) a.Zone = DestZoneExt;
  return a;
}

PacketHeader BuildPacketHeader(const common::FidoAddress& origin,
                               const common::FidoAddress& destination,
                               const platform::ClockReading& now) {
  PacketHeader h;
  h.OrigNode = origin.Node;
  h.DestNode = destination.Node;
  h.Year = static_cast<std::uint16_t>(now.Year);
  h.Month = static_cast<std::uint16_t>(now.Month - 1);
  h.Day = static_cast<std::uint16_t>(now.Day);
  h.Hour = static_cast<std::uint16_t>(now.Hour);
  h.Minute = static_cast<std::uint16_t>(now.Minute);
  h.Second = static_cast<std::uint16_t>(now.Second);
  h.PacketType = kPacketType;
  h.OrigNet = origin.Net;
  h.DestNet = destination.Net;
  h.SerialNumber = kOurSerialNumber;
  h.OrigZone = origin.Zone;
  h.DestZone = destination.Zone;
  h.OrigZoneExt = origin.Zone;
  h.DestZoneExt = destination.Zone;
  h.OrigPoint = origin.Point;
  h.DestPoint = destination.Point;
  h.ProductData1 = kOurProductData1;
  h.ProductData2 = kOurProductData2;
  return h;
}

namespace {

constexpr common::WordField<PacketHeader> kPacketHeaderWords[] = {
    {kPhOrigNode, &PacketHeader::OrigNode},
    {kPhDestNode, &PacketHeader::DestNode},
    {kPhYear, &PacketHeader::Year},
    {kPhMonth, &PacketHeader::Month},
    {kPhDay, &PacketHeader::Day},
    {kPhHour, &PacketHeader::Hour},
    {kPhMinute, &PacketHeader::Minute},
    {kPhSecond, &PacketHeader::Second},
    {kPhBaud, &PacketHeader::Baud},
    {kPhPacketType, &PacketHeader::PacketType},
    {kPhOrigNet, &PacketHeader::OrigNet},
    {kPhDestNet, &PacketHeader::DestNet},
    {kPhOrigZone, &PacketHeader::OrigZone},
    {kPhDestZone, &PacketHeader::DestZone},
    {kPhAuxNet, &PacketHeader::AuxNet},
    {kPhCapabilityCopy, &PacketHeader::CapabilityCopy},
    {kPhCapability, &PacketHeader::Capability},
    {kPhOrigZoneExt, &PacketHeader::OrigZoneExt},
    {kPhDestZoneExt, &PacketHeader::DestZoneExt},
    {kPhOrigPoint, &PacketHeader::OrigPoint},
    {kPhDestPoint, &PacketHeader::DestPoint},
    {kPhProductData1, &PacketHeader::ProductData1},
    {kPhProductData2, &PacketHeader::ProductData2},
};

}  // namespace

PacketHeaderBytes EncodePacketHeader(const PacketHeader& h) {
  PacketHeaderBytes b{};
  std::uint8_t* p = b.data();
  common::PutWords<PacketHeader>(p, h, kPacketHeaderWords);
  p[kPhProductCode] = h.ProductCode;
  p[kPhSerialNumber] = h.SerialNumber;
  std::memcpy(p + kPhPassword, h.Password, kPasswordSize);
  p[kPhProductCodeHigh] = h.ProductCodeHigh;
  p[kPhMinorRevision] = h.MinorRevision;
  return b;
}

PacketHeader DecodePacketHeader(const PacketHeaderBytes& b) {
  const std::uint8_t* p = b.data();
  PacketHeader h;
  common::GetWords<PacketHeader>(p, &h, kPacketHeaderWords);
  h.ProductCode = p[kPhProductCode];
  h.SerialNumber = p[kPhSerialNumber];
  std::memcpy(h.Password, p + kPhPassword, kPasswordSize);
  h.ProductCodeHigh = p[kPhProductCodeHigh];
  h.MinorRevision = p[kPhMinorRevision];
  return h;
}

void Packet::Create(std::string_view folder, const common::FidoAddress& origin,
                    const common::FidoAddress& destination) {
  error_text_.clear();
  error_code_ = error_dos_ = 0;
  int dos_error = 0;
  const bool created = CreateWorkingName(folder, &file_name_, &lock_fd_, &dos_error);
  // A failed creation is reported by the stream, which fails the same way.
  stream_.emplace(file_name_, created ? platform::kOpenReadWrite : platform::kOpenCreateNewShared);
  mode_ = Mode::kWrite;
  header_ = BuildPacketHeader(origin, destination, platform::ReadClock());
  PacketHeaderBytes bytes = EncodePacketHeader(header_);
  stream_->Write(bytes.data(), bytes.size());
}

void Packet::ReserveRoom(std::uint64_t bytes) {
  if (mode_ == Mode::kWrite && IsFileOpen()) stream_->ReserveRoom(bytes);
}

void Packet::Open(std::string_view file_name) {
  error_text_.clear();
  file_name_ = std::string(file_name);
  stream_.reset();
  stream_.emplace(file_name, platform::kOpenRead);
  mode_ = Mode::kRead;
  PacketHeaderBytes bytes;
  stream_->Read(bytes.data(), bytes.size());
  header_ = DecodePacketHeader(bytes);
}

bool Packet::Close() {
  if (mode_ != Mode::kWrite) {
    mode_ = Mode::kClosed;
    if (IsFileOpen()) CloseFile();
    return true;
  }
  int dos_error = 0;
  if (CompleteFile()) return MakeFinal(&dos_error);
  mode_ = Mode::kClosed;
  platform::UnlockFile(lock_fd_);
  lock_fd_ = -1;
  return false;
}

bool Packet::CompleteFile() {
  if (mode_ != Mode::kWrite || !IsFileOpen()) return false;
  for (std::size_t i = 0; i < kEndMarkerSize; ++i) stream_->WriteByte(0);
  CloseFile();
  return !Failed();
}

bool Packet::MakeFinal(int* dos_error) {
  mode_ = Mode::kClosed;
  bool renamed = !Failed() && platform::RenameFile(file_name_, FinalName(), dos_error);
  platform::UnlockFile(lock_fd_);
  lock_fd_ = -1;
  return renamed;
}

bool Packet::Discard(int* dos_error) {
  mode_ = Mode::kClosed;
  if (IsFileOpen()) CloseFile();
  // A working file that was never made leaves nothing to delete.
  const bool deleted = (lock_fd_ < 0 && !common::FileExists(file_name_)) ||
                       platform::DeleteFile(file_name_, dos_error);
  platform::UnlockFile(lock_fd_);
  lock_fd_ = -1;
  return deleted;
}

std::string Packet::ErrorText() const {
  if (stream_ && stream_->Failed()) return stream_->ErrorText();
  return error_text_;
}

namespace {

int DosErrorOf(const common::CheckedStream& stream) {
  constexpr int kNoSpace = 28;  // ENOSPC, which no DOS number of its own stands for
  switch (stream.ErrorCode()) {
    case -1:
    case -2:
      return stream.ErrorInfo();
    case -4:
      return kNoSpace;
    default:
      return 0;
  }
}

}  // namespace

int Packet::ErrorDosError() const {
  if (stream_ && stream_->Failed()) return DosErrorOf(*stream_);
  return error_dos_;
}

int Packet::ErrorCode() const {
  if (stream_ && stream_->Failed()) return stream_->ErrorCode();
  return error_code_;
}

Packet::~Packet() { platform::UnlockFile(lock_fd_); }

std::string Packet::FinalName() const { return WithExtension(file_name_, ".PKT"); }

void Packet::CloseFile() {
  if (!stream_) return;
  if (!stream_->Close() && error_text_.empty()) {
    error_text_ = stream_->ErrorText();
    error_code_ = stream_->ErrorCode();
    error_dos_ = DosErrorOf(*stream_);
  }
  stream_.reset();
}

}  // namespace zelta
