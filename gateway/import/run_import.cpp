#include "gateway/import/run_import.h"

#include "gateway/import/import_mailbox.h"
#include "gateway/import/import_user_mailbox.h"

namespace zelta {

void RunImport(const GatewayConfig& config, RunReport& report) {
  (void)report;
  const common::ShortString mailbox_folder =
      config.MailboxesFolder.empty() ? MailboxFolder(config.RmailPath) : config.MailboxesFolder;
  ImportRun run(config);
  run.Workers = DefaultImportWorkers();
  for (const UserEntry& user : config.Users) ImportUserMailbox(run, user, mailbox_folder);
}

}  // namespace zelta
