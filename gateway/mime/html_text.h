// HTML mail as plain text, for a reader that shows text only.
#ifndef GATEWAY_MIME_HTML_TEXT_H_
#define GATEWAY_MIME_HTML_TEXT_H_

#include <string>
#include <string_view>

namespace zelta::mime {

// The text of an HTML document (UTF-8 in, UTF-8 out, lines ending in LF):
// tags dropped, the content of head, script and style dropped, entities
// decoded, blanks run together as a browser shows them; paragraphs and
// headings become lines with an empty line between, br, div, tr and li
// line breaks (li with "* "); pre keeps its lines. Any bytes give a result.
std::string HtmlToText(std::string_view html);

}  // namespace zelta::mime

#endif  // GATEWAY_MIME_HTML_TEXT_H_
