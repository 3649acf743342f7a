#include "selector/run_selector.h"

#include "common/fatal_error.h"
#include "common/text.h"
#include "selector/article_scanner.h"
#include "selector/group_table.h"
#include "selector/marked_totals.h"
#include "selector/request_writer.h"
#include "selector/selection_screen.h"
#include "selector/selector_config.h"

namespace vornik {

int RunSelector() {
  common::OpenCaptureText();
  SelectorConfig config;
  common::Failure failure;
  GroupTable groups;
  UserName user;
  ListFiles lists;
  // Each step concerns the whole run: its failure ends it.
  if (!config.Load(&failure) || !ScanArticleLists(config, groups, user, &lists, &failure) ||
      !RunSelectionScreen(groups, &failure) ||
      !WriteRequest(config, groups, user, RunningTotals(), lists, &failure))
    common::FatalError(failure.Message);
  return 0;
}

}  // namespace vornik
