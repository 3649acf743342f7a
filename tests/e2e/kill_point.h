// Killing a program at an exact point of its work. The program runs traced
// and stops before each system call that may change a file (and before its
// exit), where the test's condition is looked at. What a program leaves on
// disk changes only in such a call, so a condition on the disk is seen
// before the program changes anything more, and a run cannot end unseen once
// it has passed its point.
#ifndef TESTS_E2E_KILL_POINT_H_
#define TESTS_E2E_KILL_POINT_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace e2e {

struct KillPointRun {
  int Pid = -1;
  bool Killed = false;  // at_point held and the program was killed there
  RunResult Result;     // its exit code (128 + SIGKILL when killed) and output
};

// Runs argv in folder cwd with env, as Start does, and kills it with SIGKILL
// at the first stop where at_point() is true (the first stop is at its
// start); otherwise it runs to its end. at_point runs on this thread while
// the program stands still. Reaps every child of this process meanwhile, so
// the caller must have no other child running.
KillPointRun RunToKillPoint(const std::vector<std::string>& argv, const std::string& cwd,
                            const std::map<std::string, std::string>& env,
                            const std::function<bool()>& at_point);

}  // namespace e2e

#endif  // TESTS_E2E_KILL_POINT_H_
