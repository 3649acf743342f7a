#include "gateway/import/mail_charset.h"

#include <string>

#include "gateway/mime/chrs_kludge.h"
#include "gateway/mime/header_words.h"
#include "gateway/mime/mime_body.h"

namespace zelta {
namespace {

void WriteDecoded(Mailbox& mailbox, const mime::MimeHeaders& mime_headers, std::string_view charset,
                  PacketMessage& message) {
  mime::MimeBody body(mime_headers);
  std::string_view piece;
  bool ends = false;
  while (mailbox.ReadBody(&piece, &ends)) body.AppendPiece(piece, ends);
  const std::string text = body.TakeCp866(charset);
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    message.WriteLinePart(rest.substr(0, end), true);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
}

// Plain text streams as before, one line at a time.
void WriteLineByLine(Mailbox& mailbox, const std::string& declared, std::string_view charset,
                     PacketMessage& message) {
  std::string converted;
  std::string_view piece;
  bool ends = false;
  while (mailbox.ReadBody(&piece, &ends)) {
    converted.clear();
    mime::AppendLineAsCp866(piece, declared, charset, &converted);
    message.WriteLinePart(converted, ends);
  }
}

}  // namespace

void DecodeMailHeaders(std::string_view charset, MailHeaders* headers) {
  for (std::string* value : {&headers->To, &headers->Subject, &headers->Organization})
    *value = mime::DecodeHeaderText(*value, charset);
}

void DecodeSender(std::string_view charset, Sender* sender) {
  const bool same = sender->DisplayName == sender->Address;
  sender->Address = mime::DecodeHeaderText(sender->Address, charset);
  sender->DisplayName =
      same ? sender->Address : mime::DecodeHeaderText(sender->DisplayName, charset);
}

void WriteCharsetKludge(PacketMessage& message) {
  message.WriteKludgeValue(mime::kChrsKludgeName, mime::kChrsCp866);
}

void WriteConvertedBody(Mailbox& mailbox, const MailHeaders& headers, std::string_view charset,
                        PacketMessage& message) {
  const mime::MimeHeaders mime_headers{headers.MimeVersion, headers.ContentType,
                                       headers.ContentTransferEncoding};
  if (mime::NeedsMimeParser(mime_headers))
    WriteDecoded(mailbox, mime_headers, charset, message);
  else
    WriteLineByLine(mailbox, mime::DeclaredCharset(mime_headers), charset, message);
}

}  // namespace zelta
