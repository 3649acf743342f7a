#include "gateway/import/import_user_mailbox.h"

#include <string>

#include "common/cp866.h"
#include "common/fatal_error.h"
#include "common/files.h"
#include "gateway/import/import_mailbox.h"
#include "gateway/import/mailbox.h"
#include "gateway/packets/packet.h"
#include "platform/console.h"
#include "platform/mailbox_lock.h"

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

ShortString MailboxName(const ShortString& mailbox_folder, const UserEntry& user) {
  return mailbox_folder + user.Login;
}

void ImportUserMailbox(const ImportRun& run, const UserEntry& user,
                       const ShortString& mailbox_folder, int lock_wait_seconds) {
  const GatewayConfig& config = run.Config;
  platform::ConsoleWrite("  " + user.Login + ": ");
  platform::ConsoleFlush();
  const ShortString mailbox_name = MailboxName(mailbox_folder, user);
  // Held from opening to renaming: a delivery meanwhile waits for it and
  // then makes a new mailbox.
  platform::MailboxLock lock;
  switch (lock.Lock(mailbox_name, lock_wait_seconds)) {
    case platform::MailboxLock::Outcome::kNoMailbox:
      platform::ConsoleWriteLine("Ничего"_cp866);
      return;
    case platform::MailboxLock::Outcome::kBusy:
      platform::ConsoleWriteLine("ящик занят, пропускаю"_cp866);
      return;
    case platform::MailboxLock::Outcome::kLocked:
      break;
  }
  Mailbox mailbox;
  mailbox.Attach(lock.Descriptor());
  Packet packet;
  packet.Create(user.InFolder, config.GateAddress, user.Address);
  mailbox.SkipLine();
  ImportMailbox(mailbox, packet, user, run);
  if (packet.Failed()) common::FatalError(packet.ErrorText());
  if (mailbox.Failed())
    common::FatalError(std::string("Что-то случилось с "_cp866) +
                       common::ShownName(packet.FileName()));
  const std::string working_name = packet.FileName();
  // The mailbox keeps its name until the packet is visible as ".PKT", so a
  // failed run imports everything again; a failed rename of the mailbox
  // would import it again on every run, so it is fatal: at worst a
  // duplicate, never a loss.
  if (!packet.Close())
    common::FatalError(std::string("Как переименовать "_cp866) + common::ShownName(working_name) +
                       "?");
  mailbox.Close();
  if (lock.RenameTo(mailbox_name + ".BAK") != 0)
    common::FatalError(std::string("Как переименовать "_cp866) + common::ShownName(mailbox_name) +
                       "?");
  lock.Unlock();
  platform::ConsoleWriteLine("");
}

}  // namespace zelta
