#include "selector/run_selector.h"

#include "common/fatal_error.h"
#include "common/text.h"
#include "selector/article_scanner.h"
#include "selector/group_table.h"
#include "selector/marked_totals.h"
#include "selector/request_writer.h"
#include "selector/selection_screen.h"
#include "selector/selector_config.h"
#include "selector/user_name.h"

namespace vornik {

int RunSelector() {
  common::OpenCaptureText();
  SelectorConfig config;
  common::Failure failure;
  if (!config.Load(&failure)) common::FatalError(failure.Message);
  GroupTable groups;
  UserName user;
  ListFiles lists;
  ScanArticleLists(config, groups, user, &lists);
  RunSelectionScreen(groups);
  WriteRequest(config, groups, user, RunningTotals(), lists);
  return 0;
}

}  // namespace vornik
