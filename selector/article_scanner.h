// The scanner of the news robot's article lists: every stored message of
// the news folder, its GROUP blocks and their article lines.
#ifndef SELECTOR_ARTICLE_SCANNER_H_
#define SELECTOR_ARTICLE_SCANNER_H_

#include "common/failure.h"
#include "common/short_string.h"
#include "selector/article_table.h"
#include "selector/group_table.h"
#include "selector/list_files.h"
#include "selector/message_stream.h"
#include "selector/selector_config.h"
#include "selector/user_name.h"

namespace vornik {

// Prints the folder pattern, reads every NewsFolder *.msg with a to-name
// into groups (groups without articles removed) and sets user to the
// to-name of the last of them; the names of the messages with a GROUP line
// go into lists (when given). False with the failure "Нет списков статей"
// when no article was found.
bool ScanArticleLists(const SelectorConfig& config, GroupTable& groups, UserName& user,
                      ListFiles* lists, common::Failure* failure);

// The next text line: CR ends it, LF bytes are dropped, the first 255
// bytes are kept. Empty once the stream has failed.
common::ShortString ReadMessageLine(MessageStream& stream);

// The article of a pending text (a dash line from its sixth byte, with the
// continuation lines appended).
ArticleEntry ParseArticle(const SelectorConfig& config, const common::ShortString& pending);

// Stores the article of a non-empty pending text in the group (dropped
// when its subject is there already).
void CompletePendingArticle(const SelectorConfig& config, NewsGroup& group,
                            const common::ShortString& pending);

}  // namespace vornik

#endif  // SELECTOR_ARTICLE_SCANNER_H_
