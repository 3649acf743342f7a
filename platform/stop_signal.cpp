#include "platform/stop_signal.h"

#include <signal.h>

#include <atomic>

namespace platform {
namespace {

// Lock-free, so that the handler may set it and any thread read it.
std::atomic<int> g_stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void NoteStop(int signal_number) { g_stop_signal.store(signal_number, std::memory_order_relaxed); }

}  // namespace

void WatchStopSignals() {
  struct sigaction action = {};
  action.sa_handler = NoteStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool StopRequested() { return g_stop_signal.load(std::memory_order_relaxed) != 0; }

void ClearStopRequest() { g_stop_signal.store(0, std::memory_order_relaxed); }

}  // namespace platform
