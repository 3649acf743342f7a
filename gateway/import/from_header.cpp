#include "gateway/import/from_header.h"

#include "common/text_scan.h"
#include "gateway/mime/header_words.h"
#include "gateway/mime/mail_address.h"

namespace zelta {
namespace {}  // namespace

Sender SplitFromHeader(std::string_view from, std::string_view charset) {
  Sender sender;
  mime::MailboxAddress mailbox;
  if (mime::ParseMailbox(from, charset, &mailbox)) {
    sender.Address = std::move(mailbox.Address);
    sender.Named = !mailbox.Name.empty();
    sender.DisplayName = sender.Named ? std::move(mailbox.Name) : sender.Address;
    return sender;
  }
  const std::string_view text = common::TrimmedOf(from);
  sender.Address = charset.empty() ? std::string(text) : mime::DecodeHeaderText(text, charset);
  // A value stays one line wherever it goes.
  for (char& ch : sender.Address)
    if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
  sender.DisplayName = sender.Address;
  return sender;
}

std::string RfcFromText(const Sender& sender) {
  std::string text = sender.Address;
  if (sender.Named) text.append(" (").append(sender.DisplayName) += ')';
  return text;
}

}  // namespace zelta
