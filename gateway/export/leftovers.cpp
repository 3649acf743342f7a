#include "gateway/export/leftovers.h"

#include "common/files.h"
#include "common/short_string.h"
#include "platform/dir_search.h"
#include "platform/file_io.h"

namespace zelta {
namespace {

void RemoveUnheld(const common::ShortString& folder, std::string_view suffix) {
  const common::ShortString pattern = folder + "*" + suffix;
  for (const platform::DirEntry& entry :
       platform::SearchDirectory(pattern.view(), platform::SearchKind::kOrdinaryFiles)) {
    if (!common::IsUniqueFileName(entry.Name, suffix)) continue;
    const common::ShortString path = folder + entry.Name;
    int dos_error = 0;  // held or still there: the next run tries again
    int lock = platform::TryLockFile(path.view(), &dos_error);
    if (lock < 0) continue;
    platform::DeleteFile(path.view(), &dos_error);
    platform::UnlockFile(lock);
  }
}

}  // namespace

void RemoveLeftovers(const GatewayConfig& config) {
  // Without TEMP the work files go to the working folder, which is the
  // user's own: nothing there is taken for ours.
  if (!common::TempDir().empty()) RemoveUnheld(common::TempDir(), ".uu");
  for (const UserEntry& user : config.Users)
    if (!user.InFolder.empty()) RemoveUnheld(user.InFolder, ".ppp");
}

}  // namespace zelta
