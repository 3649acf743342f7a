#include "gateway/export/leftovers.h"

#include <string>

#include "common/files.h"
#include "platform/dir_search.h"
#include "platform/file_io.h"

namespace zelta {
namespace {

void RemoveUnheld(std::string_view folder, std::string_view suffix) {
  const std::string pattern = std::string(folder) + "*" + std::string(suffix);
  for (const platform::DirEntry& entry :
       platform::SearchDirectory(pattern, platform::SearchKind::kOrdinaryFiles)) {
    if (!common::IsUniqueFileName(entry.Name, suffix)) continue;
    const std::string path = std::string(folder) + entry.Name;
    int dos_error = 0;  // held or still there: the next run tries again
    int lock = platform::TryLockFile(path, &dos_error);
    if (lock < 0) continue;
    platform::DeleteFile(path, &dos_error);
    platform::UnlockFile(lock);
  }
}

}  // namespace

void RemoveLeftovers(const GatewayConfig& config) {
  // Without TEMP the work files go to the working folder, which is the
  // user's own: nothing there is taken for ours.
  const std::string temp = common::TempDir();
  if (!temp.empty()) RemoveUnheld(temp, ".uu");
  for (const UserEntry& user : config.Users)
    if (!user.InFolder.empty()) RemoveUnheld(user.InFolder, ".ppp");
}

}  // namespace zelta
