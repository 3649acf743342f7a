// ZELTA.CFG: who the gateway is, whom it serves, which areas are newsgroups.
#ifndef GATEWAY_GATEWAY_CONFIG_H_
#define GATEWAY_GATEWAY_CONFIG_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/fido_address.h"
#include "common/short_string.h"

namespace zelta {

struct UserEntry {
  common::ShortString Login;
  common::FidoAddress Address;
  common::ShortString RealName;
  common::ShortString InFolder;   // upper case, ends in a backslash
  common::ShortString OutFolder;  // upper case, ends in a backslash
};

struct AreaEntry {
  common::ShortString Name;  // newsgroup or FROMSERVER, NEWSSERVER, BADMAIL
  common::ShortString Tag;   // upper case
};

inline constexpr std::string_view kSerialFileName = "zelta.seq";

// SMTPTLS: none, STARTTLS on the plain port, or TLS from the first byte.
enum class SmtpTls { kNone, kStartTls, kTls };

struct GatewayConfig {
  common::ShortString Domain;
  common::FidoAddress GateAddress;
  common::ShortString GateName;
  common::ShortString Organization;
  common::ShortString TimeZone;
  common::ShortString Server;
  common::ShortString NewsSubject;
  common::ShortString RmailPath;
  // MAILBOXES, ends in a backslash; empty: the mail program's MAIL\BOXES\.
  common::ShortString MailboxesFolder;
  // The character set of the Internet side (an iconv name); empty: mail
  // passes without any conversion or MIME handling.
  common::ShortString Charset;
  std::vector<UserEntry> Users;
  std::vector<AreaEntry> Areas;
  common::ShortString FromServerTag;
  common::ShortString NewsServerTag;
  common::ShortString BadMailTag;
  // The serial store (SERIALFILE, or kSerialFileName beside the file). It
  // is also the run lock; the run's other state files are named after it.
  common::ShortString SerialFile;
  // RMAILTIMEOUT: seconds a mail program may run before it and its children
  // are killed and its message waits for a later run.
  int RmailTimeout = 300;
  // RETRYHOURS: how long a message may wait before it goes back to its
  // sender, as mail servers keep a queue for five days.
  int RetryHours = 120;
  // LOG: "syslog", a file appended to, or empty for no log.
  common::ShortString Log;
  // FILES: where imported attachments are saved and whence file-attach
  // netmail may take files besides the user's out folder; ends in a
  // backslash. Empty: attachments stay one line and file attaches go as text.
  common::ShortString FilesFolder;
  // FILESLIMIT: the largest attachment saved or sent, in KB.
  int FilesLimitKb = 10240;
  // SMTP host[:port]: the export hands its messages to this mail server in
  // one session instead of running RMAIL; empty: RMAIL. An IPv6 address is
  // kept without its brackets.
  std::string SmtpHost;
  int SmtpPort = 25;
  SmtpTls SmtpSecurity = SmtpTls::kNone;
  // SMTPUSER and SMTPPASSFILE: AUTH, only over TLS; the password is read
  // from the file at the run's start, never from the configuration.
  common::ShortString SmtpUser;
  common::ShortString SmtpPassFile;
  // SMTPCAFILE: the CA certificates the server's is checked against
  // instead of the system's store.
  common::ShortString SmtpCaFile;

  // The export's progress (ExportProgress), the import's journal and the
  // folder of returned messages waiting for the users' next import packets.
  std::string ExportProgressFile() const { return SerialFile.str() + ".out"; }
  std::string ImportJournalFile() const { return SerialFile.str() + ".in"; }
  std::string ReturnsFolder() const { return SerialFile.str() + ".ret\\"; }

  // The offset in minutes of a TIMEZONE name (MSK), nothing for an unknown
  // one; without a reader only "+hhmm" and "-hhmm" are taken.
  using ZoneReader = std::optional<int> (*)(std::string_view name);

  // Reads ZELTA.CFG as found by FindExistingConfigFile; false with the
  // first error (its line) in *failure. An unknown keyword is a console line,
  // and its line is skipped. TimeZone is then the offset ("+0300") whatever
  // form the file gave.
  bool Load(common::Failure* failure, ZoneReader zone_minutes = nullptr);
  bool LoadFrom(const common::ShortString& path, common::Failure* failure,
                ZoneReader zone_minutes = nullptr);
  void Release();

  // Tag of the first area whose name equals name without regard to case.
  common::ShortString FindTagByName(const common::ShortString& name) const;
  // Name of the first area whose tag equals tag byte for byte.
  common::ShortString FindNameByTag(const common::ShortString& tag) const;
};

// "+0300" of 180, "-0130" of -90.
common::ShortString ZoneOffsetText(int minutes);

}  // namespace zelta

#endif  // GATEWAY_GATEWAY_CONFIG_H_
