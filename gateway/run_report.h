// What one run of the gateway leaves for its exit status. Each piece of work
// that fails alone (a message, a packet, a user) prints its line and says
// here what it left; the run goes on, and main maps the worst to the status.
#ifndef GATEWAY_RUN_REPORT_H_
#define GATEWAY_RUN_REPORT_H_

namespace zelta {

// The exit statuses of a run (sysexits for the one that asks for a retry).
inline constexpr int kExitDone = 0;
inline constexpr int kExitOperator = 1;
inline constexpr int kExitTempFail = 75;

// Not safe for concurrent use: the run loops fill it on the main thread.
class RunReport {
 public:
  // Work was left for a later run that needs nobody's help: a busy mailbox,
  // a temporary refusal, a time-out, a stop by a signal.
  void Later() { later_ = true; }
  // Something needs the operator: a file that cannot be read or written, a
  // mail program that cannot be started, a user skipped for good reason.
  void NeedsOperator() { operator_ = true; }
  bool AnyLater() const { return later_; }
  bool AnyNeedsOperator() const { return operator_; }

  // 1 wins over 75: a retry alone would not mend what the operator must.
  int ExitCode() const {
    if (operator_) return kExitOperator;
    return later_ ? kExitTempFail : kExitDone;
  }

 private:
  bool later_ = false;
  bool operator_ = false;
};

}  // namespace zelta

#endif  // GATEWAY_RUN_REPORT_H_
