#include "gateway/setup/check_setup.h"

#include <string_view>
#include <utility>

#include "common/cp866.h"
#include "common/files.h"
#include "common/text.h"
#include "gateway/export/hand_to_smtp.h"
#include "gateway/import/import_user_mailbox.h"
#include "platform/file_access.h"
#include "platform/file_io.h"
#include "platform/host_path.h"

namespace zelta {
namespace {

using common::operator""_cp866;

// clang 14 cannot build a std::string straight from the literal operator.
constexpr std::string_view kInFolder = "папка входящих пакетов "_cp866;
constexpr std::string_view kOutFolder = "папка исходящих пакетов "_cp866;
constexpr std::string_view kMailbox = "почтовый ящик "_cp866;
constexpr std::string_view kMailboxFolder = "папка почтового ящика "_cp866;
constexpr std::string_view kMailProgram = "почтовая программа "_cp866;
constexpr std::string_view kTempFolder = "папка рабочих файлов "_cp866;
constexpr std::string_view kSerialFile = "файл номеров "_cp866;
constexpr std::string_view kSerialFolder = "папка файла номеров "_cp866;
constexpr std::string_view kNotFolder = "не папка"_cp866;
constexpr std::string_view kNotFile = "не обычный файл"_cp866;
constexpr std::string_view kFifo = "канал FIFO"_cp866;
constexpr std::string_view kSymlink = "символическая ссылка"_cp866;
constexpr std::string_view kNotFound = "не найдена в PATH"_cp866;

class Findings {
 public:
  // "what PATH (reason)", after "login: " for a user's part.
  void Add(std::string_view who, std::string_view what, std::string_view name,
           std::string_view reason) {
    std::string line = who.empty() ? std::string() : std::string(who) + ": ";
    line += std::string(what) + platform::ShownPath(name) + " (" + std::string(reason) + ")";
    lines_.push_back(line);
  }
  void AddError(std::string_view who, std::string_view what, std::string_view name, int dos_error) {
    Add(who, what, name, platform::DosErrorReason(dos_error));
  }
  void AddLine(std::string line) { lines_.push_back(std::move(line)); }
  std::vector<std::string> Take() { return std::move(lines_); }

 private:
  std::vector<std::string> lines_;
};

// A folder the run must be able to use as mode says (search is implied).
void CheckFolder(Findings& findings, std::string_view who, std::string_view what,
                 std::string_view folder, int mode) {
  int dos_error = 0;
  platform::EntryKind kind = platform::GetEntryKind(folder, true, &dos_error);
  if (kind == platform::EntryKind::kMissing) return findings.AddError(who, what, folder, dos_error);
  if (kind != platform::EntryKind::kFolder) return findings.Add(who, what, folder, kNotFolder);
  if (!platform::MayAccess(folder, mode | platform::kMayExecute, &dos_error))
    findings.AddError(who, what, folder, dos_error);
}

// The folder part of a name, its separator included; "." for none.
std::string FolderOf(std::string_view name) {
  std::size_t slash = name.find_last_of("\\/");
  return slash == std::string_view::npos ? std::string(".")
                                         : std::string(name.substr(0, slash + 1));
}

void CheckMailbox(Findings& findings, const GatewayConfig& config, const UserEntry& user) {
  const common::ShortString folder =
      config.MailboxesFolder.empty() ? MailboxFolder(config.RmailPath) : config.MailboxesFolder;
  const std::string mailbox = MailboxName(folder, user).str();
  int dos_error = 0;
  switch (platform::GetEntryKind(mailbox, false, &dos_error)) {
    case platform::EntryKind::kMissing:
      // No mail yet: the mail server makes it with the first delivery, in
      // the folder checked below.
      break;
    case platform::EntryKind::kRegular:
      if (!platform::MayAccess(mailbox, platform::kMayRead | platform::kMayWrite, &dos_error))
        findings.AddError(user.Login.view(), kMailbox, mailbox, dos_error);
      break;
    case platform::EntryKind::kFifo:
      return findings.Add(user.Login.view(), kMailbox, mailbox, kFifo);
    case platform::EntryKind::kSymlink:
      return findings.Add(user.Login.view(), kMailbox, mailbox, kSymlink);
    case platform::EntryKind::kFolder:
      return findings.Add(user.Login.view(), kMailbox, mailbox, kNotFile);
    case platform::EntryKind::kOther:
      return findings.Add(user.Login.view(), kMailbox, mailbox, kNotFile);
  }
  CheckFolder(findings, user.Login.view(), kMailboxFolder, FolderOf(mailbox), platform::kMayWrite);
}

void CheckMailProgram(Findings& findings, const common::ShortString& rmail_path) {
  const common::ShortString word = common::NthWord(1, rmail_path, common::DelimSet{' '});
  const std::string program = platform::FindProgram(word.view());
  if (program.empty()) {
    // A word looked up on PATH has no path of its own to show.
    findings.AddLine(std::string(kMailProgram) + word.str() + " (" + std::string(kNotFound) + ")");
    return;
  }
  int dos_error = 0;
  platform::EntryKind kind = platform::GetEntryKind(program, true, &dos_error);
  if (kind == platform::EntryKind::kMissing)
    return findings.AddError("", kMailProgram, program, dos_error);
  if (kind != platform::EntryKind::kRegular)
    return findings.Add("", kMailProgram, program, kNotFile);
  if (!platform::MayAccess(program, platform::kMayExecute, &dos_error))
    findings.AddError("", kMailProgram, program, dos_error);
}

// Writable where it is, or makable in its folder: it is not opened, for a
// running gateway holds its lock.
void CheckSerialFile(Findings& findings, std::string_view serial_file) {
  int dos_error = 0;
  platform::EntryKind kind = platform::GetEntryKind(serial_file, true, &dos_error);
  if (kind == platform::EntryKind::kMissing) {
    if (dos_error != platform::kDosFileNotFound)
      return findings.AddError("", kSerialFile, serial_file, dos_error);
    return CheckFolder(findings, "", kSerialFolder, FolderOf(serial_file), platform::kMayWrite);
  }
  if (kind != platform::EntryKind::kRegular)
    return findings.Add("", kSerialFile, serial_file, kNotFile);
  if (!platform::MayAccess(serial_file, platform::kMayRead | platform::kMayWrite, &dos_error))
    findings.AddError("", kSerialFile, serial_file, dos_error);
}

}  // namespace

std::vector<std::string> CheckSetup(const GatewayConfig& config) {
  Findings findings;
  for (const UserEntry& user : config.Users) {
    CheckFolder(findings, user.Login.view(), kInFolder, user.InFolder.view(), platform::kMayWrite);
    CheckFolder(findings, user.Login.view(), kOutFolder, user.OutFolder.view(),
                platform::kMayRead | platform::kMayWrite);
    CheckMailbox(findings, config, user);
  }
  // With SMTP the mail program is never started: the server stands for it.
  if (config.SmtpHost.empty()) {
    CheckMailProgram(findings, config.RmailPath);
  } else if (std::string smtp = CheckSmtp(config); !smtp.empty()) {
    findings.AddLine(std::move(smtp));
  }
  std::string temp = common::TempDir();
  if (temp.empty()) temp = platform::CurrentFolder();
  CheckFolder(findings, "", kTempFolder, temp, platform::kMayWrite);
  CheckSerialFile(findings, config.SerialFile.view());
  return findings.Take();
}

}  // namespace zelta
