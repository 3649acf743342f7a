// One packed message turned into an RFC 5322 work file and handed to the
// mail program.
#ifndef GATEWAY_EXPORT_EXPORT_MESSAGE_H_
#define GATEWAY_EXPORT_EXPORT_MESSAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/text_file.h"
#include "gateway/export/file_attach.h"
#include "gateway/export/hand_to_rmail.h"
#include "gateway/export/mail_address.h"
#include "gateway/gateway_config.h"
#include "gateway/packets/packet_message.h"
#include "gateway/run_log.h"
#include "platform/own_file.h"

namespace zelta {

// Reads the message's text to its end and writes the header lines and the
// body into out (lines end with LF). Returns the recipients: those of a TO:
// line, of the to-name, or Server for echomail. CR and LF in values taken
// from the message become blanks. When record is given, its MSGID,
// Message-ID, from, to (or newsgroups) and bytes are those of the mail.
// A file-attach netmail (SendsFiles) becomes a multipart/mixed message with
// its files; when one of them may not be sent, out is left unfinished, the
// text is read to its end and *refusal says why: every caller must send
// nothing then, so the refusal is not optional.
Recipients WriteWorkFile(const GatewayConfig& config, const UserEntry& user, PacketMessage& message,
                         common::TextWriter& out, AttachRefusal* refusal,
                         MessageRecord* record = nullptr);

// Undoes the packet writer's 0x8D -> "H" replacement where the neighbours
// show Cyrillic text: turns every Latin "H" whose byte before or after (a
// blank at either end of the line) is 0x80 or more into 0x8D, the CP866
// capital EN. Works left to right in place, so a run of H after a Cyrillic
// letter changes entirely.
void RestoreCyrillicEn(std::string& line);

struct MessageHandOver {
  RmailAnswer Answer;
  std::vector<std::string> Recipients;  // as the mail program got them
  // Through SMTP, when some recipients took the message and others refused
  // it for good: those that took it (Recipients are then the refused).
  std::vector<std::string> HandedTo;
  // The work file could not be made (Answer is then kNotNow, its Failure
  // the line naming the file): the message is not to blame for it.
  bool WorkFileFailed = false;
  // A file the message names may not be sent (Answer is then kRefused):
  // the mail program never saw the message.
  bool FileRefused = false;
  // The message as the log names it; Direction and Result are the caller's.
  MessageRecord Record;
};

// The point a message's hand-over prints, on the screen before anything the
// mail program writes.
void ShowProgressPoint();

// A message naming a file it may not send (refusal, from WriteWorkFile):
// nothing goes, and it goes back to its sender.
MessageHandOver RefusedForItsFile(MessageHandOver result, const AttachRefusal& refusal);

// The run's hand-over to the mail program, one run of it a message. The
// messages go through one work file a run, made in TempDir under a name of
// its own (created exclusively and locked while it exists), each message
// written after the one before (the file is cut back once it holds 1 MB),
// handed over with HandToRmail (at most RmailTimeout seconds) from its own
// start, and the file deleted when the hand-over ends: making and deleting
// a file for each message was a fifth of the export's own time. A mail
// program answers only after reading its message, so the file may be cut
// later; when processes of its group outlive it (they may still read it)
// or the file fails, the next message gets a new file.
//
// What every message needs is resolved when the hand-over is made, once a
// run: TEMP, the host path of its folder and the mail program's host path.
// They hold until the run ends, but for a folder or program that a message
// finds gone: that message looks for it again, once, before its line is
// given (a TEMP made anew or a program put back within the run is found).
// Not safe for concurrent use: the run's main thread exports through it.
class RmailHandOver {
 public:
  explicit RmailHandOver(const GatewayConfig& config);
  ~RmailHandOver();
  RmailHandOver(const RmailHandOver&) = delete;
  RmailHandOver& operator=(const RmailHandOver&) = delete;

  // Prints a point and hands the message over.
  MessageHandOver Export(const GatewayConfig& config, const UserEntry& user,
                         PacketMessage& message);

 private:
  // The work file, at its end: the run's one, or a new one (its name in
  // lower case). False with *dos_error set; a taken name moves on to the
  // next stamp.
  bool PlaceWorkFile(int* dos_error);
  bool CreateWorkFile(int* dos_error);
  void DropWorkFile();

  // Hands the work file over; a program missing where the run found it is
  // looked for again once.
  RmailAnswer HandOver(const UserEntry& user, const std::vector<std::string>& recipients,
                       int timeout);

  std::string temp_;         // TempDir(): DOS form, for the lines
  std::string temp_folder_;  // its host path with a '/' at the end; empty for the working folder
  RmailProgram program_;
  platform::OwnFile work_;  // Fd -1 until a message needs it
  std::string work_name_;   // its DOS form, for the lines
  // Each message is written after the one before and read by the mail
  // program from its own start to the file's end: a shorter message needs
  // no cut, and the file's length is known without asking.
  std::uint64_t work_end_ = 0;
  std::uint64_t message_start_ = 0;
};

}  // namespace zelta

#endif  // GATEWAY_EXPORT_EXPORT_MESSAGE_H_
