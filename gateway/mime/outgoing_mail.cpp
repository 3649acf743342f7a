#include "gateway/mime/outgoing_mail.h"

#include <utility>

#include "gateway/mime/charset_choice.h"
#include "gateway/mime/gmime_session.h"
#include "gateway/mime/header_words.h"
#include "platform/ascii_case.h"

namespace zelta::mime {
namespace {

std::string Utf8Of(std::string_view text, const OutgoingCharsets& charsets) {
  // Text from a packet is checked like text from the mail: a CHRS kludge
  // may name a set the bytes do not fit.
  if (IsAscii(text)) return std::string(text);
  return ToUtf8(text, charsets.Text, "CP866");
}

// Names are encoded in the mail's set, as every other header value.
void SetCharset(InternetAddressList* list, const std::string& charset) {
  for (int i = 0; i < internet_address_list_length(list); ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    internet_address_set_charset(address, charset.c_str());
    if (INTERNET_ADDRESS_IS_GROUP(address))
      SetCharset(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), charset);
  }
}

bool HasLongLine(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (end - start > kMaxMailLineBytes) return true;
    start = end + 1;
  }
  return false;
}

// A part whose content GMime encodes as it writes it. The caller owns the
// part; it holds its own copy of bytes.
GMimePart* PartOf(const char* type, const char* subtype, std::string_view bytes,
                  GMimeContentEncoding encoding) {
  GMimePart* part = g_mime_part_new_with_type(type, subtype);
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
  GMimeDataWrapper* content =
      g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
  g_mime_part_set_content(part, content);
  g_object_unref(content);
  g_object_unref(stream);
  g_mime_part_set_content_encoding(part, encoding);
  return part;
}

// The type of a file by its extension: the few formats that readers open
// by type, anything else application/octet-stream.
std::pair<const char*, const char*> FileType(std::string_view name) {
  struct Known {
    std::string_view Extension;
    const char* Type;
    const char* Subtype;
  };
  static constexpr Known kKnown[] = {
      {".pdf", "application", "pdf"}, {".zip", "application", "zip"},
      {".gz", "application", "gzip"}, {".jpg", "image", "jpeg"},
      {".jpeg", "image", "jpeg"},     {".png", "image", "png"},
      {".gif", "image", "gif"},
  };
  for (const Known& known : kKnown)
    if (name.size() > known.Extension.size() &&
        platform::EqualIgnoringAsciiCase(name.substr(name.size() - known.Extension.size()),
                                         known.Extension))
      return {known.Type, known.Subtype};
  return {"application", "octet-stream"};
}

// A non-ASCII file name goes in the mail's set, as the header values do,
// not in one GMime would pick.
void NameInSet(GMimePart* part, const std::string& charset) {
  GMimeObject* object = GMIME_OBJECT(part);
  GMimeParamList* lists[] = {
      g_mime_content_disposition_get_parameters(g_mime_object_get_content_disposition(object)),
      g_mime_content_type_get_parameters(g_mime_object_get_content_type(object))};
  const char* names[] = {"filename", "name"};
  for (int i = 0; i < 2; ++i)
    if (GMimeParam* param = g_mime_param_list_get_parameter(lists[i], names[i]))
      g_mime_param_set_charset(param, charset.c_str());
}

std::string Written(GMimeObject* object) {
  GMimeStream* stream = g_mime_stream_mem_new();
  g_mime_object_write_to_stream(object, nullptr, stream);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
  std::string written(reinterpret_cast<const char*>(bytes->data), bytes->len);
  g_object_unref(stream);
  return written;
}

}  // namespace

std::vector<std::string> MimeHeaderLines(const OutgoingCharsets& charsets) {
  return {"MIME-Version: 1.0", "Content-Type: text/plain; charset=" + charsets.Mail,
          "Content-Transfer-Encoding: 8bit"};
}

std::string MailHeaderText(std::string_view text, const OutgoingCharsets& charsets) {
  return EncodeHeaderText(Utf8Of(text, charsets), charsets.Mail);
}

std::string MailDisplayName(std::string_view text, const OutgoingCharsets& charsets) {
  return EncodeDisplayName(Utf8Of(text, charsets), charsets.Mail);
}

std::string MailRecipient(std::string_view text, const OutgoingCharsets& charsets) {
  if (IsAscii(text)) return std::string(text);
  InternetAddressList* list =
      internet_address_list_parse(ParserOptions(), Utf8Of(text, charsets).c_str());
  if (list == nullptr || internet_address_list_length(list) == 0) {
    if (list != nullptr) g_object_unref(list);
    return MailHeaderText(text, charsets);
  }
  SetCharset(list, charsets.Mail);
  InternetAddress* first = internet_address_list_get_address(list, 0);
  std::string value;
  if (internet_address_list_length(list) == 1 && INTERNET_ADDRESS_IS_GROUP(first) &&
      internet_address_list_length(
          internet_address_group_get_members(INTERNET_ADDRESS_GROUP(first))) == 0) {
    // A name without an address: readers want a blank between an encoded
    // word and the colon of the empty group.
    value = EncodeDisplayName(internet_address_get_name(first), charsets.Mail) + " :;";
  } else {
    value = TakeGString(internet_address_list_to_string(list, nullptr, TRUE));
  }
  g_object_unref(list);
  return value;
}

std::string MailBodyLine(std::string_view line, const OutgoingCharsets& charsets) {
  if (IsAscii(line)) return std::string(line);
  std::string out;
  AppendConverted(ToUtf8(line, charsets.Text, "CP866"), "UTF-8", charsets.Mail, &out);
  return out;
}

std::string MailEntity(std::string_view text, const OutgoingCharsets& charsets,
                       const std::vector<OutgoingFile>& files) {
  const bool long_line = HasLongLine(text);
  if (!long_line && files.empty()) {
    // The common case, written as it always was.
    std::string entity;
    for (const std::string& line : MimeHeaderLines(charsets)) entity += line + "\n";
    return entity + "\n" + std::string(text);
  }
  std::string entity = "MIME-Version: 1.0\n";
  ParserOptions();  // GMime is set up
  GMimePart* text_part =
      PartOf("text", "plain", text,
             long_line ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE : GMIME_CONTENT_ENCODING_8BIT);
  g_mime_object_set_content_type_parameter(GMIME_OBJECT(text_part), "charset",
                                           charsets.Mail.c_str());
  if (files.empty()) {
    entity += Written(GMIME_OBJECT(text_part));
    g_object_unref(text_part);
    return entity;
  }
  GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
  g_mime_multipart_add(mixed, GMIME_OBJECT(text_part));
  g_object_unref(text_part);
  for (const OutgoingFile& file : files) {
    auto [type, subtype] = FileType(file.Name);
    GMimePart* part = PartOf(type, subtype, file.Bytes, GMIME_CONTENT_ENCODING_BASE64);
    g_mime_part_set_filename(part, Utf8Of(file.Name, charsets).c_str());
    NameInSet(part, charsets.Mail);
    g_mime_multipart_add(mixed, GMIME_OBJECT(part));
    g_object_unref(part);
  }
  entity += Written(GMIME_OBJECT(mixed));
  g_object_unref(mixed);
  return entity;
}

}  // namespace zelta::mime
