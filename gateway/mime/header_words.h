// Header values between the mail's character sets and CP866: RFC 2047
// encoded words read on import and written on export.
#ifndef GATEWAY_MIME_HEADER_WORDS_H_
#define GATEWAY_MIME_HEADER_WORDS_H_

#include <string>
#include <string_view>

namespace zelta::mime {

// A header value (Subject, From, To, Organization) as CP866: encoded words
// decoded from their own sets, other 8-bit bytes read in the set that
// ToUtf8 picks with the configured one. Control bytes (a CR or LF
// that an encoded word carried, tabs) become blanks, so a value stays one
// line wherever it goes.
std::string DecodeHeaderText(std::string_view raw, std::string_view configured);

// UTF-8 header text for the mail: unchanged when it is ASCII, else with its
// non-ASCII words written as encoded words of charset.
std::string EncodeHeaderText(std::string_view utf8, std::string_view charset);
// The same for a display name before an address: quoted where its ASCII
// form needs quotes.
std::string EncodeDisplayName(std::string_view utf8, std::string_view charset);

}  // namespace zelta::mime

#endif  // GATEWAY_MIME_HEADER_WORDS_H_
