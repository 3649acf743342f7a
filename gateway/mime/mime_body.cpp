#include "gateway/mime/mime_body.h"

#include <algorithm>
#include <string>

#include "common/cp866.h"
#include "common/files.h"
#include "common/text.h"
#include "gateway/mime/charset_choice.h"
#include "gateway/mime/delivery_report.h"
#include "gateway/mime/gmime_session.h"
#include "gateway/mime/header_words.h"
#include "gateway/mime/html_text.h"
#include "platform/ascii_case.h"
#include "platform/file_io.h"

namespace zelta::mime {
namespace {

using common::operator""_cp866;

// Deeper nesting is no mail a person wrote; it is not walked further.
constexpr int kMaxDepth = 32;

// "9 байт", "1 байт" and "2 байта" in the lines that stand for parts.
std::string ByteCount(std::size_t count) {
  static constexpr common::RussianForms kBytes = {"байт"_cp866, "байта"_cp866, "байт"_cp866};
  return std::to_string(count) + " " + std::string(common::RussianPlural(count, kBytes));
}
// A body is held whole for the parser; past this much (an attachment of
// tens of megabytes) the rest is counted, not kept.
constexpr std::size_t kMaxBodySize = 32 * 1024 * 1024;
// Each part costs the parser about 2.4 KB of objects (a message of 100,000
// tiny parts took 245 MB): a body is parsed up to this many lines that may
// begin one, about 12 MB of them.
constexpr std::size_t kMaxPartLines = 5000;
constexpr std::size_t kPartObjectBytes = 2500;

std::string_view Trimmed(std::string_view text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// The media type "type/subtype" of a Content-Type value, lower case.
std::string MediaType(std::string_view content_type) {
  return platform::LowerAsciiText(Trimmed(content_type.substr(0, content_type.find(';'))));
}

std::string TypeOf(GMimeObject* object) {
  GMimeContentType* type = g_mime_object_get_content_type(object);
  if (type == nullptr) return "text/plain";
  return MediaType(TakeGString(g_mime_content_type_get_mime_type(type)));
}

void EndLine(std::string* out) {
  if (!out->empty() && out->back() != '\n') *out += '\n';
}

// Parts of one multipart are kept apart by an empty line.
void SeparatePart(std::string* out) {
  EndLine(out);
  if (!out->empty() && !(out->size() >= 2 && (*out)[out->size() - 2] == '\n')) *out += '\n';
}

bool IsAttachment(GMimeObject* object) {
  GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
  return disposition != nullptr && g_mime_content_disposition_is_attachment(disposition);
}

// Undoes a transfer encoding in one pass into *decoded (reused, so its
// room stays from message to message). Identity encodings copy.
void DecodeTransfer(GMimeContentEncoding encoding, std::string_view raw, std::string* decoded) {
  GMimeEncoding state;
  g_mime_encoding_init_decode(&state, encoding);
  decoded->resize(g_mime_encoding_outlen(&state, raw.size()) + 16);
  decoded->resize(g_mime_encoding_flush(&state, raw.data(), raw.size(), decoded->data()));
}

// The encoded bytes of a part, in place in the parser's buffer when the
// stream is a window on it (always, for bodies parsed here).
bool RawContent(GMimeDataWrapper* content, std::string_view* raw) {
  GMimeStream* stream = g_mime_data_wrapper_get_stream(content);
  if (stream == nullptr || !GMIME_IS_STREAM_MEM(stream)) return false;
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
  if (bytes == nullptr || g_mime_stream_reset(stream) != 0) return false;
  const gint64 start = g_mime_stream_tell(stream);
  const gint64 length = g_mime_stream_length(stream);
  if (start < 0 || length < 0 || static_cast<guint64>(start + length) > bytes->len) return false;
  *raw = std::string_view(reinterpret_cast<const char*>(bytes->data) + start,
                          static_cast<std::size_t>(length));
  return true;
}

// The decoded content of a leaf part, in *decoded. Decoding straight from
// the parser's buffer instead of through a filter stream saved 1.3% of
// the instructions of the MIME benchmark import.
void ContentOf(GMimePart* part, std::string* decoded) {
  decoded->clear();
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) return;
  std::string_view raw;
  if (RawContent(content, &raw)) {
    DecodeTransfer(g_mime_data_wrapper_get_encoding(content), raw, decoded);
    return;
  }
  GByteArray* bytes = g_byte_array_new();
  GMimeStream* stream = g_mime_stream_mem_new_with_byte_array(bytes);
  g_mime_data_wrapper_write_to_stream(content, stream);
  decoded->assign(reinterpret_cast<const char*>(bytes->data), bytes->len);
  g_object_unref(stream);
}

// The decoded size of a part, counted a block at a time without keeping
// its bytes (an attachment can be most of a 32 MB body).
std::size_t ContentSize(GMimePart* part) {
  GMimeDataWrapper* content = g_mime_part_get_content(part);
  if (content == nullptr) return 0;
  std::string_view raw;
  if (!RawContent(content, &raw)) {
    GMimeStream* counter = g_mime_stream_null_new();
    g_mime_data_wrapper_write_to_stream(content, counter);
    std::size_t size = GMIME_STREAM_NULL(counter)->written;
    g_object_unref(counter);
    return size;
  }
  constexpr std::size_t kBlock = 16 * 1024;
  GMimeEncoding state;
  g_mime_encoding_init_decode(&state, g_mime_data_wrapper_get_encoding(content));
  std::string out(g_mime_encoding_outlen(&state, kBlock) + 16, '\0');
  std::size_t size = 0;
  while (raw.size() > kBlock) {
    size += g_mime_encoding_step(&state, raw.data(), kBlock, out.data());
    raw.remove_prefix(kBlock);
  }
  return size + g_mime_encoding_flush(&state, raw.data(), raw.size(), out.data());
}

// Decoded part contents, kept between parts and messages for their room
// (one for each thread that decodes).
std::string& PartScratch() {
  thread_local std::string scratch;
  return scratch;
}

// The room of one huge part is not kept for the rest of the run.
void TrimPartScratch() {
  constexpr std::size_t kKeptRoom = 1024 * 1024;
  if (PartScratch().capacity() > kKeptRoom) std::string().swap(PartScratch());
}

// What a walk of the parts needs besides the parts.
struct Reading {
  std::string_view Configured;   // the CHARSET
  const AttachmentFiles* Files;  // nullptr: attachments are not saved
};

// A point, then up to eight ASCII letters and digits, lower case; else
// nothing: a name from outside gives no more than that to a file of ours.
std::string PlainExtension(std::string_view file_name) {
  constexpr std::size_t kMaxExtension = 8;
  const std::size_t point = file_name.find_last_of('.');
  if (point == std::string_view::npos) return std::string();
  const std::string_view extension = file_name.substr(point + 1);
  if (extension.empty() || extension.size() > kMaxExtension) return std::string();
  for (char ch : extension) {
    const bool alnum =
        (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    if (!alnum) return std::string();
  }
  return "." + platform::LowerAsciiText(extension);
}

// ", файл /host/path" of the saved part, else why it could not be saved.
void AppendSaved(GMimePart* part, std::size_t size, const AttachmentFiles& files,
                 std::string* out) {
  if (size > files.LimitBytes) return;
  std::string& content = PartScratch();
  ContentOf(part, &content);
  const char* file_name = g_mime_part_get_filename(part);
  const std::string extension = PlainExtension(file_name == nullptr ? "" : file_name);
  int dos_error = 0;
  const std::string saved = common::WriteUniqueFile(files.Folder, extension, content, &dos_error);
  if (!saved.empty()) {
    *out += ", файл "_cp866;
    *out += common::ShownName(saved);
    return;
  }
  *out += ", не сохранено ("_cp866;
  *out += platform::DosErrorReason(dos_error) + ")";
}

void AppendAttachmentLine(GMimePart* part, const std::string& type, const AttachmentFiles* files,
                          std::string* out) {
  EndLine(out);
  std::string name;
  AppendUtf8AsCp866(TakeGString(g_strdup(g_mime_part_get_filename(part))), &name);
  for (char& ch : name)
    if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
  const std::size_t size = ContentSize(part);
  *out += "[";
  *out += "Вложение: "_cp866;
  *out += name.empty() ? std::string("-") : name;
  *out += ", " + type + ", ";
  *out += ByteCount(size);
  if (files != nullptr) AppendSaved(part, size, *files, out);
  *out += "]\n";
}

void AppendTextPart(GMimePart* part, const std::string& type, std::string_view configured,
                    std::string* out) {
  const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
  std::string_view declared = charset == nullptr ? "" : charset;
  SeparatePart(out);
  std::string& content = PartScratch();
  ContentOf(part, &content);
  if (type == "text/html")
    AppendUtf8AsCp866(HtmlToText(ToUtf8(content, declared, configured)), out);
  else
    AppendAsCp866(content, declared, configured, out);
  EndLine(out);
}

void Walk(GMimeObject* object, const Reading& reading, int depth, std::string* out);

// The text/plain alternative, else the first one that is HTML or holds more
// parts (multipart/related around an HTML part), else the first.
GMimeObject* PreferredAlternative(GMimeMultipart* alternatives) {
  int count = g_mime_multipart_get_count(alternatives);
  GMimeObject* fallback = nullptr;
  for (int i = 0; i < count; ++i) {
    GMimeObject* child = g_mime_multipart_get_part(alternatives, i);
    std::string type = TypeOf(child);
    if (type == "text/plain" && !IsAttachment(child)) return child;
    if (fallback == nullptr && (type == "text/html" || GMIME_IS_MULTIPART(child))) fallback = child;
  }
  if (fallback == nullptr && count > 0) fallback = g_mime_multipart_get_part(alternatives, 0);
  return fallback;
}

void AppendShownHeaders(GMimeMessage* message, std::string_view configured, std::string* out) {
  constexpr const char* kShown[] = {"From", "To", "Date", "Subject"};
  for (const char* name : kShown) {
    const char* raw = g_mime_object_get_header(GMIME_OBJECT(message), name);
    if (raw == nullptr) continue;
    *out += name;
    *out += ": " + DecodeHeaderText(raw, configured) + "\n";
  }
}

void WalkMessage(GMimeMessage* message, const Reading& reading, int depth, std::string* out) {
  SeparatePart(out);
  AppendShownHeaders(message, reading.Configured, out);
  GMimeObject* body = g_mime_message_get_mime_part(message);
  if (body != nullptr) Walk(body, reading, depth + 1, out);
}

// The returned message of a report: a message/rfc822 part, or the headers
// of a text/rfc822-headers part read as a message of no body. The caller
// unrefs it.
GMimeMessage* ReturnedMessage(GMimeObject* part) {
  if (GMIME_IS_MESSAGE_PART(part)) {
    GMimeMessage* message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
    if (message != nullptr) g_object_ref(message);
    return message;
  }
  if (!GMIME_IS_PART(part) || TypeOf(part) != "text/rfc822-headers") return nullptr;
  std::string headers;
  ContentOf(GMIME_PART(part), &headers);
  headers += "\n\n";
  GMimeStream* stream = g_mime_stream_mem_new_with_buffer(headers.data(), headers.size());
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  GMimeMessage* message = g_mime_parser_construct_message(parser, ParserOptions());
  g_object_unref(parser);
  g_object_unref(stream);
  return message;
}

bool IsDeliveryReport(GMimeObject* object) {
  if (!GMIME_IS_MULTIPART(object) || TypeOf(object) != "multipart/report") return false;
  const char* type = g_mime_object_get_content_type_parameter(object, "report-type");
  return type != nullptr && platform::EqualIgnoringAsciiCase(type, "delivery-status");
}

bool IsDeliveryStatus(const std::string& type) {
  return type == "message/delivery-status" || type == "message/global-delivery-status";
}

// The report's text, each recipient's fields, then who sent the returned
// message to whom, when and about what: its text is the user's own.
void WalkReport(GMimeMultipart* report, const Reading& reading, int depth, std::string* out) {
  for (int i = 0; i < g_mime_multipart_get_count(report); ++i) {
    GMimeObject* part = g_mime_multipart_get_part(report, i);
    const std::string type = TypeOf(part);
    if (GMIME_IS_PART(part) && IsDeliveryStatus(type)) {
      std::string& fields = PartScratch();
      ContentOf(GMIME_PART(part), &fields);
      SeparatePart(out);
      AppendAsCp866(DeliveryStatusText(fields), "UTF-8", reading.Configured, out);
    } else if (GMimeMessage* returned = ReturnedMessage(part)) {
      SeparatePart(out);
      AppendShownHeaders(returned, reading.Configured, out);
      g_object_unref(returned);
    } else {
      Walk(part, reading, depth + 1, out);
    }
  }
}

void Walk(GMimeObject* object, const Reading& reading, int depth, std::string* out) {
  if (object == nullptr || depth > kMaxDepth) return;
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    if (TypeOf(object) == "multipart/alternative") {
      Walk(PreferredAlternative(multipart), reading, depth + 1, out);
      return;
    }
    if (IsDeliveryReport(object)) {
      WalkReport(multipart, reading, depth, out);
      return;
    }
    for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
      Walk(g_mime_multipart_get_part(multipart, i), reading, depth + 1, out);
  } else if (GMIME_IS_MESSAGE_PART(object)) {
    GMimeMessage* message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    if (message != nullptr) WalkMessage(message, reading, depth, out);
  } else if (GMIME_IS_PART(object)) {
    GMimePart* part = GMIME_PART(object);
    std::string type = TypeOf(object);
    bool text = type == "text/plain" || type == "text/html";
    if (text && !IsAttachment(object))
      AppendTextPart(part, type, reading.Configured, out);
    else
      AppendAttachmentLine(part, type, reading.Files, out);
  }
}

// CR LF and lone CR become LF; empty lines at both ends go. In place: a
// copy made byte by byte cost 4.8% of the instructions of the MIME
// benchmark import.
void NormalizeLines(std::string* text) {
  std::string& lines = *text;
  if (lines.find('\r') != std::string::npos) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] != '\r')
        lines[kept++] = lines[i];
      else if (i + 1 >= lines.size() || lines[i + 1] != '\n')
        lines[kept++] = '\n';
    }
    lines.resize(kept);
  }
  while (!lines.empty() && lines.back() == '\n') lines.pop_back();
  lines.erase(0, lines.find_first_not_of('\n'));
  if (!lines.empty()) lines += '\n';
}

// A single text part needs no parse: its transfer encoding is undone in one
// pass. Half of typical mail is such a part; the parse and its objects cost
// three times the decoding.
void DecodedSinglePart(const MimeHeaders& headers, std::string_view raw, std::string* decoded) {
  GMimeContentEncoding encoding =
      g_mime_content_encoding_from_string(std::string(Trimmed(headers.TransferEncoding)).c_str());
  DecodeTransfer(encoding, raw, decoded);
}

bool IsSingleTextPart(const MimeHeaders& headers) {
  std::string type = MediaType(headers.ContentType);
  return type.empty() || type == "text/plain" || type == "text/html";
}

std::string SinglePartCp866(const MimeHeaders& headers, std::string_view raw,
                            std::string_view configured) {
  std::string& decoded = PartScratch();
  DecodedSinglePart(headers, raw, &decoded);
  std::string declared = DeclaredCharset(headers);
  std::string text;
  if (MediaType(headers.ContentType) == "text/html")
    AppendUtf8AsCp866(HtmlToText(ToUtf8(decoded, declared, configured)), &text);
  else
    AppendAsCp866(decoded, declared, configured, &text);
  return text;
}

void AppendDroppedLine(std::size_t dropped, std::string* text) {
  TrimPartScratch();
  if (dropped == 0) return;
  *text += "[Остаток письма не разобран: "_cp866;
  *text += ByteCount(dropped) + "]\n";
}

constexpr std::size_t kKeptBodyRoom = 1024 * 1024;

// The parser serves one message after another: made anew for
// each multipart message they cost 2.6% of the instructions of the MIME
// benchmark import. Between messages the parser reads an empty stream. Each
// thread that decodes has its own.
struct ReusedParsing {
  ReusedParsing() {
    ParserOptions();
    empty = g_mime_stream_mem_new();
    parser = g_mime_parser_new_with_stream(empty);
  }
  ~ReusedParsing() {
    g_object_unref(parser);
    g_object_unref(empty);
  }
  ReusedParsing(const ReusedParsing&) = delete;
  ReusedParsing& operator=(const ReusedParsing&) = delete;

  GMimeStream* empty;
  GMimeParser* parser;
};

ReusedParsing& Parsing() {
  thread_local ReusedParsing parsing;
  return parsing;
}

GMimeStream* EmptyStream() { return Parsing().empty; }

GMimeParser* ReusedParser() { return Parsing().parser; }

// The Message-ID of the message a delivery report returns, in brackets;
// empty when it has none.
std::string ReportedMessageId(GMimeObject* report) {
  GMimeMultipart* parts = GMIME_MULTIPART(report);
  for (int i = 0; i < g_mime_multipart_get_count(parts); ++i) {
    GMimeMessage* returned = ReturnedMessage(g_mime_multipart_get_part(parts, i));
    if (returned == nullptr) continue;
    const char* id = g_mime_message_get_message_id(returned);
    std::string result = id == nullptr || *id == '\0' ? "" : "<" + std::string(id) + ">";
    g_object_unref(returned);
    return result;
  }
  return std::string();
}

}  // namespace

bool NeedsMimeParser(const MimeHeaders& headers) {
  std::string_view encoding = Trimmed(headers.TransferEncoding);
  bool plain_encoding = encoding.empty() || platform::EqualIgnoringAsciiCase(encoding, "7bit") ||
                        platform::EqualIgnoringAsciiCase(encoding, "8bit") ||
                        platform::EqualIgnoringAsciiCase(encoding, "binary");
  std::string type = MediaType(headers.ContentType);
  return !plain_encoding || !(type.empty() || type == "text/plain");
}

std::string DeclaredCharset(const MimeHeaders& headers) {
  if (headers.ContentType.empty()) return std::string();
  // Mail of one mailbox mostly repeats a few Content-Types; parsing one
  // each time was 3% of the instructions of the MIME benchmark import.
  // Its mail alternates between two, and a single remembered type missed
  // twice in eight messages (1.7% of a profile of that import); four are
  // kept, the oldest replaced.
  struct Known {
    std::string Type;
    std::string Charset;
  };
  constexpr std::size_t kKnownTypes = 4;
  thread_local Known known[kKnownTypes];
  thread_local std::size_t next = 0;
  for (const Known& entry : known)
    if (!entry.Type.empty() && entry.Type == headers.ContentType) return entry.Charset;
  GMimeContentType* type =
      g_mime_content_type_parse(ParserOptions(), std::string(headers.ContentType).c_str());
  std::string result;
  if (type != nullptr) {
    const char* charset = g_mime_content_type_get_parameter(type, "charset");
    if (charset != nullptr) result = charset;
    g_object_unref(type);
  }
  known[next] = {headers.ContentType, result};
  next = (next + 1) % kKnownTypes;
  return result;
}

void MimeBody::Unref::operator()(GByteArray* bytes) const { g_byte_array_unref(bytes); }

MimeBody::MimeBody(const MimeHeaders& headers) { Restart(headers); }

void MimeBody::Append(std::string_view bytes) {
  g_byte_array_append(bytes_.get(), reinterpret_cast<const guint8*>(bytes.data()),
                      static_cast<guint>(bytes.size()));
  if (bytes_->len > room_) room_ = bytes_->len;
}

void MimeBody::Restart(const MimeHeaders& headers) {
  headers_ = headers;
  dropped_ = 0;
  part_lines_ = 0;
  line_start_ = true;
  has_parts_ = !IsSingleTextPart(headers);
  returned_message_id_.clear();
  TrimRoom(kKeptBodyRoom);
  if (bytes_ == nullptr) bytes_.reset(g_byte_array_new());
  g_byte_array_set_size(bytes_.get(), 0);
  ParserOptions();
  if (!headers.ContentType.empty()) {
    Append("Content-Type: ");
    Append(headers.ContentType);
    Append("\n");
  }
  if (!headers.TransferEncoding.empty()) {
    Append("Content-Transfer-Encoding: ");
    Append(headers.TransferEncoding);
    Append("\n");
  }
  Append("\n");
  header_size_ = bytes_->len;
}

void MimeBody::TrimRoom(std::size_t kept) {
  if (room_ <= kept) return;
  bytes_.reset();
  room_ = 0;
  header_size_ = 0;
}

void MimeBody::AppendPiece(std::string_view piece, bool ends) {
  const std::size_t size = piece.size() + (ends ? 1 : 0);
  const bool starts_line = line_start_;
  line_start_ = ends;
  if (has_parts_ && starts_line && piece.starts_with("--")) ++part_lines_;
  if (dropped_ != 0 || BodySize() + size >= kMaxBodySize || part_lines_ > kMaxPartLines) {
    dropped_ += size;
    return;
  }
  Append(piece);
  if (ends) Append("\n");
}

std::size_t MimeBody::BodySize() const {
  return bytes_ == nullptr ? 0 : bytes_->len - header_size_;
}

std::size_t MimeBody::ParseCost() const {
  return BodySize() + std::min(part_lines_, kMaxPartLines) * kPartObjectBytes;
}

std::string MimeBody::TakeCp866(std::string_view configured, const AttachmentFiles* files) {
  if (bytes_ == nullptr) Restart(headers_);
  const std::string_view raw =
      std::string_view(reinterpret_cast<const char*>(bytes_->data), bytes_->len)
          .substr(header_size_);
  if (IsSingleTextPart(headers_)) {
    std::string text = SinglePartCp866(headers_, raw, configured);
    NormalizeLines(&text);
    AppendDroppedLine(dropped_, &text);
    return text;
  }
  // The parts refer into the body instead of copying it.
  GByteArray* bytes = bytes_.get();
  GMimeStream* stream = g_mime_stream_mem_new_with_byte_array(bytes);
  g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream), FALSE);
  GMimeParser* parser = ReusedParser();
  g_mime_parser_init_with_stream(parser, stream);
  g_mime_parser_set_persist_stream(parser, TRUE);
  GMimeObject* top = g_mime_parser_construct_part(parser, ParserOptions());
  std::string text;
  Walk(top, Reading{configured, files}, 0, &text);
  returned_message_id_.clear();
  if (top != nullptr && IsDeliveryReport(top)) returned_message_id_ = ReportedMessageId(top);
  if (top != nullptr) g_object_unref(top);
  NormalizeLines(&text);
  if (text.empty()) {
    // Nothing could be decoded: the body as it came, in its likely set.
    AppendAsCp866(raw, "", configured, &text);
    NormalizeLines(&text);
  }
  g_mime_parser_init_with_stream(parser, EmptyStream());
  g_object_unref(stream);
  TrimRoom(kKeptBodyRoom);
  AppendDroppedLine(dropped_, &text);
  return text;
}

}  // namespace zelta::mime
