// The files a file-attach netmail sends: named in its subject, taken only
// from the user's out folder or the FILES folder.
#ifndef GATEWAY_EXPORT_FILE_ATTACH_H_
#define GATEWAY_EXPORT_FILE_ATTACH_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/gateway_config.h"
#include "gateway/mime/outgoing_mail.h"

namespace zelta {

// The file-attach bit of a packed message's attribute word.
inline constexpr std::uint16_t kFileAttach = 0x0010;

// True when the message's files go with it: the bit is set, and both
// CHARSET (the mail is MIME) and FILES are configured. Otherwise the
// message goes as text, its subject as it stands.
bool SendsFiles(const GatewayConfig& config, std::uint16_t attribute);

// Why a file could not be taken.
struct AttachRefusal {
  std::string Failure;  // the console line: "Как вложить NAME? (why)"
  std::string Reason;   // for the returned message: NAME and why
};

// Takes every file the subject names (blank-separated, each a bare name,
// a name below the out folder, or a full path in DOS or host form): a
// regular file below the user's out folder or FILES, no ".." and no link
// on the way, at most FILESLIMIT KB. The first other name stops it with
// *refusal set; no file is taken then.
bool TakeAttachedFiles(const GatewayConfig& config, const UserEntry& user, std::string_view subject,
                       std::vector<mime::OutgoingFile>* files, AttachRefusal* refusal);

// The mail's subject for the files: their base names, blank-separated (the
// sender's folders are nobody else's business).
std::string AttachedFilesSubject(const std::vector<mime::OutgoingFile>& files);

}  // namespace zelta

#endif  // GATEWAY_EXPORT_FILE_ATTACH_H_
