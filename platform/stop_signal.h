// SIGTERM and SIGINT asking a batch run to stop: the handler only notes the
// signal, and the run looks at StopRequested between pieces of work (and
// the child wait and the mailbox reader while they wait or read), so that
// the piece in hand is finished or abandoned within a second and nothing of
// it is left behind.
#ifndef PLATFORM_STOP_SIGNAL_H_
#define PLATFORM_STOP_SIGNAL_H_

namespace platform {

// Installs the noting handler for SIGTERM and SIGINT (without SA_RESTART,
// so that a blocking call returns EINTR at once). Call once, before any
// thread is started; every thread may then call StopRequested.
void WatchStopSignals();
// True once a watched signal came; safe on any thread.
bool StopRequested();
// For tests: forget a noted signal.
void ClearStopRequest();

}  // namespace platform

#endif  // PLATFORM_STOP_SIGNAL_H_
