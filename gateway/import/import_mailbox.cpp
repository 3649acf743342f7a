#include "gateway/import/import_mailbox.h"

#include <algorithm>

#include "platform/cpu_count.h"

namespace zelta {
namespace {

constexpr int kMaxWorkers = 6;

}  // namespace

std::size_t ImportMailbox(Mailbox& mailbox, Packet& packet, const UserEntry& user,
                          const ImportRun& run) {
  if (!run.Config.Charset.empty()) return ImportWithCharset(mailbox, packet, user, run);
  if (run.Workers > 0) return ImportPlain(mailbox, packet, user, run);
  PackedHead start;
  std::size_t count = 0;
  for (; !mailbox.AtEnd(); ++count) ImportMessage(mailbox, packet, user, run, &start);
  return count;
}

int DefaultImportWorkers() {
  // Cutting and writing are about a fifth of the work of converting mail,
  // so each core gets a worker. One core gets none: plain mail is then
  // imported by one thread, and with a CHARSET the cutting thread converts.
  // The cores are the ones this process may use (affinity, cgroup limit).
  const int cores = platform::UsableProcessors();
  return cores <= 1 ? 0 : std::min(cores, kMaxWorkers);
}

}  // namespace zelta
