#include "gateway/export/file_attach.h"

#include <optional>

#include "common/cp866.h"
#include "common/text.h"
#include "common/text_scan.h"
#include "platform/file_access.h"
#include "platform/file_beneath.h"
#include "platform/file_io.h"
#include "platform/host_path.h"

namespace zelta {
namespace {

using common::operator""_cp866;

// clang 14 cannot build a std::string straight from the literal operator.
constexpr std::string_view kCannotAttach = "Как вложить "_cp866;
constexpr std::string_view kOutside = "файл не в папке пользователя и не в папке FILES"_cp866;
constexpr std::string_view kLink = "символическая ссылка"_cp866;
constexpr std::string_view kNotRegular = "не обычный файл"_cp866;
constexpr std::string_view kLargerThan = "больше "_cp866;
constexpr std::string_view kKbLimit = " КБ (FILESLIMIT)"_cp866;
constexpr std::uint64_t kBytesPerKb = 1024;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAbsolute(std::string_view name) {
  return (!name.empty() && IsSeparator(name[0])) || (name.size() >= 2 && name[1] == ':');
}

bool HasParentStep(std::string_view name) {
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

std::string_view BaseName(std::string_view name) {
  std::size_t cut = name.find_last_of("\\/:");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// An absolute host path: a relative configured folder is taken from the
// working folder, as every other system call takes it.
std::string AbsoluteHostPath(std::string_view name) {
  std::string path = platform::HostPath(name);
  if (!path.empty() && path.front() == '/') return path;
  return platform::CurrentFolder() + "/" + path;
}

// The path of host below folder, or nothing when it is not below it.
std::optional<std::string> Below(const std::string& folder, const std::string& host) {
  std::string prefix = folder;
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  if (!host.starts_with(prefix) || host.size() == prefix.size()) return std::nullopt;
  return host.substr(prefix.size());
}

// The subject is read as a short string: what lies past its 255 bytes is cut.
std::vector<std::string> Words(std::string_view subject) {
  return common::SplitWordCopies(common::ShortString(subject).view(), " \t");
}

struct Lookup {
  platform::BeneathOutcome Outcome = platform::BeneathOutcome::kOutside;
  std::string Shown;  // the host path when the name is in a folder
  int DosError = 0;
};

// Reads the file of name from the first folder that holds it: a bare
// name is looked for in the out folder, then in FILES.
Lookup Find(const std::vector<std::string>& folders, const std::string& name,
            std::uint64_t max_bytes, std::string* bytes) {
  Lookup first;  // a name missing everywhere is shown where it was looked for first
  if (HasParentStep(name)) return first;
  for (const std::string& folder : folders) {
    const std::string host = AbsoluteHostPath(IsAbsolute(name) ? name : folder + "/" + name);
    std::optional<std::string> relative = Below(folder, host);
    if (!relative) continue;
    Lookup lookup;
    lookup.Shown = host;
    lookup.Outcome =
        platform::ReadFileBeneath(folder, *relative, max_bytes, bytes, &lookup.DosError);
    if (lookup.Outcome != platform::BeneathOutcome::kMissing || IsAbsolute(name)) return lookup;
    if (first.Shown.empty()) first = lookup;
  }
  return first;
}

std::string WhyNot(const Lookup& lookup, int limit_kb) {
  switch (lookup.Outcome) {
    case platform::BeneathOutcome::kLink:
      return std::string(kLink);
    case platform::BeneathOutcome::kNotRegular:
      return std::string(kNotRegular);
    case platform::BeneathOutcome::kTooLarge:
      return std::string(kLargerThan) + common::LongToText(limit_kb).str() + std::string(kKbLimit);
    case platform::BeneathOutcome::kMissing:
    case platform::BeneathOutcome::kFailed:
      return platform::DosErrorReason(lookup.DosError);
    case platform::BeneathOutcome::kOutside:
    case platform::BeneathOutcome::kRead:
      break;
  }
  return std::string(kOutside);
}

}  // namespace

bool SendsFiles(const GatewayConfig& config, std::uint16_t attribute) {
  return (attribute & kFileAttach) != 0 && !config.Charset.empty() && !config.FilesFolder.empty();
}

bool TakeAttachedFiles(const GatewayConfig& config, const UserEntry& user, std::string_view subject,
                       std::vector<mime::OutgoingFile>* files, AttachRefusal* refusal) {
  const std::vector<std::string> folders = {AbsoluteHostPath(user.OutFolder.view()),
                                            AbsoluteHostPath(config.FilesFolder.view())};
  const int limit_kb = config.FilesLimitKb > 0 ? config.FilesLimitKb : 0;
  const std::uint64_t max_bytes = static_cast<std::uint64_t>(limit_kb) * kBytesPerKb;
  files->clear();
  for (const std::string& name : Words(subject)) {
    mime::OutgoingFile file;
    const Lookup lookup = Find(folders, name, max_bytes, &file.Bytes);
    if (lookup.Outcome != platform::BeneathOutcome::kRead) {
      const std::string shown = lookup.Shown.empty() ? name : lookup.Shown;
      const std::string why = WhyNot(lookup, limit_kb);
      refusal->Failure = std::string(kCannotAttach) + shown + "? (" + why + ")";
      refusal->Reason = shown + ": " + why;
      files->clear();
      return false;
    }
    file.Name = BaseName(name);
    files->push_back(std::move(file));
  }
  return true;
}

std::string AttachedFilesSubject(const std::vector<mime::OutgoingFile>& files) {
  std::string subject;
  for (const mime::OutgoingFile& file : files) {
    if (!subject.empty()) subject += ' ';
    subject += file.Name;
  }
  return subject;
}

}  // namespace zelta
