#include "gateway/export/export_user_packets.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/calendar.h"
#include "common/cp866.h"
#include "common/files.h"
#include "common/short_string.h"
#include "common/text.h"
#include "gateway/export/export_message.h"
#include "gateway/export/return_to_sender.h"
#include "gateway/packets/packet.h"
#include "gateway/packets/packet_check.h"
#include "gateway/packets/packet_message.h"
#include "gateway/run_log.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "platform/file_io.h"
#include "platform/host_path.h"
#include "platform/stop_signal.h"

namespace zelta {
namespace {

using common::operator""_cp866;

// clang 14 cannot build a std::string straight from the literal operator.
constexpr std::string_view kCannotDelete = "Как удалить "_cp866;
constexpr std::string_view kCannotRead = "Как прочитать "_cp866;
constexpr std::string_view kCannotWrite = "Как записать "_cp866;
constexpr std::string_view kPacket = "Пакет "_cp866;
constexpr std::string_view kRenamed = " испорчен, он переименован в "_cp866;
constexpr std::string_view kNotRenamed = " испорчен и не переименован"_cp866;
constexpr std::string_view kSentRenamed = " Пакет отправлен и переименован в "_cp866;
constexpr std::string_view kSentNoted = " Пакет отправлен и отмечен как отправленный в "_cp866;
constexpr std::string_view kAlreadySent = " уже отправлен, но не удалён"_cp866;
constexpr std::string_view kReturned = "Письмо возвращено отправителю: "_cp866;
constexpr std::string_view kWaitedTooLong = "Письмо ждало дольше "_cp866;
constexpr std::string_view kHoursReturned = " ч и возвращено отправителю: "_cp866;
constexpr std::int64_t kSecondsPerHour = 60 * 60;
// The stream's code for a read past the end of the file.
constexpr int kReadPastTheEnd = -3;

// Everything one user's export needs at hand.
struct UserExport {
  const GatewayConfig& config;
  const UserEntry& user;
  ExportProgress& progress;
  RunReport& report;
  RmailHandOver& rmail;
  SmtpHandOver* smtp;  // null: the mail program
};

bool IsFromUserToGate(const GatewayConfig& config, const UserEntry& user,
                      const PacketHeader& header) {
  return header.Destination() == config.GateAddress && header.Origin() == user.Address;
}

// UTC seconds since 1970: the waiting time of a message must not jump with
// summer time.
std::int64_t UtcSeconds() {
  const platform::ClockReading now = platform::ReadUtcClock();
  return common::DaysFromCivil(now.Year, now.Month, now.Day) * 24 * kSecondsPerHour +
         now.Hour * kSecondsPerHour + now.Minute * 60 + now.Second;
}

void SkipText(PacketMessage& message) {
  std::string line;
  do message.ReadWholeLine(&line);
  while (message.LastChar() != 0);
}

// The progress file failed: what it would have kept must not be lost, so
// nothing more is sent in this run.
ExportFlow ProgressFailed(UserExport& run, int dos_error) {
  ShowFailure(LogPriority::kErr,
              common::FailureText(kCannotWrite, run.config.ExportProgressFile(), dos_error));
  run.report.NeedsOperator();
  return ExportFlow::kStop;
}

// What was taken of one message: handed over, returned, or nothing.
enum class Taken { kYes, kNo };

void LogHandOver(const MessageHandOver& hand_over, std::string_view direction, LogPriority priority,
                 std::string result) {
  MessageRecord record = hand_over.Record;
  record.Direction = direction;
  record.Result = std::move(result);
  LogMessage(priority, record);
}

std::string Joined(const std::vector<std::string>& addresses) {
  std::string text;
  for (const std::string& address : addresses) text += (text.empty() ? "" : ", ") + address;
  return text;
}

// Why a message waits, for its log record.
std::string WaitReason(const RmailAnswer& answer) {
  return "waits: " + (answer.Reason.empty() ? answer.Failure : answer.Reason);
}

// Returns the message to its sender; kNo (with the line) when the return
// cannot be written: the message then waits, for it must not be lost.
Taken Return(UserExport& run, const std::string& path, std::uint64_t index,
             const MessageHandOver& hand_over, std::string_view says, std::string result) {
  Refusal refusal{hand_over.Recipients, hand_over.Answer.Reason, hand_over.Answer.ErrorOutput,
                  hand_over.FileRefused};
  std::string written;
  if (!ReturnToSender(run.config, run.user, path, index, refusal, &written)) {
    ShowFailure(LogPriority::kErr, written);
    run.report.NeedsOperator();
    LogHandOver(hand_over, "out", LogPriority::kErr, "waits: " + written);
    return Taken::kNo;
  }
  ShowFailure(LogPriority::kNotice, std::string(says) + platform::ShownPath(written));
  LogHandOver(hand_over, "return", LogPriority::kNotice, std::move(result));
  return Taken::kYes;
}

// Decides on one message not handed over; *first_failure is its first
// temporary failure (0: none yet), noted by the caller.
Taken Answered(UserExport& run, const std::string& path, std::uint64_t index,
               const MessageHandOver& hand_over, std::int64_t* first_failure) {
  const RmailAnswer& answer = hand_over.Answer;
  // A line about a message that goes back is the return's notice: the run
  // owes nobody anything for it.
  if (answer.Verdict == RmailVerdict::kRefused) {
    ShowFailure(LogPriority::kNotice, answer.Failure);
    return Return(run, path, index, hand_over, kReturned, "refused for good: " + answer.Reason);
  }
  if (hand_over.WorkFileFailed) {
    ShowFailure(LogPriority::kErr, answer.Failure);
    run.report.NeedsOperator();
    LogHandOver(hand_over, "out", LogPriority::kErr, WaitReason(answer));
    return Taken::kNo;
  }
  if (!answer.Stopped) {
    const std::int64_t now = UtcSeconds();
    if (*first_failure == 0) {
      *first_failure = now;
    } else if (now - *first_failure > run.config.RetryHours * kSecondsPerHour) {
      ShowFailure(LogPriority::kNotice, answer.Failure);
      const std::string hours = common::LongToText(run.config.RetryHours).str();
      const std::string says = std::string(kWaitedTooLong) + hours + std::string(kHoursReturned);
      return Return(run, path, index, hand_over, says, "waited " + hours + " h: " + answer.Reason);
    }
  }
  const LogPriority waiting = answer.RetryMends ? LogPriority::kWarning : LogPriority::kErr;
  ShowFailure(waiting, answer.Failure);
  LogHandOver(hand_over, "out", waiting, WaitReason(answer));
  if (answer.RetryMends)
    run.report.Later();
  else
    run.report.NeedsOperator();
  return Taken::kNo;
}

// The packet was taken whole: away with it, so no later run sends it again.
void PutAwaySentPacket(UserExport& run, const std::string& path) {
  int dos_error = 0;
  if (!run.progress.Sync(&dos_error)) {
    ProgressFailed(run, dos_error);
    return;
  }
  // One removed by someone else meanwhile is gone all the same.
  if (platform::DeleteFile(path, &dos_error) || dos_error == platform::kDosFileNotFound) {
    if (!run.progress.Removed(&dos_error)) ProgressFailed(run, dos_error);
    return;
  }
  std::string line = common::FailureText(kCannotDelete, path, dos_error);
  const std::string sent = path.substr(0, path.size() - 4) + ".sent";
  run.report.NeedsOperator();
  if (platform::RenameFile(path, sent, &dos_error)) {
    ShowFailure(LogPriority::kErr, line + std::string(kSentRenamed) + platform::ShownPath(sent));
    if (!run.progress.Removed(&dos_error)) ProgressFailed(run, dos_error);
    return;
  }
  if (!run.progress.KeptTakenWhole(&dos_error)) {
    ShowFailure(LogPriority::kErr, line);
    ProgressFailed(run, dos_error);
    return;
  }
  ShowFailure(LogPriority::kErr, line + std::string(kSentNoted) +
                                     platform::ShownPath(run.config.ExportProgressFile()));
}

// The tossers' name for a packet they could not read: ".bad" for its
// extension.
std::string BadName(const std::string& path) { return path.substr(0, path.size() - 4) + ".bad"; }

// Renames the packet out of the way of later runs and says so on a line of
// its own; the run goes on, and someone must look at what the user's
// software wrote.
void PutAsideBadPacket(const std::string& path, RunReport& report) {
  report.NeedsOperator();
  const std::string bad = BadName(path);
  const std::string said = std::string(kPacket) + platform::ShownPath(path);
  int dos_error = 0;
  if (platform::RenameFile(path, bad, &dos_error)) {
    ShowFailure(LogPriority::kErr, said + std::string(kRenamed) + platform::ShownPath(bad));
  } else {
    ShowFailure(LogPriority::kErr, said + std::string(kNotRenamed));
  }
}

ExportFlow ExportPacket(UserExport& run, const std::string& path,
                        const platform::FileIdentity& identity) {
  const PacketProgress& resumed = run.progress.Resume(path, identity);
  std::uint64_t taken = resumed.Taken;
  std::int64_t first_failure = resumed.FirstFailure;
  int dos_error = 0;
  if (!run.progress.Begin(path, identity, &dos_error)) return ProgressFailed(run, dos_error);
  Packet packet;
  packet.Open(path);
  for (std::uint64_t index = 0;; ++index) {
    std::optional<PacketMessage> message = PacketMessage::ReadNext(packet);
    if (!message) break;
    if (index < taken) {
      SkipText(*message);
      continue;
    }
    if (platform::StopRequested()) {
      run.report.Later();
      return ExportFlow::kStop;
    }
    MessageHandOver hand_over = run.smtp != nullptr
                                    ? run.smtp->Export(run.config, run.user, *message)
                                    : run.rmail.Export(run.config, run.user, *message);
    message->Close();
    const bool stopped = hand_over.Answer.Stopped;
    // Some recipients took it: sent again it would reach them twice, so it
    // is taken even when the return for the others could not be written.
    if (!hand_over.HandedTo.empty()) {
      MessageHandOver taken_by = hand_over;
      taken_by.Record.To = Joined(hand_over.HandedTo);
      LogHandOver(taken_by, "out", LogPriority::kInfo, "handed over");
    }
    if (hand_over.Answer.Verdict != RmailVerdict::kHandedOver &&
        Answered(run, path, index, hand_over, &first_failure) == Taken::kNo &&
        hand_over.HandedTo.empty()) {
      // The first failure is kept, so that RETRYHOURS counts from it.
      if (!stopped && !run.progress.Note(taken, first_failure, &dos_error))
        return ProgressFailed(run, dos_error);
      return ExportFlow::kStop;
    }
    if (hand_over.Answer.Verdict == RmailVerdict::kHandedOver)
      LogHandOver(hand_over, "out", LogPriority::kInfo, "handed over");
    taken = index + 1;
    first_failure = 0;
    if (!run.progress.Note(taken, first_failure, &dos_error)) return ProgressFailed(run, dos_error);
  }
  if (packet.Failed()) {
    // A read past the end: bytes that the check let pass but the reader
    // cannot follow (a CR inside a name ends it there), so a bad packet
    // after all, put aside once its messages before the fault were taken.
    if (packet.ErrorCode() == kReadPastTheEnd) {
      packet.Close();
      PutAsideBadPacket(path, run.report);
      if (!run.progress.Removed(&dos_error)) return ProgressFailed(run, dos_error);
      return ExportFlow::kGoOn;
    }
    ShowFailure(LogPriority::kErr, packet.ErrorText());
    run.report.NeedsOperator();
    return ExportFlow::kGoOn;
  }
  packet.Close();
  PutAwaySentPacket(run, path);
  return ExportFlow::kGoOn;
}

}  // namespace

ExportFlow ExportUserPackets(const GatewayConfig& config, const UserEntry& user,
                             ExportProgress& progress, RunReport& report, RmailHandOver& rmail,
                             SmtpHandOver* smtp) {
  UserExport run{config, user, progress, report, rmail, smtp};
  platform::ConsoleWrite("  " + user.Login + ": ");
  platform::ConsoleFlush();
  bool nothing_matched = true;
  // Found once for the user's export, not at each use of each packet's name:
  // the configuration upper-cases USER folders, and each component that is
  // not there as written is a search of its folder. Paths are host strings
  // of any length: a folder name near 255 bytes plus a packet's name is not
  // cut.
  const std::string folder = platform::HostFolder(user.OutFolder.view());
  int search_error = 0;
  const std::vector<platform::DirEntry> entries =
      platform::SearchDirectory(folder + "*.PKT", platform::SearchKind::kEveryKind, &search_error);
  if (search_error != 0) {
    // Not "Ничего": the user's packets may be waiting where the run cannot look.
    ShowFailure(LogPriority::kErr,
                common::FailureText(kCannotRead, user.OutFolder.view(), search_error));
    report.NeedsOperator();
    return ExportFlow::kGoOn;
  }
  for (const platform::DirEntry& entry : entries) {
    // A folder, FIFO or device under a packet's name is not ours to touch.
    if (!entry.IsRegular) continue;
    const std::string path = folder + entry.Name;
    PacketCheck check = CheckPacket(path);
    if (check.ReadError != 0) {
      // Its bytes may be fine: it is not put aside as bad.
      nothing_matched = false;
      ShowFailure(LogPriority::kErr, common::FailureText(kCannotRead, path, check.ReadError));
      report.NeedsOperator();
      continue;
    }
    if (check.HeaderRead && !IsFromUserToGate(config, user, check.Header)) continue;
    if (!check.Whole) {
      PutAsideBadPacket(path, report);
      continue;
    }
    nothing_matched = false;
    platform::FileIdentity identity;
    int dos_error = 0;
    if (!platform::GetFileIdentity(path, &identity, &dos_error)) {
      ShowFailure(LogPriority::kErr, common::FailureText(kCannotRead, path, dos_error));
      report.NeedsOperator();
      continue;
    }
    if (progress.TakenWhole(identity)) {
      ShowFailure(LogPriority::kErr,
                  std::string(kPacket) + platform::ShownPath(path) + std::string(kAlreadySent));
      report.NeedsOperator();
      continue;
    }
    if (ExportPacket(run, path, identity) == ExportFlow::kStop) return ExportFlow::kStop;
    platform::ConsoleWriteLine("");
  }
  if (nothing_matched) platform::ConsoleWriteLine("Ничего"_cp866);
  return ExportFlow::kGoOn;
}

}  // namespace zelta
