#include "gateway/export/export_identity.h"

#include <string_view>

#include "common/calendar.h"
#include "common/text.h"
#include "common/text_scan.h"
#include "gateway/packets/message_id.h"
#include "gateway/packets/message_serial.h"

namespace zelta {

using common::ShortString;

bool KludgeValue(const ShortString& line, std::string_view name, ShortString* value) {
  std::string_view text = line.view();
  if (text.size() < name.size() + 2 || text[0] != '\x01' || text.substr(1, name.size()) != name ||
      text[name.size() + 1] != ':')
    return false;
  value->Assign(common::TrimmedOf(text.substr(name.size() + 2), " "));
  return true;
}

void NoteIdentityKludge(const ShortString& line, FidoIdentity* identity) {
  ShortString value;
  // An empty field means nothing has been found yet, so later kludges of the same kind are
  // ignored.
  if (identity->Msgid.empty() && KludgeValue(line, "MSGID", &value)) identity->Msgid = value;
  if (identity->Reply.empty() && KludgeValue(line, "REPLY", &value)) identity->Reply = value;
}

ShortString MessageIdLine(const FidoIdentity& identity, const ShortString& domain) {
  if (!identity.Msgid.empty()) return "Message-Id: " + MessageIdFromMsgid(identity.Msgid, domain);
  return "Message-Id: <" + common::TimeStampHex() + "." + NextMessageSerial() + "@" + domain + ">";
}

std::vector<ShortString> ParentLines(const FidoIdentity& identity, const ShortString& domain) {
  if (identity.Reply.empty()) return {};
  const ShortString parent = MessageIdFromMsgid(identity.Reply, domain);
  return {"In-Reply-To: " + parent, "References: " + parent};
}

}  // namespace zelta
