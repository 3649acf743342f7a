// The CHRS kludge: which character set a Fido message's text is in.
#ifndef GATEWAY_MIME_CHRS_KLUDGE_H_
#define GATEWAY_MIME_CHRS_KLUDGE_H_

#include <string>
#include <string_view>

namespace zelta::mime {

// Every message the import writes with a CHARSET: its text is CP866.
inline constexpr std::string_view kChrsKludgeName = "CHRS:";
inline constexpr std::string_view kChrsCp866 = "CP866 2";

// The value of a kludge line (after the 0x01 byte) when it is a CHRS kludge
// ("CHRS: KOI8-R 2" gives "KOI8-R 2"); false for any other line.
bool ChrsValue(std::string_view kludge, std::string_view* value);

// The iconv name of the set a CHRS value names: its first word, with the
// FidoNet identifiers mapped (IBMPC and +7_FIDO are CP866 here, LATIN-1 is
// ISO-8859-1 ...). CP866 when the value is empty or names no set iconv knows.
std::string CharsetOfChrs(std::string_view value);

}  // namespace zelta::mime

#endif  // GATEWAY_MIME_CHRS_KLUDGE_H_
