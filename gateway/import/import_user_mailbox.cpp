#include "gateway/import/import_user_mailbox.h"

#include "common/cp866.h"
#include "common/fatal_error.h"
#include "common/files.h"
#include "gateway/import/import_message.h"
#include "gateway/import/mailbox.h"
#include "gateway/packets/packet.h"
#include "platform/console.h"
#include "platform/file_io.h"

namespace zelta {

using common::operator""_cp866;
using common::ShortString;

ShortString MailboxFolder(const ShortString& rmail_path) {
  int cut = 0;
  for (int pos = 1; pos <= static_cast<int>(rmail_path.size()); ++pos) {
    unsigned char c = rmail_path.At(pos);
    if (c == '\\' || c == '/' || c == ':') cut = pos;
  }
  return rmail_path.Copy(1, cut) + "MAIL\\BOXES\\";
}

void ImportUserMailbox(const GatewayConfig& config, const UserEntry& user,
                       const ShortString& mailbox_folder) {
  platform::ConsoleWrite("  " + user.Login + ": ");
  platform::ConsoleFlush();
  const ShortString mailbox_name = mailbox_folder + user.Login;
  Mailbox mailbox;
  if (!mailbox.Open(mailbox_name)) {
    platform::ConsoleWriteLine("Ничего"_cp866);
    return;
  }
  Packet packet;
  packet.Create(user.InFolder, config.GateAddress, user.Address);
  mailbox.SkipLine();
  while (!mailbox.AtEnd()) ImportMessage(mailbox, packet, user, config);
  if (mailbox.Failed()) common::FatalError("Что-то случилось с "_cp866 + common::ShownName(packet.FileName()));
  const ShortString working_name = packet.FileName();
  // The mailbox keeps its name until the packet is visible as ".PKT", so a
  // failed run imports everything again.
  if (!packet.Close()) common::FatalError("Как переименовать "_cp866 + common::ShownName(working_name) + "?");
  mailbox.Close();
  const ShortString backup_name = mailbox_name + ".BAK";
  platform::DeleteFile(backup_name);
  platform::RenameFile(mailbox_name, backup_name);
  platform::ConsoleWriteLine("");
}

}  // namespace zelta
