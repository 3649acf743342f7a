#include "gateway/import/import_identity.h"

#include <optional>
#include <string_view>

#include "gateway/packets/message_id.h"

namespace zelta {

MessageIdLines ImportIdLines(const MailHeaders& headers, const common::ShortString& area_tag) {
  MessageIdLines lines;
  if (std::optional<common::ShortString> msgid =
          MsgidFromMessageId(FirstAngleId(headers.MessageId), area_tag))
    lines.Msgid = *msgid;
  std::string_view parent = FirstAngleId(headers.InReplyTo);
  if (parent.empty()) parent = LastAngleId(headers.References);
  if (std::optional<common::ShortString> reply = MsgidFromMessageId(parent, area_tag))
    lines.Reply = *reply;
  return lines;
}

}  // namespace zelta
