#include "gateway/import/held_message.h"

#include <string>
#include <string_view>

#include "gateway/mime/charset_choice.h"
#include "gateway/packets/packet_message.h"
#include "platform/console.h"

namespace zelta {
namespace {

// Room kept for the next message: what typical mail needs.
constexpr std::size_t kKeptValueRoom = 4 * 1024;
constexpr std::size_t kKeptBodyRoom = 16 * 1024;

mime::MimeHeaders MimeHeadersOf(const MailHeaders& headers) {
  return {headers.MimeVersion, headers.ContentType, headers.ContentTransferEncoding};
}

// Each line on its own, as a mail may change sets from line to line.
void ConvertLines(std::string_view lines, std::string_view declared, std::string_view charset,
                  std::string* out) {
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    mime::AppendAsCp866(lines.substr(0, end), declared, charset, out);
    if (end == std::string_view::npos) break;
    *out += '\n';
    lines.remove_prefix(end + 1);
  }
}

void WriteText(std::string_view text, bool ends_line, PacketMessage& message) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    message.WriteLinePart(text.substr(0, end), end != std::string_view::npos || ends_line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

void StreamRest(Mailbox& mailbox, const std::string& declared, std::string_view charset,
                PacketMessage& message) {
  std::string converted;
  std::string_view piece;
  bool ends = false;
  while (mailbox.ReadBody(&piece, &ends)) {
    converted.clear();
    mime::AppendAsCp866(piece, declared, charset, &converted);
    message.WriteLinePart(converted, ends);
  }
}

void TrimString(std::string* text, std::size_t kept) {
  if (text->capacity() > kept) std::string().swap(*text);
}

}  // namespace

std::size_t HeldMessage::HeldBytes() const {
  const MailHeaders& h = Headers;
  std::size_t bytes = h.From.size() + h.To.size() + h.Subject.size() + h.Date.size() +
                      h.Organization.size() + h.Newsgroups.size() + h.MessageId.size() +
                      h.InReplyTo.size() + h.References.size() + h.ContentType.size();
  return bytes + Plain.size() + (UsesMime ? Mime.ParseCost() : 0);
}

void HeldMessage::TrimRoom() {
  TrimHeaderRoom(&Headers);
  TrimStartRoom(&Start);
  TrimString(&Declared, kKeptValueRoom);
  TrimString(&Plain, kKeptBodyRoom);
  TrimString(&Text, kKeptBodyRoom);
  Mime.TrimRoom(kKeptBodyRoom);
}

void CutMessage(Mailbox& mailbox, HeldMessage* message, const std::function<void()>& before_large) {
  message->Headers = mailbox.ReadHeaders();
  message->Envelope = mailbox.Envelope();
  message->Plain.clear();
  message->PlainEndsLine = true;
  message->Whole = true;
  message->UsesMime = false;
  std::string_view piece;
  bool ends = false;
  const mime::MimeHeaders mime_headers = MimeHeadersOf(message->Headers);
  message->UsesMime = mime::NeedsMimeParser(mime_headers);
  if (message->UsesMime) {
    message->Mime.Restart(mime_headers);
    bool large = false;
    while (mailbox.ReadBody(&piece, &ends)) {
      message->Mime.AppendPiece(piece, ends);
      if (large || message->Mime.ParseCost() <= kMaxHeldBody) continue;
      large = true;
      before_large();
    }
    return;
  }
  message->Declared = mime::DeclaredCharset(mime_headers);
  while (mailbox.ReadBody(&piece, &ends)) {
    message->Plain += piece;
    if (ends) message->Plain += '\n';
    message->PlainEndsLine = ends;
    if (message->Plain.size() >= kMaxHeldBody) {
      message->Whole = false;
      return;
    }
  }
}

void WorkOutMessage(HeldMessage& message, const UserEntry& user, const ImportRun& run) {
  const std::string_view charset = run.Config.Charset.view();
  StartOf(message.Headers, message.Envelope, user, run, &message.Start);
  message.Text.clear();
  message.TextEndsLine = message.PlainEndsLine;
  if (message.UsesMime) {
    message.Text = message.Mime.TakeCp866(charset, run.Files ? &*run.Files : nullptr);
    message.TextEndsLine = true;
    ReplyToReported(run, message.Mime.ReturnedMessageId(), &message.Start);
  } else {
    ConvertLines(message.Plain, message.Declared, charset, &message.Text);
  }
}

void WriteHeldMessage(HeldMessage& message, Mailbox& mailbox, Packet& packet, const UserEntry& user,
                      const ImportRun& run) {
  platform::ConsoleWrite(".");
  PacketMessage written = BeginMessage(packet, message.Start, user, run);
  WriteText(message.Text, message.TextEndsLine, written);
  if (!message.Whole) StreamRest(mailbox, message.Declared, run.Config.Charset.view(), written);
  EndMessage(written, message.Start);
}

}  // namespace zelta
