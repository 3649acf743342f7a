// vornik --check: whether the selector could read its lists and write its
// request, found without changing anything.
#ifndef SELECTOR_CHECK_NEWS_H_
#define SELECTOR_CHECK_NEWS_H_

#include <string>
#include <vector>

#include "selector/selector_config.h"

namespace vornik {

// One line per problem of the NEWS folder (missing, not a folder, not
// readable or not writable), naming its host path and the reason; empty
// when it is fine.
std::vector<std::string> CheckNewsFolder(const SelectorConfig& config);

// Loads the configuration (fatal on an error), prints the problems or the
// line that all is well, and returns the exit status: 0, or 1 for a problem.
int RunCheck();

}  // namespace vornik

#endif  // SELECTOR_CHECK_NEWS_H_
