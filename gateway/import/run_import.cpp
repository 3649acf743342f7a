#include "gateway/import/run_import.h"

#include "common/files.h"
#include "gateway/import/import_mailbox.h"
#include "gateway/import/import_recovery.h"
#include "gateway/import/import_user_mailbox.h"
#include "gateway/run_log.h"
#include "platform/stop_signal.h"

namespace zelta {

void RemoveWorkingPackets(const GatewayConfig& config) {
  for (const UserEntry& user : config.Users)
    if (!user.InFolder.empty()) common::RemoveUnheldFiles(user.InFolder, ".ppp");
}

void RunImport(const GatewayConfig& config, RunReport& report) {
  // A journal that the recovery could not finish would make this run take
  // its mail a second time; the recovery has said why.
  if (!ImportJournalClear(config)) return;
  RemoveWorkingPackets(config);
  const common::ShortString mailbox_folder =
      config.MailboxesFolder.empty() ? MailboxFolder(config.RmailPath) : config.MailboxesFolder;
  ImportRun run(config);
  run.Workers = DefaultImportWorkers();
  std::vector<ImportedMessage> records;
  if (RunLogKeepsMessages()) run.Records = &records;
  for (const UserEntry& user : config.Users) {
    if (platform::StopRequested()) {
      report.Later();
      return;
    }
    if (ImportUserMailbox(run, user, mailbox_folder, report) != UserImport::kDone) return;
  }
}

}  // namespace zelta
