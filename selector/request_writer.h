// The request to the news robot: one stored message naming the marked
// articles, numbered after the processed messages of the folder are gone.
#ifndef SELECTOR_REQUEST_WRITER_H_
#define SELECTOR_REQUEST_WRITER_H_

#include "common/failure.h"
#include "selector/article_scanner.h"
#include "selector/group_table.h"
#include "selector/marked_totals.h"
#include "selector/selector_config.h"

namespace vornik {

// The summary printed before the deletions: "2 статьи (12.8K)... ".
common::ShortString RequestSummary(const MarkedTotals& totals);

// Writes NewsFolder REQUEST (REQUEST1, 2... while the name is held by
// anything but a regular file) from the marks, releases the groups, deletes the
// messages already sent and the received ones among lists (files shorter
// than a message header are left alone), renames the request to the lowest free
// number from 2 on and prints the summary; then releases the
// configuration. False with the failure ("ничего не выбрал" when no article
// is marked, else the file that could not be written, deleted or renamed).
bool WriteRequest(SelectorConfig& config, GroupTable& groups, const UserName& user,
                  const MarkedTotals& totals, const ListFiles& lists, common::Failure* failure);

}  // namespace vornik

#endif  // SELECTOR_REQUEST_WRITER_H_
