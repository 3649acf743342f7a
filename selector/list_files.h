// The stored messages that the scan read article lists from, by the full
// names it opened them by. The deletion after the request removes these
// (and the messages already sent), nothing else that was received.
#ifndef SELECTOR_LIST_FILES_H_
#define SELECTOR_LIST_FILES_H_

#include <set>
#include <string>

namespace vornik {

using ListFiles = std::set<std::string>;

}  // namespace vornik

#endif  // SELECTOR_LIST_FILES_H_
