// Code run in a child process, for what only a process of its own can show:
// process-wide state, how the process ends, what a program prints. The
// child only reports, through its output and exit code; the parent asserts.
#ifndef TESTS_SUPPORT_RUN_IN_CHILD_H_
#define TESTS_SUPPORT_RUN_IN_CHILD_H_

#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct ChildResult {
  int ExitCode = -1;   // -1 when a signal ended the child
  std::string Output;  // what it wrote to standard output
};

// Runs body in a forked child with standard output on a pipe; env entries
// "NAME=VALUE" are set there. A body that returns has its console output
// flushed and exits with code 0.
ChildResult RunInChild(const std::function<void()>& body, const std::vector<std::string>& env = {});

// A program of the test binary that runs only as a child started by
// RunChildProgram (under faketime, say), never as a test of its own; its
// return value is the child's exit code.
using ChildProgram = int (*)();
// For a namespace-scope constant: registers program under name.
bool RegisterChildProgram(const char* name, ChildProgram program);

// Starts this test binary again as the child program name, through the
// wrapper command words in front of it (none: the binary itself).
ChildResult RunChildProgram(const std::vector<std::string>& wrapper, const std::string& name,
                            std::vector<std::string> env = {});

// Called by the tests' main: runs the child program this process was
// started as and gives its exit code, or -1 when it is no such child.
int RunChildProgramIfAsked();

}  // namespace test_support

#endif  // TESTS_SUPPORT_RUN_IN_CHILD_H_
