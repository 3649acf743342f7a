#include "gateway/import/mail_charset.h"

#include <string>

#include "gateway/mime/chrs_kludge.h"
#include "gateway/mime/header_words.h"

namespace zelta {

void DecodeMailHeaders(std::string_view charset, MailHeaders* headers) {
  for (std::string* value : {&headers->To, &headers->Subject, &headers->Organization})
    *value = mime::DecodeHeaderText(*value, charset);
}

void WriteCharsetKludge(PacketMessage& message) {
  message.WriteKludgeValue(mime::kChrsKludgeName, mime::kChrsCp866);
}

}  // namespace zelta
