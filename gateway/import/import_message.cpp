#include "gateway/import/import_message.h"

#include <optional>
#include <string>
#include <string_view>

#include "common/cp866.h"
#include "common/fido_address.h"
#include "common/text.h"
#include "gateway/import/from_header.h"
#include "gateway/import/import_identity.h"
#include "gateway/import/mail_charset.h"
#include "gateway/import/mail_date.h"
#include "gateway/packets/message_id.h"
#include "gateway/packets/packet_message.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace zelta {
namespace {

using common::operator""_cp866;
using common::ShortString;

// The blank belongs to the prefix: "[News]x" keeps its subject as it is.
constexpr std::string_view kNewsPrefix = "[News] ";
// A subject of 71 characters fits; one of 72 also goes out whole in a Subject: kludge.
constexpr std::size_t kSubjectField = 71;

// Where a message goes and to whom. The texts are those of the headers,
// the user and the configuration, pointed to rather than copied.
struct Placement {
  // None of the three pointers is ever null: StartOf sets them all before RouteMail or RouteNews
  // replaces some.
  const ShortString* AreaTag;   // empty for netmail
  const ShortString* BadGroup;  // empty unless bad mail
  const ShortString* ToName;
};

const ShortString& NoText() {
  // Static because a Route keeps its address; a temporary would be gone before the texts are
  // copied.
  static const ShortString empty;
  return empty;
}

const ShortString& ToAll() {
  static const ShortString to_all("Всем"_cp866);
  return to_all;
}

// Text without an '@' counts as a domain itself, so a sender given only as "srv.example.org"
// matches a server of that name. The comparison in RouteMail heeds letter case.
std::string_view Domain(std::string_view text) {
  std::size_t at = text.find('@');
  return at == std::string_view::npos ? text : text.substr(at + 1);
}

void RouteMail(const GatewayConfig& config, const UserEntry& user, const Sender& sender,
               std::string_view subject, Placement* route) {
  route->ToName = &user.RealName;
  if (Domain(sender.Address) != Domain(config.Server)) return;
  if (subject == config.NewsSubject.view()) {
    route->AreaTag = &config.NewsServerTag;
    route->ToName = &user.Login;
  } else {
    route->AreaTag = &config.FromServerTag;
  }
}

// The route points into area, which must outlive it.
void PlaceNews(const GatewayConfig& config, const NewsArea& area, Placement* route) {
  route->AreaTag = &area.Tag;
  if (area.Tag == config.BadMailTag) route->BadGroup = &area.FirstGroup;
}

// The kludges carry their values whole; the subject is the one whose
// "[News] " is gone.
void WriteKludges(PacketMessage& message, const ImportRun& run, const PackedHead& start) {
  message.WriteKludgeValue("REPLYADDR", start.ReplyAddress);
  message.WriteKludgeValue("REPLYTO", run.ReplyTo);
  message.WriteKludgeValue("RFC-From:", start.RfcFrom);
  if (!start.Organization.empty())
    message.WriteKludgeValue("RFC-Organization:", start.Organization);
  if (!start.LongSubject.empty()) message.WriteKludgeValue("Subject:", start.LongSubject);
  if (!start.Newsgroups.empty()) message.WriteKludgeValue("Newsgroups:", start.Newsgroups);
  if (!start.Tzutc.empty()) message.WriteKludgeValue("TZUTC:", start.Tzutc);
  if (!run.Config.Charset.empty()) WriteCharsetKludge(message);
}

// FTS-0004: " * Origin: " and the system's name, its address in
// parentheses, 79 characters at most; the name is cut to fit.
void SetOrigin(const ImportRun& run, std::string_view organization, std::string* origin) {
  constexpr std::size_t kOriginMax = 79;
  constexpr std::string_view kOriginStart = " * Origin: ";
  const GatewayConfig& config = run.Config;
  std::string_view name = config.Organization.view();
  if (name.empty()) name = organization;
  if (name.empty()) name = config.GateName.view();
  const std::size_t room = kOriginMax - kOriginStart.size() - run.OriginAddress.size();
  origin->assign(kOriginStart).append(name.substr(0, room)).append(run.OriginAddress);
}

common::CalendarTime Now() { return common::CalendarTimeOf(platform::ReadClock()); }

}  // namespace

NewsArea FindNewsArea(const GatewayConfig& config, std::string_view newsgroups) {
  NewsArea area;
  std::string_view rest = newsgroups;
  bool first = true;
  // The list is searched in place: no comma is needed at its end.
  while (true) {
    const std::size_t comma = rest.find(',');
    const ShortString group = common::Cp437UpperText(ShortString(rest.substr(0, comma)));
    if (first) area.FirstGroup = group;
    first = false;
    area.Tag = config.FindTagByName(group);
    if (!area.Tag.empty() || comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
    // Folded lines leave tabs as well as blanks after a comma.
    while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
    if (rest.empty()) break;
  }
  if (area.Tag.empty()) area.Tag = config.BadMailTag;
  return area;
}

ImportRun::ImportRun(const GatewayConfig& config)
    : Config(config),
      GateAddressText(common::FidoAddressToText(config.GateAddress)),
      ReplyTo(GateAddressText + " " + config.GateName),
      OriginAddress(" (" + GateAddressText.str() + ")"),
      ZoneMinutes(TimeZoneMinutes(config.TimeZone)) {
  constexpr std::size_t kKb = 1024;
  if (!config.Charset.empty() && !config.FilesFolder.empty())
    Files = mime::AttachmentFiles{config.FilesFolder.str(),
                                  static_cast<std::size_t>(config.FilesLimitKb) * kKb};
}

void TrimHeadRoom(PackedHead* start) {
  constexpr std::size_t kKeptRoom = 4 * 1024;
  for (std::string* text : {&start->ReplyAddress, &start->RfcFrom, &start->Organization,
                            &start->LongSubject, &start->Newsgroups})
    if (text->capacity() > kKeptRoom) std::string().swap(*text);
}

void MakePackedHead(const MailHeaders& read, const ShortString& envelope, const UserEntry& user,
                    const ImportRun& run, PackedHead* start_room) {
  const GatewayConfig& config = run.Config;
  // Without a CHARSET the values are used as they came, without a copy.
  MailHeaders decoded;
  if (!config.Charset.empty()) {
    decoded = read;
    DecodeMailHeaders(config.Charset.view(), &decoded);
  }
  const MailHeaders& headers = config.Charset.empty() ? read : decoded;
  const Sender sender = SplitFromHeader(read.From, config.Charset.view());
  const bool is_news = !headers.Newsgroups.empty();
  const ShortString to(headers.To);
  Placement route{&NoText(), &NoText(), &to};
  std::string_view subject = headers.Subject;
  if (!subject.empty()) {
    if (is_news && subject.starts_with(kNewsPrefix)) subject.remove_prefix(kNewsPrefix.size());
    route.ToName = &ToAll();
  }
  // NewsArea{}, not NewsArea(): the latter zeroes its 512 bytes first.
  const NewsArea area = is_news ? FindNewsArea(config, headers.Newsgroups) : NewsArea{};
  if (is_news)
    PlaceNews(config, area, &route);
  else
    RouteMail(config, user, sender, subject, &route);

  PackedHead& start = *start_room;
  start.AreaTag = *route.AreaTag;
  start.BadGroup = *route.BadGroup;
  start.FromName = ShortString(route.AreaTag->empty() ? sender.Address : sender.DisplayName);
  start.ToName = *route.ToName;
  start.Subject = ShortString(subject);
  std::optional<int> zone;
  start.DateTime =
      MessageDateText(ShortString(headers.Date), envelope, run.ZoneMinutes, &Now, &zone);
  start.Tzutc = zone ? TzutcText(*zone) : ShortString();
  start.Ids = ImportIdLines(headers, *route.AreaTag);
  start.RfcFrom = RfcFromText(sender);
  start.ReplyAddress = sender.Address;
  start.Organization = headers.Organization;
  start.LongSubject.clear();
  if (subject.size() > kSubjectField) start.LongSubject = subject;
  start.Newsgroups.clear();
  if (headers.Newsgroups.find(',') != std::string::npos) start.Newsgroups = headers.Newsgroups;
  start.Origin.clear();
  if (is_news) SetOrigin(run, headers.Organization, &start.Origin);
  if (run.Records != nullptr) {
    start.Logged.Direction = "in";
    start.Logged.Login = user.Login.str();
    start.Logged.Msgid = start.Ids.Msgid.str();
    start.Logged.MessageId = headers.MessageId;
    start.Logged.From = headers.From;
    start.Logged.News = is_news;
    start.Logged.To = is_news ? headers.Newsgroups : headers.To;
  }
}

void ReplyToReported(const ImportRun& run, std::string_view returned_id, PackedHead* start) {
  constexpr std::string_view kOwnPrefix = "<MSGID_";
  const std::string own_suffix = "@" + run.Config.Domain.str() + ">";
  if (!returned_id.starts_with(kOwnPrefix) || !returned_id.ends_with(own_suffix)) return;
  if (std::optional<ShortString> msgid = MsgidFromMessageId(returned_id, start->AreaTag.view()))
    start->Ids.Reply = *msgid;
}

PacketMessage BeginMessage(Packet& packet, const PackedHead& start, const UserEntry& user,
                           const ImportRun& run) {
  const GatewayConfig& config = run.Config;
  if (run.Records != nullptr) run.Records->push_back({start.Logged, packet.Stream().Position()});
  PacketMessage message = PacketMessage::Create(packet, {.AreaTag = start.AreaTag,
                                                         .BadGroup = start.BadGroup,
                                                         .BadAddress = config.GateAddress,
                                                         .Origin = config.GateAddress,
                                                         .Destination = user.Address,
                                                         .FromName = start.FromName,
                                                         .ToName = start.ToName,
                                                         .Subject = start.Subject,
                                                         .DateTime = start.DateTime,
                                                         .Ids = start.Ids,
                                                         .OriginText = run.GateAddressText});
  WriteKludges(message, run, start);
  return message;
}

void EndMessage(PacketMessage& message, const PackedHead& start) {
  if (!start.Origin.empty() && !message.EndsWithOrigin()) {
    message.WriteLineBytes("---");
    message.WriteLineBytes(start.Origin);
  }
  message.Close();
}

void ImportMessage(Mailbox& mailbox, Packet& packet, const UserEntry& user, const ImportRun& run,
                   PackedHead* start) {
  MakePackedHead(mailbox.ReadHeaders(), mailbox.Envelope(), user, run, start);
  platform::ConsoleWriteProgress(".");
  PacketMessage message = BeginMessage(packet, *start, user, run);
  std::string_view piece;
  bool ends = false;
  bool lines = false;
  while (mailbox.ReadBodyLines(&piece, &ends, &lines)) WriteBodyPiece(message, piece, ends, lines);
  EndMessage(message, *start);
}

void WriteBodyPiece(PacketMessage& message, std::string_view piece, bool ends, bool lines) {
  if (lines) {
    message.WriteLines(piece);
  } else {
    message.WriteLinePart(piece, ends);
  }
}

}  // namespace zelta
