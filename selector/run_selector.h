// One run of the selector: configuration, scan, screen, request.
#ifndef SELECTOR_RUN_SELECTOR_H_
#define SELECTOR_RUN_SELECTOR_H_

namespace vornik {

// Returns the exit code of a finished run; fatal errors end the process
// before that.
int RunSelector();

}  // namespace vornik

#endif  // SELECTOR_RUN_SELECTOR_H_
