#include "gateway/export/export_message.h"

#include <cstdint>

#include "common/cp866.h"
#include "common/dates.h"
#include "common/fatal_error.h"
#include "common/files.h"
#include "common/text.h"
#include "gateway/export/hand_to_rmail.h"
#include "gateway/export/restore_cyrillic_en.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_io.h"

namespace zelta {
namespace {

using common::operator""_cp866;
using common::ShortString;

constexpr unsigned char kKludgeMark = 0x01;
constexpr std::uint16_t kReturnReceipt = 0x1000;
constexpr std::string_view kAreaPrefix = "AREA:";
// The FidoNet date "DD Mon YY  HH:MM:SS" loses one of its two blanks here.
constexpr int kDoubleBlankPosition = 10;

// Where a message goes, learnt from the lines that open its text.
struct Route {
  ShortString EchoTag;
  ShortString Recipient;
  ShortString Line;      // the first line not yet dealt with
  bool HaveLine = true;  // false when the text ended with the TO: line
};

bool IsKludge(const ShortString& line) { return line.At(1) == kKludgeMark; }
bool TextEnded(const PacketMessage& message) { return message.lastChar() == 0; }

// A value from the message must not start a header line of its own.
ShortString OneLine(ShortString text) {
  for (int i = 1; i <= static_cast<int>(text.size()); ++i)
    if (text.At(i) == '\r' || text.At(i) == '\n') text.Set(i, ' ');
  return text;
}

Route ReadOpening(const GatewayConfig& config, PacketMessage& message) {
  Route route;
  route.Line = message.ReadLine();
  if (route.Line.StartsWith(kAreaPrefix)) {
    route.EchoTag = route.Line.From(static_cast<int>(kAreaPrefix.size()) + 1);
    if (route.EchoTag == config.FromServerTag || route.EchoTag == config.NewsServerTag)
      route.EchoTag.Clear();
    route.Recipient = config.Server;
  }
  while (!route.Line.empty() && (IsKludge(route.Line) || route.Line.StartsWith(kAreaPrefix)) &&
         !TextEnded(message))
    route.Line = message.ReadLine();
  if (route.EchoTag.empty() && route.Recipient.empty()) {
    if (common::UpperText(route.Line.Copy(1, 3)) == "TO:") {
      route.Recipient = common::TrimBoth(route.Line.From(4));
      if (TextEnded(message)) {
        route.HaveLine = false;
      } else {
        route.Line = message.ReadLine();
        if (route.Line.empty() && !TextEnded(message)) route.Line = message.ReadLine();
      }
    } else {
      route.Recipient = message.ToName();
    }
  }
  route.Recipient = OneLine(route.Recipient);
  return route;
}

// The clock stamp for a Message-Id; never the one the previous message got,
// since a news server drops an article whose Message-Id it has seen.
ShortString NewMessageStamp() {
  static ShortString last;
  ShortString stamp = common::TimeStampHex();
  while (stamp == last) {
    platform::PauseForClock();
    stamp = common::TimeStampHex();
  }
  last = stamp;
  return stamp;
}

void WriteHeader(const GatewayConfig& config, const UserEntry& user, const PacketMessage& message,
                 const Route& route, common::TextWriter& out) {
  ShortString date = message.DateTime();
  date.Delete(kDoubleBlankPosition, 1);
  const ShortString address = user.Login + "@" + config.Domain;
  ShortString lines[] = {
      "To: " + route.Recipient,
      "Message-Id: <" + NewMessageStamp() + "@" + config.Domain + ">",
      "Organization: " + config.Organization,
      "From: " + message.FromName() + " <" + address + ">",
      "Date: " + common::WeekdayOfFidoDate(date) + ", " + date + " " + config.TimeZone,
      "Subject: " + message.Subject(),
  };
  for (const ShortString& line : lines) out.WriteLine(OneLine(line));
  if (!route.EchoTag.empty())
    out.WriteLine(OneLine("Newsgroups: " + config.FindNameByTag(route.EchoTag)));
  if ((message.Header().Attribute & kReturnReceipt) != 0)
    out.WriteLine(OneLine("Return-Receipt-To: " + address));
  out.WriteLine("");
}

void WriteBody(PacketMessage& message, Route& route, common::TextWriter& out) {
  if (!route.HaveLine) return;
  for (;;) {
    bool last = TextEnded(message);
    if (!IsKludge(route.Line) && !(last && route.Line.empty())) {
      RestoreCyrillicEn(route.Line);
      out.WriteLine(route.Line);
    }
    if (last) return;
    route.Line = message.ReadLine();
  }
}

}  // namespace

ShortString WriteWorkFile(const GatewayConfig& config, const UserEntry& user,
                          PacketMessage& message, common::TextWriter& out) {
  Route route = ReadOpening(config, message);
  WriteHeader(config, user, message, route, out);
  WriteBody(message, route, out);
  return route.Recipient;
}

void ExportMessage(const GatewayConfig& config, const UserEntry& user, PacketMessage& message) {
  common::TextWriter work_file;
  if (!work_file.Create(common::UniqueFileName(common::TempDir(), ".UU")))
    common::FatalError("Как создать "_cp866 + common::ShownName(common::TextFileName(work_file)) + "?");
  ShortString recipient = WriteWorkFile(config, user, message, work_file);
  // A work file cut short by a full disk must not go out as a message.
  if (!work_file.Close())
    common::FatalError("Как создать "_cp866 + common::ShownName(common::TextFileName(work_file)) + "?");
  platform::ConsoleWrite(".");
  platform::ConsoleFlush();
  HandToRmail(config.RmailPath, common::TextFileName(work_file), user.Login, recipient);
  platform::DeleteFile(common::TextFileName(work_file));
}

}  // namespace zelta
