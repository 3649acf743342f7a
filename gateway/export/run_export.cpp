#include "gateway/export/run_export.h"

#include <string>

#include "common/cp866.h"
#include "common/files.h"
#include "gateway/export/export_progress.h"
#include "gateway/export/export_user_packets.h"
#include "gateway/export/hand_to_smtp.h"
#include "gateway/run_log.h"
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/host_path.h"

namespace zelta {

using common::operator""_cp866;

// clang 14 cannot build a std::string straight from the literal operator.
constexpr std::string_view kCannotWrite = "Как записать "_cp866;

void RemoveLeftovers(const GatewayConfig& config) {
  // A return cut short by a kill: its message was not noted as taken, so the
  // next refusal writes it again.
  common::RemoveUnheldFiles(config.ReturnsFolder(), ".ppp");
  // Without TEMP the work files go to the working folder, which is the
  // user's own: nothing there is taken for ours.
  const std::string temp = common::TempDir();
  if (!temp.empty()) common::RemoveUnheldFiles(temp, ".uu");
}

void RunExport(const GatewayConfig& config, RunReport& report) {
  RemoveLeftovers(config);
  ExportProgress progress;
  int dos_error = 0;
  // Without its file the progress holds for this run only, as the serials
  // go on without their store: a packet left half taken by a failure then
  // sends its taken messages again on the next run, so the operator is told.
  if (!progress.Open(config.ExportProgressFile(), &dos_error)) {
    ShowFailure(LogPriority::kErr,
                common::FailureText(kCannotWrite, config.ExportProgressFile(), dos_error));
    report.NeedsOperator();
  }
  // One session for the whole run; without it nothing could be handed
  // over, so no packet is touched.
  SmtpHandOver smtp;
  if (!config.SmtpHost.empty()) {
    std::string failure;
    if (!smtp.Open(config, &failure)) {
      ShowFailure(LogPriority::kErr, failure);
      report.NeedsOperator();
      return;
    }
  }
  SmtpHandOver* through = config.SmtpHost.empty() ? nullptr : &smtp;
  RmailHandOver rmail(config);
  for (const UserEntry& user : config.Users)
    if (ExportUserPackets(config, user, progress, report, rmail, through) == ExportFlow::kStop)
      break;
  smtp.Close();
}

}  // namespace zelta
