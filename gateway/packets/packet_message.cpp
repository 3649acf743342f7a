#include "gateway/packets/packet_message.h"

#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "common/byte_vectors.h"
#include "common/little_endian.h"
#include "common/text.h"
#include "gateway/packets/message_serial.h"

namespace zelta {
namespace {

constexpr std::uint8_t kNul = 0x00;
constexpr std::uint8_t kKludgeMark = 0x01;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kSoftBreak = PacketMessage::kSoftBreak;
constexpr std::uint8_t kSoftBreakStandIn = PacketMessage::kSoftBreakStandIn;

// The first NUL or CR among the n bytes at p, or p + n. Eight bytes are
// tested at a time for a zero byte in them or in them xor CR. Against the
// plain byte loop on lines of 20 to 79 bytes this measured only 1.06x (one
// core, -O2): kept because it costs nothing, not for speed.
const std::uint8_t* FindLineEnd(const std::uint8_t* p, std::size_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  constexpr std::uint64_t kCrs = kOnes * kCr;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, p + i, 8);
    std::uint64_t cr = v ^ kCrs;
    if ((((v - kOnes) & ~v) | ((cr - kOnes) & ~cr)) & kHighs) break;
  }
  for (; i < n; ++i) {
    if (p[i] == kNul || p[i] == kCr) return p + i;
  }
  return p + n;
}

constexpr common::WordField<PackedMessageHeader> kMessageHeaderWords[] = {
    {kMhMessageType, &PackedMessageHeader::MessageType},
    {kMhOrigNode, &PackedMessageHeader::OrigNode},
    {kMhDestNode, &PackedMessageHeader::DestNode},
    {kMhOrigNet, &PackedMessageHeader::OrigNet},
    {kMhDestNet, &PackedMessageHeader::DestNet},
    {kMhAttribute, &PackedMessageHeader::Attribute},
    {kMhCost, &PackedMessageHeader::Cost},
};

// One line as WriteLine writes the pieces joined into one string cut at
// limit bytes (a short string's 255 unless told), or, with a kludge name, as
// WriteKludgeValue writes the name and that joined value: made in the
// stream's buffer, without a joined copy. Name and limit must fit the buffer.
void PutJoinedLine(common::CheckedStream& stream, std::optional<std::string_view> kludge_name,
                   std::initializer_list<std::string_view> pieces,
                   std::size_t limit = common::ShortString::kCapacity);

}  // namespace

MessageHeaderBytes EncodeMessageHeader(const PackedMessageHeader& h) {
  MessageHeaderBytes b{};
  common::PutWords<PackedMessageHeader>(b.data(), h, kMessageHeaderWords);
  return b;
}

PackedMessageHeader DecodeMessageHeader(const MessageHeaderBytes& b) {
  PackedMessageHeader h;
  common::GetWords<PackedMessageHeader>(b.data(), &h, kMessageHeaderWords);
  return h;
}

PacketMessage PacketMessage::Create(Packet& packet, const NewMessage& message) {
  const common::FidoAddress& origin = message.Origin;
  const common::FidoAddress& destination = message.Destination;
  PacketMessage m(&packet);
  m.header_.MessageType = kMessageType;
  m.header_.OrigNode = origin.Node;
  m.header_.DestNode = destination.Node;
  m.header_.OrigNet = origin.Net;
  m.header_.DestNet = destination.Net;
  m.header_.Attribute = message.Attribute;
  m.header_.Cost = 0;
  MessageHeaderBytes bytes = EncodeMessageHeader(m.header_);
  packet.Stream().Write(bytes.data(), bytes.size());

  m.WriteString(message.DateTime, common::ShortString::kCapacity);
  m.WriteString(message.ToName, kMaxNameLength);
  m.WriteString(message.FromName, kMaxNameLength);
  m.WriteString(message.Subject, kMaxSubjectLength);

  // The opening lines are made from their pieces, without a joined copy.
  common::CheckedStream& stream = packet.Stream();
  if (!message.AreaTag.empty()) PutJoinedLine(stream, std::nullopt, {"AREA:", message.AreaTag});
  if (!message.BadGroup.empty()) {
    PutJoinedLine(stream, std::nullopt, {"AREA:", message.BadGroup});
    PutJoinedLine(stream, std::nullopt, {"FROM: ", common::FidoAddressToText(message.BadAddress)});
    PutJoinedLine(stream, std::nullopt, {"REASON: Unknown area tag"});
  }
  if (origin.Point != 0) m.WriteKludgeValue("FMPT", common::LongToText(origin.Point));
  if (destination.Point != 0) m.WriteKludgeValue("TOPT", common::LongToText(destination.Point));
  const MessageIdLines& ids = message.Ids;
  if (!ids.Msgid.empty()) {
    PutJoinedLine(stream, "MSGID:", {ids.Msgid});
  } else if (!message.OriginText.empty()) {
    PutJoinedLine(stream, "MSGID:", {message.OriginText, " ", NextMessageSerial()});
  } else {
    PutJoinedLine(stream, "MSGID:", {common::FidoAddressToText(origin), " ", NextMessageSerial()});
  }
  if (!ids.Reply.empty()) PutJoinedLine(stream, "REPLY:", {ids.Reply});
  m.last_char_ = kCr;
  return m;
}

// Straight to the file: the strings keep 0x8D and leave LastChar alone.
void PacketMessage::WriteString(std::string_view text, std::size_t max_length) {
  common::CheckedStream& stream = packet_->Stream();
  std::uint8_t* out = stream.ReserveWrite(max_length + 1);
  std::size_t written = 0;
  const std::size_t size = text.size();
  // An empty view may have no data at all: the memory calls never see it.
  if (size != 0 && std::memchr(text.data(), kNul, size) == nullptr) {
    written = size < max_length ? size : max_length;
    std::memcpy(out, text.data(), written);
  } else {
    for (std::size_t i = 0; i < size && written < max_length; ++i)
      if (text[i] != kNul) out[written++] = text[i];
  }
  out[written++] = kNul;
  stream.CommitWrite(written);
}

namespace {

using common::Bytes16;
using common::Splat;

// The bytes of in with 0x8D replaced and NUL dropped, into out; returns how
// many were written. NUL bytes are noted on the way (sixteen bytes at a
// time, the last sixteen overlapping those before); only a piece with NUL
// in it is gone over again. Short pieces (most kludge names and values)
// take one plain pass instead. Against the plain loop the vectors measured
// 5.8x on 72-byte pieces and 9.2x on 255-byte ones (one core, -O2).
std::size_t CopyText(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
  if (count < 16) {
    std::size_t n = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint8_t c = in[k];
      out[n] = c == kSoftBreak ? kSoftBreakStandIn : c;
      n += c != kNul ? 1 : 0;
    }
    return n;
  }
  Bytes16 soft, change, zero;
  Splat(kSoftBreak, &soft);
  Splat(kSoftBreak ^ kSoftBreakStandIn, &change);
  Splat(kNul, &zero);
  Bytes16 nuls = zero;
  auto copy16 = [&](std::size_t k) {
    Bytes16 v;
    std::memcpy(&v, in + k, sizeof v);
    v ^= (Bytes16)(v == soft) & change;
    nuls |= (Bytes16)(v == zero);
    std::memcpy(out + k, &v, sizeof v);
  };
  for (std::size_t k = 0; count - k >= 16; k += 16) copy16(k);
  if (count % 16 != 0) copy16(count - 16);
  if (!common::AnyMarked(nuls)) return count;
  std::size_t n = 0;
  for (std::size_t k = 0; k < count; ++k) {
    out[n] = out[k];
    n += out[k] != kNul ? 1 : 0;
  }
  return n;
}

// Where the line at from ends, past its LF (a missing last LF ends it too).
std::size_t PastLine(std::string_view lines, std::size_t from) {
  const std::size_t lf = lines.find('\n', from);
  return lf == std::string_view::npos ? lines.size() : lf + 1;
}

// CopyText for whole lines that end in LF: each LF becomes the CR that ends
// a packet line, in the same pass. False when a NUL or a kludge mark is among
// the bytes (out then holds nothing of use): such lines, rare in mail, go
// through WriteLinePart one by one.
bool CopyLines(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
  if (count < 16) {
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint8_t c = in[k];
      if (c == kNul || c == kKludgeMark) return false;
      out[k] = c == kSoftBreak ? kSoftBreakStandIn : c == kLf ? kCr : c;
    }
    return true;
  }
  Bytes16 soft, change, lf, lf_change, zero, mark;
  Splat(kSoftBreak, &soft);
  Splat(kSoftBreak ^ kSoftBreakStandIn, &change);
  Splat(kLf, &lf);
  Splat(kLf ^ kCr, &lf_change);
  Splat(kNul, &zero);
  Splat(kKludgeMark, &mark);
  Bytes16 odd = zero;
  auto copy16 = [&](std::size_t k) {
    Bytes16 v;
    std::memcpy(&v, in + k, sizeof v);
    odd |= (Bytes16)(v == zero) | (Bytes16)(v == mark);
    v ^= (Bytes16)(v == soft) & change;
    v ^= (Bytes16)(v == lf) & lf_change;
    std::memcpy(out + k, &v, sizeof v);
  };
  for (std::size_t k = 0; count - k >= 16; k += 16) copy16(k);
  if (count % 16 != 0) copy16(count - 16);
  return !common::AnyMarked(odd);
}

void PutJoinedLine(common::CheckedStream& stream, std::optional<std::string_view> kludge_name,
                   std::initializer_list<std::string_view> pieces, std::size_t limit) {
  const std::size_t name_size = kludge_name ? kludge_name->size() : 0;
  std::uint8_t* out = stream.ReserveWrite(name_size + limit + 3);
  std::size_t n = 0;
  if (kludge_name) {
    out[n++] = kKludgeMark;
    n += CopyText(reinterpret_cast<const std::uint8_t*>(kludge_name->data()), name_size, out + n);
    out[n++] = ' ';
  }
  std::size_t left = limit;
  for (std::string_view piece : pieces) {
    const std::size_t take = piece.size() < left ? piece.size() : left;
    n += CopyText(reinterpret_cast<const std::uint8_t*>(piece.data()), take, out + n);
    left -= take;
  }
  out[n++] = kCr;
  stream.CommitWrite(n);
}

}  // namespace

void PacketMessage::WriteLine(const common::ShortString& line) { WriteLineBytes(line.view()); }

void PacketMessage::WriteLineBytes(std::string_view line) { WriteLinePart(line, true); }

// Copied in blocks straight into the stream's buffer, the CR with the last.
void PacketMessage::WriteLinePart(std::string_view part, bool ends) {
  constexpr std::size_t kBlock = 512;
  constexpr std::string_view kOriginStart = " * Origin: ";
  common::CheckedStream& stream = packet_->Stream();
  // Empty lines after an origin line leave it the last.
  if (at_line_start_ && !part.empty()) ends_with_origin_ = part.starts_with(kOriginStart);
  do {
    const std::size_t take = part.size() < kBlock ? part.size() : kBlock;
    std::uint8_t* out = stream.ReserveWrite(take + 1);
    std::size_t n = CopyText(reinterpret_cast<const std::uint8_t*>(part.data()), take, out);
    if (n != 0) {
      if (at_line_start_ && out[0] == kKludgeMark) out[0] = '@';
      at_line_start_ = false;
    }
    part.remove_prefix(take);
    if (part.empty() && ends) {
      out[n++] = kCr;
      at_line_start_ = true;
    }
    if (n != 0) last_char_ = out[n - 1];
    stream.CommitWrite(n);
  } while (!part.empty());
}

// Blocks of as much as a reservation takes: with 1 KB instead of 512 bytes
// the one-core plain import ran 1.2% fewer instructions (fewer searches back
// for a block's last line end).
void PacketMessage::WriteLines(std::string_view lines) {
  constexpr std::size_t kBlock = common::CheckedStream::kBufferSize;
  constexpr std::string_view kOriginStart = " * Origin: ";
  if (!at_line_start_ && !lines.empty()) {  // the first line goes on with one begun before
    const std::size_t first_end = PastLine(lines, 0);
    WriteLinesOneByOne(lines.substr(0, first_end));
    lines.remove_prefix(first_end);
  }
  const std::string_view all = lines;
  common::CheckedStream& stream = packet_->Stream();
  while (!lines.empty()) {
    // Whole lines up to a block, or one longer line alone.
    std::size_t take = lines.size();
    if (take > kBlock) {
      const std::size_t last_end = lines.substr(0, kBlock).rfind('\n');
      take = last_end != std::string_view::npos ? last_end + 1 : PastLine(lines, 0);
    }
    const std::string_view block = lines.substr(0, take);
    lines.remove_prefix(take);
    if (take <= kBlock && block.back() == '\n') {
      std::uint8_t* out = stream.ReserveWrite(take);
      if (CopyLines(reinterpret_cast<const std::uint8_t*>(block.data()), take, out)) {
        stream.CommitWrite(take);
        last_char_ = kCr;
        continue;
      }
    }
    WriteLinesOneByOne(block);
  }
  // Of the lines, the last that is not empty says whether an origin line ends (set
  // here, after any went one by one).
  const std::size_t last_text = all.find_last_not_of('\n');
  if (last_text != std::string_view::npos) {
    const std::size_t line_end = PastLine(all, last_text);
    const std::size_t start = all.rfind('\n', last_text);
    const std::size_t begin = start == std::string_view::npos ? 0 : start + 1;
    ends_with_origin_ = all.substr(begin, line_end - begin).starts_with(kOriginStart);
  }
}

void PacketMessage::WriteLinesOneByOne(std::string_view lines) {
  while (!lines.empty()) {
    const std::size_t end = PastLine(lines, 0);
    WriteLinePart(lines.substr(0, end - (lines[end - 1] == '\n' ? 1 : 0)), true);
    lines.remove_prefix(end);
  }
}

// Made in the stream's buffer in one piece when it fits there, as most
// kludges do.
void PacketMessage::WriteKludgeValue(std::string_view name, std::string_view value) {
  const std::size_t size = name.size() + value.size() + 3;
  if (size <= common::CheckedStream::kBufferSize) {
    PutJoinedLine(packet_->Stream(), name, {value}, value.size());
    last_char_ = kCr;
    at_line_start_ = true;
    return;
  }
  PutChar(kKludgeMark);
  WriteLinePart(name, false);
  PutChar(' ');
  WriteLinePart(value, true);
}

void PacketMessage::PutChar(std::uint8_t c) {
  if (c == kSoftBreak) c = kSoftBreakStandIn;
  packet_->Stream().WriteByte(c);
  last_char_ = c;
  at_line_start_ = c == kCr;
}

void PacketMessage::Close() {
  if (packet_->OpenMode() == Packet::Mode::kWrite && last_char_ != kNul) PutChar(kNul);
}

std::optional<PacketMessage> PacketMessage::ReadNext(Packet& packet) {
  if (packet.OpenMode() != Packet::Mode::kRead || !packet.IsFileOpen()) return std::nullopt;
  common::CheckedStream& stream = packet.Stream();
  MessageHeaderBytes bytes;
  stream.Read(bytes.data(), 2);
  if (common::GetWord(bytes.data(), kMhMessageType) == 0) {
    packet.CloseFile();
    return std::nullopt;
  }
  stream.Read(bytes.data() + 2, bytes.size() - 2);
  PacketMessage m(&packet);
  m.header_ = DecodeMessageHeader(bytes);
  m.date_time_ = m.ReadLine();
  m.to_name_ = m.ReadLine();
  m.from_name_ = m.ReadLine();
  m.subject_ = m.ReadLine();
  return m;
}

// The bytes are scanned straight from the stream's buffer for the line end.
void PacketMessage::ReadWholeLine(std::string* line) {
  common::CheckedStream& stream = packet_->Stream();
  line->clear();
  for (;;) {
    std::span<const std::uint8_t> bytes = stream.Buffered();
    if (bytes.empty()) {
      // A read past the end (or a failed stream) ends the text as a NUL.
      stream.ReadByte();
      last_char_ = kNul;
      return;
    }
    const std::uint8_t* end = FindLineEnd(bytes.data(), bytes.size());
    std::size_t before = static_cast<std::size_t>(end - bytes.data());
    line->append(reinterpret_cast<const char*>(bytes.data()), before);
    if (before < bytes.size()) {
      last_char_ = *end;
      stream.Skip(before + 1);
      return;
    }
    stream.Skip(before);
  }
}

common::ShortString PacketMessage::ReadLine() {
  ReadWholeLine(&line_);
  return common::ShortString(std::string_view(line_));
}

}  // namespace zelta
