#include "gateway/export/return_to_sender.h"

#include <optional>
#include <string_view>

#include "common/calendar.h"
#include "common/cp866.h"
#include "common/files.h"
#include "gateway/packets/packet.h"
#include "gateway/packets/packet_format.h"
#include "gateway/packets/packet_message.h"
#include "platform/file_io.h"
#include "platform/host_path.h"

namespace zelta {
namespace {

using common::operator""_cp866;

// clang 14 cannot build a std::string straight from the literal operator.
constexpr std::string_view kNotDelivered =
    "Письмо не доставлено: почтовая программа его не приняла."_cp866;
constexpr std::string_view kFileNotTaken =
    "Письмо не доставлено: прикреплённый файл отправить нельзя."_cp866;
constexpr std::string_view kCause = "Причина: "_cp866;
constexpr std::string_view kRecipients = "Получатели:"_cp866;
constexpr std::string_view kAnswer = "Ответ: "_cp866;
constexpr std::string_view kMailProgramSaid = "Сообщение почтовой программы:"_cp866;
constexpr std::string_view kOriginal = "Исходное письмо:"_cp866;
constexpr std::string_view kCannotRead = "Как прочитать "_cp866;
constexpr std::string_view kCannotCreate = "Как создать "_cp866;
using common::ShortString;

constexpr unsigned char kKludgeMark = 0x01;
constexpr std::string_view kMsgidKludge = "\x01MSGID: ";
constexpr std::string_view kUndelivered = "Undelivered: ";
constexpr std::uint16_t kPrivate = 0x0001;

void PutTwoDigits(char* at, int value) {
  at[0] = static_cast<char>('0' + value / 10 % 10);
  at[1] = static_cast<char>('0' + value % 10);
}

// The original message, read again from its packet: only a refusal pays
// for the second read, the export itself keeps nothing of the text.
struct Original {
  ShortString FromName;
  ShortString Subject;
  ShortString Msgid;
  std::vector<std::string> Lines;  // without the kludge lines
};

bool ReadOriginal(const std::string& packet_path, std::uint64_t index, Original* original) {
  Packet packet;
  packet.Open(packet_path);
  std::string line;
  for (std::uint64_t i = 0;; ++i) {
    std::optional<PacketMessage> message = PacketMessage::ReadNext(packet);
    if (!message || packet.Failed()) return false;
    const bool wanted = i == index;
    if (wanted) {
      original->FromName = message->FromName();
      original->Subject = message->Subject();
    }
    do {
      message->ReadWholeLine(&line);
      if (!wanted) continue;
      if (!line.empty() && static_cast<unsigned char>(line[0]) == kKludgeMark) {
        if (line.starts_with(kMsgidKludge) && original->Msgid.empty())
          original->Msgid = ShortString(std::string_view(line).substr(kMsgidKludge.size()));
      } else if (!(message->LastChar() == 0 && line.empty())) {
        original->Lines.push_back(line);
      }
    } while (message->LastChar() != 0);
    if (wanted) return !packet.Failed();
  }
}

void WriteText(PacketMessage& m, const Refusal& refusal, const Original& original) {
  m.WriteLineBytes(refusal.FileNotTaken ? kFileNotTaken : kNotDelivered);
  std::string to = std::string(kRecipients);
  for (const std::string& recipient : refusal.Recipients) to += " " + recipient;
  m.WriteLineBytes(to);
  m.WriteLineBytes(std::string(refusal.FileNotTaken ? kCause : kAnswer) + refusal.Reason);
  if (!refusal.ErrorOutput.empty()) {
    m.WriteLineBytes(kMailProgramSaid);
    std::string_view rest = refusal.ErrorOutput;
    while (!rest.empty()) {
      std::size_t end = rest.find('\n');
      m.WriteLineBytes(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
  }
  m.WriteLineBytes("");
  m.WriteLineBytes(kOriginal);
  for (const std::string& line : original.Lines) m.WriteLineBytes(line);
}

}  // namespace

ShortString FidoDateAt(const platform::ClockReading& now) {
  char out[] = "00 Mon 00  00:00:00";
  PutTwoDigits(out, now.Day);
  const std::string_view month =
      common::kMonthNames[now.Month >= 1 && now.Month <= 12 ? now.Month : 1];
  std::copy(month.begin(), month.end(), out + 3);
  PutTwoDigits(out + 7, now.Year);
  PutTwoDigits(out + 11, now.Hour);
  PutTwoDigits(out + 14, now.Minute);
  PutTwoDigits(out + 17, now.Second);
  return ShortString(std::string_view(out, sizeof out - 1));
}

bool ReturnToSender(const GatewayConfig& config, const UserEntry& user,
                    const std::string& packet_path, std::uint64_t index, const Refusal& refusal,
                    std::string* outcome) {
  Original original;
  if (!ReadOriginal(packet_path, index, &original)) {
    *outcome = std::string(kCannotRead) + platform::ShownPath(packet_path) + "?";
    return false;
  }
  const std::string folder = config.ReturnsFolder();
  int dos_error = 0;
  if (!platform::MakeFolder(folder, &dos_error)) {
    *outcome = common::FailureText(kCannotCreate, folder, dos_error);
    return false;
  }
  const std::string subject =
      (std::string(kUndelivered) + original.Subject.str()).substr(0, kMaxSubjectLength);
  const ShortString date = FidoDateAt(platform::ReadClock());
  Packet packet;
  packet.Create(folder, config.GateAddress, user.Address);
  NewMessage header;
  header.Origin = config.GateAddress;
  header.Destination = user.Address;
  header.FromName = config.GateName.view();
  header.ToName = original.FromName.view();
  header.Subject = subject;
  header.DateTime = date.view();
  header.Attribute = kPrivate;
  header.Ids.Reply = original.Msgid;
  PacketMessage message = PacketMessage::Create(packet, header);
  WriteText(message, refusal, original);
  message.Close();
  if (!packet.Close()) {
    *outcome = std::string(kCannotCreate) + platform::ShownPath(packet.FinalName()) + "? (" +
               packet.ErrorText() + ")";
    platform::DeleteFile(packet.FileName(), &dos_error);
    return false;
  }
  *outcome = packet.FinalName();
  return true;
}

}  // namespace zelta
