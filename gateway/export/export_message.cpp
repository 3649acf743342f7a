#include "gateway/export/export_message.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/calendar.h"
#include "common/cp866.h"
#include "common/files.h"
#include "common/text.h"
#include "common/text_scan.h"
#include "gateway/export/export_identity.h"
#include "gateway/export/file_attach.h"
#include "gateway/export/hand_to_rmail.h"
#include "gateway/export/mail_address.h"
#include "gateway/export/mail_date.h"
#include "gateway/mime/chrs_kludge.h"
#include "gateway/mime/outgoing_mail.h"
#include "platform/ascii_case.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/host_path.h"
#include "platform/own_file.h"

namespace zelta {
namespace {

using common::operator""_cp866;

// clang 14 cannot build a std::string straight from the literal operator.
constexpr std::string_view kCannotCreate = "Как создать "_cp866;
using common::ShortString;

constexpr unsigned char kKludgeMark = 0x01;
constexpr std::uint16_t kReturnReceipt = 0x1000;
constexpr std::string_view kAreaPrefix = "AREA:";
constexpr std::string_view kSeenByPrefix = "SEEN-BY:";
constexpr unsigned char kLatinH = 0x48;
constexpr unsigned char kCyrillicEn = 0x8D;
constexpr unsigned char kFirstHighByte = 0x80;
constexpr unsigned char kBlank = 0x20;
// The work file is cut back to nothing once its messages fill this much.
constexpr std::uint64_t kWorkFileCut = 1 << 20;

// Where a message goes, learnt from the lines that open its text.
struct Route {
  ShortString EchoTag;
  bool Echomail = false;
  Recipients To;
  std::string Line;      // the first line not yet dealt with
  bool HaveLine = true;  // false when the text ended with the TO: line
  FidoIdentity Identity;
  std::string TextCharset = "CP866";  // of the text: its CHRS kludge
  ShortString Tzutc;                  // the writer's zone: its TZUTC kludge
};

bool IsKludge(std::string_view line) {
  return !line.empty() && static_cast<unsigned char>(line[0]) == kKludgeMark;
}
bool TextEnded(const PacketMessage& message) { return message.LastChar() == 0; }

void NoteCharsetKludge(std::string_view line, std::string* charset) {
  std::string_view value;
  if (IsKludge(line) && mime::ChrsValue(line.substr(1), &value))
    *charset = mime::CharsetOfChrs(value);
}

Route ReadOpening(const GatewayConfig& config, PacketMessage& message) {
  Route route;
  message.ReadWholeLine(&route.Line);
  std::string recipient;
  if (route.Line.starts_with(kAreaPrefix)) {
    route.Echomail = true;
    route.EchoTag = ShortString(std::string_view(route.Line).substr(kAreaPrefix.size()));
    if (route.EchoTag == config.FromServerTag || route.EchoTag == config.NewsServerTag)
      route.EchoTag.Clear();
    recipient = config.Server.str();
  }
  while (!route.Line.empty() && (IsKludge(route.Line) || route.Line.starts_with(kAreaPrefix)) &&
         !TextEnded(message)) {
    NoteIdentityKludge(ShortString(route.Line), &route.Identity);
    NoteCharsetKludge(route.Line, &route.TextCharset);
    if (route.Tzutc.empty()) KludgeValue(ShortString(route.Line), "TZUTC", &route.Tzutc);
    message.ReadWholeLine(&route.Line);
  }
  NoteIdentityKludge(ShortString(route.Line), &route.Identity);
  if (!route.Echomail) {
    if (platform::StartsWithIgnoringAsciiCase(route.Line, "TO:")) {
      recipient = common::TrimmedOf(std::string_view(route.Line).substr(3));
      if (TextEnded(message)) {
        route.HaveLine = false;
      } else {
        message.ReadWholeLine(&route.Line);
        if (route.Line.empty() && !TextEnded(message)) message.ReadWholeLine(&route.Line);
      }
    } else {
      recipient = message.ToName().str();
    }
  }
  route.To = ParseRecipients(recipient);
  return route;
}

// With a CHARSET (charsets given) the name goes as encoded words.
std::string FromValue(const PacketMessage& message, const std::string& address,
                      const mime::OutgoingCharsets* charsets) {
  std::string name = message.FromName().str();
  if (name.empty()) return "<" + address + ">";
  if (charsets != nullptr) return mime::MailDisplayName(name, *charsets) + " <" + address + ">";
  return DisplayPhrase(name) + " <" + address + ">";
}

// The mail's character sets when the configuration names one, else none:
// then nothing is converted and no MIME header is written.
std::optional<mime::OutgoingCharsets> MailCharsets(const GatewayConfig& config,
                                                   const Route& route) {
  if (config.Charset.empty()) return std::nullopt;
  return mime::OutgoingCharsets{route.TextCharset, config.Charset.str()};
}

// The log's names of the message; message_id is the value of its
// Message-Id line (empty for one that never gets one).
void NoteRecord(const GatewayConfig& config, const PacketMessage& message, const Route& route,
                const std::string& address, std::string_view message_id, MessageRecord* record) {
  if (record == nullptr) return;
  record->Msgid = route.Identity.Msgid.str();
  record->MessageId = message_id;
  record->From = message.FromName().str() + " <" + address + ">";
  record->News = !route.EchoTag.empty();
  record->To = record->News ? config.FindNameByTag(route.EchoTag).str() : route.To.ToValue;
}

std::string SenderAddress(const GatewayConfig& config, const UserEntry& user) {
  return user.Login.str() + "@" + config.Domain.str();
}

// Every header line of the message but the MIME ones, in order, in this one
// place; subject is the message's, or the names of the files it sends.
void WriteHeader(const GatewayConfig& config, const UserEntry& user, const PacketMessage& message,
                 const Route& route, std::string_view subject, common::TextWriter& out,
                 MessageRecord* record) {
  const std::string address = SenderAddress(config, user);
  const std::optional<mime::OutgoingCharsets> mail = MailCharsets(config, route);
  // The organization is the configuration's text: CP866 whatever the message.
  const mime::OutgoingCharsets own_text{"CP866", config.Charset.str()};
  std::vector<std::string> lines = {
      "To: " + (mail ? mime::MailRecipient(route.To.ToValue, *mail) : route.To.ToValue),
      MessageIdLine(route.Identity, config.Domain).str(),
      "Organization: " + (mail ? mime::MailHeaderText(config.Organization.view(), own_text)
                               : config.Organization.str()),
      "From: " + FromValue(message, address, mail ? &*mail : nullptr),
      "Date: " + DateHeaderText(message.DateTime().view(), message.OwningPacket().Header(),
                                platform::ReadClock(),
                                MailZone(route.Tzutc.view(), config.TimeZone.view())),
      "Subject: " + (mail ? mime::MailHeaderText(subject, *mail) : std::string(subject)),
  };
  // The id is made once: one made from the clock takes a serial.
  constexpr std::string_view kIdPrefix = "Message-Id: ";
  NoteRecord(config, message, route, address, std::string_view(lines[1]).substr(kIdPrefix.size()),
             record);
  for (const ShortString& parent : ParentLines(route.Identity, config.Domain))
    lines.push_back(parent.str());
  if (!route.EchoTag.empty())
    lines.push_back("Newsgroups: " + config.FindNameByTag(route.EchoTag).str());
  if ((message.Header().Attribute & kReturnReceipt) != 0)
    lines.push_back("Return-Receipt-To: " + address);
  for (const std::string& line : lines) out.WriteLine(OneLine(line));
}

// Gives put every body line, from the current one to the end of the text.
// SEEN-BY lines of echomail are the tossers' transport lines: held back
// until a body line follows them, and dropped at the end of the text.
// The H repair is for CP866 text only (in another set those bytes are no
// Cyrillic letters).
template <typename Put>
void ReadBody(PacketMessage& message, Route& route, bool repair_h, Put put) {
  if (!route.HaveLine) return;
  std::vector<std::string> seen_by;
  for (;;) {
    bool last = TextEnded(message);
    if (route.Echomail && route.Line.starts_with(kSeenByPrefix)) {
      seen_by.push_back(route.Line);
    } else if (!IsKludge(route.Line) && !(last && route.Line.empty())) {
      for (const std::string& held : seen_by) put(held);
      seen_by.clear();
      if (repair_h) RestoreCyrillicEn(route.Line);
      put(route.Line);
    }
    if (last) return;
    message.ReadWholeLine(&route.Line);
  }
}

void SkipRest(PacketMessage& message) {
  std::string line;
  while (!TextEnded(message)) message.ReadWholeLine(&line);
}

// With a CHARSET the body is held until its end, for a line longer than
// mail allows makes the whole text quoted-printable; the lines go out in the
// mail's set.
void WriteMimeBody(const mime::OutgoingCharsets& mail, PacketMessage& message, Route& route,
                   const std::vector<mime::OutgoingFile>& files, common::TextWriter& out) {
  std::string text;
  ReadBody(message, route, platform::EqualIgnoringAsciiCase(route.TextCharset, "CP866"),
           [&](const std::string& line) { text += mime::MailBodyLine(line, mail) + "\n"; });
  out.Write(mime::MailEntity(text, mail, files));
}

// "Как создать NAME? (reason)" for a work file that could not be made.
std::string CannotCreate(const std::string& name, int dos_error) {
  return common::FailureText(kCannotCreate, name, dos_error);
}

// The message waits: its work file could not be made, which is not its
// fault.
MessageHandOver WorkFileFailed(MessageHandOver result, const std::string& name, int dos_error) {
  result.WorkFileFailed = true;
  result.Answer.Verdict = RmailVerdict::kNotNow;
  result.Answer.Failure = CannotCreate(name, dos_error);
  return result;
}

}  // namespace

void RestoreCyrillicEn(std::string& line) {
  auto at = [&line](std::size_t i) { return static_cast<unsigned char>(line[i]); };
  const std::size_t length = line.size();
  for (std::size_t i = 0; i < length; ++i) {
    if (at(i) != kLatinH) continue;
    unsigned char before = i == 0 ? kBlank : at(i - 1);
    unsigned char after = i + 1 == length ? kBlank : at(i + 1);
    if (before >= kFirstHighByte || after >= kFirstHighByte)
      line[i] = static_cast<char>(kCyrillicEn);
  }
}

Recipients WriteWorkFile(const GatewayConfig& config, const UserEntry& user, PacketMessage& message,
                         common::TextWriter& out, AttachRefusal* refusal, MessageRecord* record) {
  Route route = ReadOpening(config, message);
  std::vector<mime::OutgoingFile> files;
  if (!route.Echomail && SendsFiles(config, message.Header().Attribute)) {
    if (!TakeAttachedFiles(config, user, message.Subject().view(), &files, refusal)) {
      NoteRecord(config, message, route, SenderAddress(config, user), "", record);
      SkipRest(message);
      return route.To;
    }
  }
  const std::string subject = files.empty() ? message.Subject().str() : AttachedFilesSubject(files);
  WriteHeader(config, user, message, route, subject, out, record);
  if (std::optional<mime::OutgoingCharsets> mail = MailCharsets(config, route)) {
    WriteMimeBody(*mail, message, route, files, out);
  } else {
    out.WriteLine("");
    ReadBody(message, route, true, [&](const std::string& line) { out.WriteLine(line); });
  }
  if (record != nullptr) record->Bytes = out.BytesWritten();
  return route.To;
}

void ShowProgressPoint() { platform::ConsoleWrite("."); }

MessageHandOver RefusedForItsFile(MessageHandOver result, const AttachRefusal& refusal) {
  result.FileRefused = true;
  result.Answer.Verdict = RmailVerdict::kRefused;
  result.Answer.Failure = refusal.Failure;
  result.Answer.Reason = refusal.Reason;
  return result;
}

RmailHandOver::RmailHandOver(const GatewayConfig& config)
    : temp_(common::TempDir()),
      temp_folder_(platform::HostFolder(temp_)),
      program_(FindRmailProgram(config.RmailPath)) {}

RmailHandOver::~RmailHandOver() { DropWorkFile(); }

bool RmailHandOver::PlaceWorkFile(int* dos_error) {
  if (work_.Fd >= 0) {
    // Cut back now and then: the run's messages need not all stay on disk.
    const std::uint64_t place = work_end_ >= kWorkFileCut ? 0 : work_end_;
    const bool placed = place == 0 ? platform::EndOwnFile(&work_, 0, dos_error)
                                   : platform::SeekOwnFile(&work_, place, dos_error);
    work_end_ = place;
    if (placed) return true;
  }
  DropWorkFile();
  return CreateWorkFile(dos_error);
}

bool RmailHandOver::CreateWorkFile(int* dos_error) {
  bool looked_again = false;
  for (;;) {
    const std::string own = platform::LowerAsciiText((common::TimeStampHex() + ".UU").view());
    work_name_ = temp_ + own;
    work_end_ = 0;
    if (platform::CreateOwnFile(temp_folder_ + own, &work_, dos_error)) return true;
    if (*dos_error == platform::kDosFileExists) {
      // The same name comes again until the clock moves on.
      platform::PauseForClock();
    } else if (*dos_error == platform::kDosPathNotFound && !looked_again) {
      looked_again = true;
      temp_folder_ = platform::HostFolder(temp_);
    } else {
      return false;
    }
  }
}

void RmailHandOver::DropWorkFile() { platform::RemoveOwnFile(&work_); }

MessageHandOver RmailHandOver::Export(const GatewayConfig& config, const UserEntry& user,
                                      PacketMessage& message) {
  MessageHandOver result;
  result.Record.Login = user.Login.str();
  int dos_error = 0;
  if (!PlaceWorkFile(&dos_error)) return WorkFileFailed(result, work_name_, dos_error);
  common::TextWriter out;
  out.OpenDescriptor(work_.Fd);
  AttachRefusal refusal;
  result.Recipients = WriteWorkFile(config, user, message, out, &refusal, &result.Record).Arguments;
  // A work file cut short by a full disk must not go out as a message; the
  // cut drops what a longer message before it left at the end.
  const bool written = out.Close();
  if (!written) {
    dos_error = out.ErrorNumber();
    // What a failed write left would follow the next message.
    DropWorkFile();
  }
  message_start_ = work_end_;
  work_end_ += out.BytesWritten();
  if (!refusal.Failure.empty()) {
    ShowProgressPoint();
    return RefusedForItsFile(std::move(result), refusal);
  }
  if (!written || !platform::SeekOwnFile(&work_, message_start_, &dos_error)) {
    DropWorkFile();
    return WorkFileFailed(result, work_name_, dos_error);
  }
  ShowProgressPoint();
  result.Answer = HandOver(user, result.Recipients, config.RmailTimeout);
  if (result.Answer.InputStillHeld) DropWorkFile();
  return result;
}

RmailAnswer RmailHandOver::HandOver(const UserEntry& user,
                                    const std::vector<std::string>& recipients, int timeout) {
  RmailAnswer answer = HandToRmail(program_, work_.Fd, user.Login, recipients, timeout);
  if (program_.Found.OnPath || (answer.StartError != platform::kDosFileNotFound &&
                                answer.StartError != platform::kDosPathNotFound))
    return answer;
  // Missing where the run found it: perhaps moved within the run.
  RmailProgram again = FindRmailProgram(program_.RmailPath);
  if (again.Found.Path == program_.Found.Path) return answer;
  program_ = std::move(again);
  int dos_error = 0;
  if (answer.InputStillHeld || !platform::SeekOwnFile(&work_, message_start_, &dos_error))
    return answer;
  return HandToRmail(program_, work_.Fd, user.Login, recipients, timeout);
}

}  // namespace zelta
