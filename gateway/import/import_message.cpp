#include "gateway/import/import_message.h"

#include <string_view>

#include "common/cp866.h"
#include "common/fido_address.h"
#include "common/text.h"
#include "gateway/import/from_header.h"
#include "gateway/import/import_identity.h"
#include "gateway/import/mail_date.h"
#include "gateway/packets/packet_message.h"
#include "platform/console.h"

namespace zelta {
namespace {

using common::operator""_cp866;
using common::ShortString;

constexpr std::string_view kNewsPrefix = "[News] ";
constexpr std::size_t kSubjectField = 71;
constexpr unsigned char kKludgeMark = 0x01;
constexpr unsigned char kCr = 0x0D;

// Where a message goes and to whom. The texts are those of the headers,
// the user and the configuration, pointed to rather than copied.
struct Route {
  const ShortString* AreaTag;   // empty for netmail
  const ShortString* BadGroup;  // empty unless bad mail
  const ShortString* ToName;
};

const ShortString& NoText() {
  static const ShortString empty;
  return empty;
}

const ShortString& ToAll() {
  static const ShortString to_all("Всем"_cp866);
  return to_all;
}

std::string_view Domain(const ShortString& address) {
  std::string_view text = address.view();
  std::size_t at = text.find('@');
  return at == std::string_view::npos ? text : text.substr(at + 1);
}

void RouteMail(const GatewayConfig& config, const UserEntry& user, const Sender& sender,
               const ShortString& subject, Route* route) {
  route->ToName = &user.RealName;
  if (!(Domain(sender.Address) == Domain(config.Server))) return;
  if (subject == config.NewsSubject) {
    route->AreaTag = &config.NewsServerTag;
    route->ToName = &user.Login;
  } else {
    route->AreaTag = &config.FromServerTag;
  }
}

// The route points into area, which must outlive it.
void RouteNews(const GatewayConfig& config, const NewsArea& area, Route* route) {
  route->AreaTag = &area.Tag;
  if (area.Tag == config.BadMailTag) route->BadGroup = &area.FirstGroup;
}

// The same for every message of a run: made once.
const ShortString& ReplyToText(const GatewayConfig& config) {
  static common::FidoAddress cached_address;
  static ShortString cached_name;
  static ShortString text;
  static bool made = false;
  if (!made || !(cached_address == config.GateAddress) || !(cached_name == config.GateName)) {
    text = common::FidoAddressToText(config.GateAddress) + " " + config.GateName;
    cached_address = config.GateAddress;
    cached_name = config.GateName;
    made = true;
  }
  return text;
}

void WriteKludges(PacketMessage& message, const GatewayConfig& config, const MailHeaders& headers,
                  const Sender& sender, const ShortString& subject) {
  message.WriteKludgeValue("REPLYADDR", sender.Address);
  message.WriteKludgeValue("REPLYTO", ReplyToText(config));
  // A sender known only by address gets an empty pair of parentheses.
  ShortString rfc_from = sender.Address;
  rfc_from += " (";
  if (!(sender.DisplayName == sender.Address)) rfc_from += sender.DisplayName.view();
  rfc_from += ')';
  message.WriteKludgeValue("RFC-From:", rfc_from);
  if (!headers.Organization.empty())
    message.WriteKludgeValue("RFC-Organization:", headers.Organization);
  if (subject.size() > kSubjectField) message.WriteKludgeValue("Subject:", subject);
  if (headers.Newsgroups.Contains(",")) message.WriteKludgeValue("Newsgroups:", headers.Newsgroups);
}

// A line from outside must not turn into a kludge of its own. Its NUL bytes
// are dropped in the copy, so the copy begins, as the tosser sees it, with
// the line's first byte that is not NUL.
void WriteBody(Mailbox& mailbox, PacketMessage& message) {
  constexpr LineCopy kCopy{PacketMessage::kSoftBreak, PacketMessage::kSoftBreakStandIn, kKludgeMark,
                           '@', kCr};
  bool more = true;
  while (more) {
    std::span<std::uint8_t> room = message.ReserveText(Mailbox::kTextRoom);
    std::size_t size = 0;
    more = mailbox.ReadBodyText(kCopy, room.data(), room.size(), &size);
    message.CommitText(room.data(), size);
  }
}

}  // namespace

NewsArea FindNewsArea(const GatewayConfig& config, const ShortString& newsgroups) {
  NewsArea area;
  ShortString rest = common::UpperText(newsgroups);
  bool first = true;
  // The list is searched in place: no comma is needed at its end.
  while (true) {
    int comma = rest.Pos(",");
    ShortString group = comma == 0 ? rest : rest.Copy(1, comma - 1);
    if (first) area.FirstGroup = group;
    first = false;
    area.Tag = config.FindTagByName(group);
    if (!area.Tag.empty() || comma == 0) break;
    rest.Delete(1, comma);
    int lead = 0;
    // Folded lines leave tabs as well as blanks after a comma.
    while (rest.At(lead + 1) == ' ' || rest.At(lead + 1) == '\t') ++lead;
    rest.Delete(1, lead);
    if (rest.empty()) break;
  }
  if (area.Tag.empty()) area.Tag = config.BadMailTag;
  return area;
}

void ImportMessage(Mailbox& mailbox, Packet& packet, const UserEntry& user,
                   const GatewayConfig& config) {
  MailHeaders headers = mailbox.ReadHeaders();
  Sender sender = SplitFromHeader(headers.From);
  const bool is_news = !headers.Newsgroups.empty();
  Route route{&NoText(), &NoText(), &headers.To};
  ShortString& subject = headers.Subject;  // cut in place
  if (!subject.empty()) {
    if (is_news && subject.StartsWith(kNewsPrefix))
      subject.Delete(1, static_cast<int>(kNewsPrefix.size()));
    route.ToName = &ToAll();
  }
  ShortString date = FidoDateText(headers.Date, config.TimeZone);
  const NewsArea area = is_news ? FindNewsArea(config, headers.Newsgroups) : NewsArea();
  if (is_news)
    RouteNews(config, area, &route);
  else
    RouteMail(config, user, sender, subject, &route);
  const ShortString& from_name = route.AreaTag->empty() ? sender.Address : sender.DisplayName;

  platform::ConsoleWrite(".");
  PacketMessage message = PacketMessage::Create(
      packet, *route.AreaTag, *route.BadGroup, config.GateAddress, config.GateAddress,
      user.Address, from_name, *route.ToName, subject, date, 0,
      ImportIdLines(headers, *route.AreaTag));
  WriteKludges(message, config, headers, sender, subject);
  WriteBody(mailbox, message);
  message.Close();
}

}  // namespace zelta
