// The scanner of the news robot's article lists: every stored message of
// the news folder, its GROUP blocks and their article lines; what the scan
// gives back besides the groups: the user's name and the list messages.
#ifndef SELECTOR_ARTICLE_SCANNER_H_
#define SELECTOR_ARTICLE_SCANNER_H_

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/short_string.h"
#include "selector/article_table.h"
#include "selector/group_table.h"
#include "selector/message_stream.h"
#include "selector/selector_config.h"
#include "selector/stored_message_format.h"

namespace vornik {

// The user's name as the lists address it: the whole 36-byte to-name field
// of the last list message scanned, bytes after its NUL included.
struct UserName {
  std::array<std::uint8_t, stored_message::kNameSize> Bytes{};

  // The text before the first NUL byte.
  std::string_view Text() const;
  bool IsEmpty() const { return Bytes[0] == 0; }
};

// The stored messages that the scan read article lists from, by the full
// names it opened them by. The deletion after the request removes these
// (and the messages already sent), nothing else that was received.
using ListFiles = std::set<std::string>;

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
