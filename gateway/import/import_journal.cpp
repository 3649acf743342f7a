#include "gateway/import/import_journal.h"

#include <libdeflate.h>

#include <charconv>

#include "platform/file_io.h"
#include "platform/state_file.h"

namespace zelta {
namespace {

constexpr std::string_view kFirstLine = "zelta import journal 1\n";
constexpr std::string_view kEndLine = "end\n";
// Far more than a journal holds: a mailbox path, a packet name and the
// names of at most kMaxReturnsPerPacket returns.
constexpr std::size_t kMaxJournalBytes = 1024 * 1024;

void PutNumber(std::string* out, std::string_view key, std::uint64_t value) {
  *out += key;
  *out += ' ';
  *out += std::to_string(value);
  *out += '\n';
}

void PutName(std::string* out, std::string_view key, std::string_view name) {
  PutNumber(out, key, name.size());
  out->pop_back();
  *out += ' ';
  *out += name;
  *out += '\n';
}

// Reads the journal's lines in order; any surprise makes it unreadable.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  bool Literal(std::string_view text) {
    if (!rest_.starts_with(text)) return false;
    rest_.remove_prefix(text.size());
    return true;
  }
  bool Key(std::string_view key) {
    return rest_.starts_with(key) && rest_.size() > key.size() && rest_[key.size()] == ' ' &&
           Literal(key) && Literal(" ");
  }
  bool Number(std::uint64_t* value) {
    auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), *value);
    if (error != std::errc() || end == rest_.data()) return false;
    rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()));
    return true;
  }
  bool NumberLine(std::string_view key, std::uint64_t* value) {
    return Key(key) && Number(value) && Literal("\n");
  }
  bool NameLine(std::string_view key, std::string* name) {
    std::uint64_t size = 0;
    if (!Key(key) || !Number(&size) || !Literal(" ") || size > rest_.size()) return false;
    name->assign(rest_.substr(0, size));
    rest_.remove_prefix(size);
    return Literal("\n");
  }
  bool AtKey(std::string_view key) const {
    return rest_.starts_with(key) && rest_.size() > key.size() && rest_[key.size()] == ' ';
  }
  bool Done() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

}  // namespace

// libdeflate rather than zlib, here and for Message-Id CRCs: the same
// CRC-32 values, and it summed the 200 MB benchmark mailbox in 256 KB pieces
// in 0.016 s against zlib's 0.036 s (one core), which the mailbox reader
// pays on every import.
std::uint32_t ExtendCrc(std::uint32_t crc, const void* bytes, std::size_t count) {
  return libdeflate_crc32(crc, bytes, count);
}

std::string EncodeImportJournal(const ImportJournal& journal) {
  std::string out(kFirstLine);
  PutName(&out, "mailbox", journal.Mailbox);
  PutNumber(&out, "size", journal.Size);
  PutNumber(&out, "crc", journal.Crc);
  PutName(&out, "packet", journal.WorkingPacket);
  for (const std::string& name : journal.Returns) PutName(&out, "return", name);
  out += kEndLine;
  return out;
}

bool DecodeImportJournal(std::string_view bytes, ImportJournal* journal) {
  Reader in(bytes);
  ImportJournal read;
  std::uint64_t crc = 0;
  if (!in.Literal(kFirstLine) || !in.NameLine("mailbox", &read.Mailbox) ||
      !in.NumberLine("size", &read.Size) || !in.NumberLine("crc", &crc) || crc > UINT32_MAX ||
      !in.NameLine("packet", &read.WorkingPacket))
    return false;
  read.Crc = static_cast<std::uint32_t>(crc);
  while (in.AtKey("return")) {
    read.Returns.emplace_back();
    if (!in.NameLine("return", &read.Returns.back())) return false;
  }
  if (!in.Literal(kEndLine) || !in.Done()) return false;
  *journal = std::move(read);
  return true;
}

JournalState ReadImportJournal(std::string_view name, ImportJournal* journal, int* dos_error) {
  int error = 0;
  const int fd = platform::OpenFile(name, platform::kOpenRead, &error);
  if (fd < 0) {
    if (error == platform::kDosFileNotFound || error == platform::kDosPathNotFound)
      return JournalState::kEmpty;
    *dos_error = error;
    return JournalState::kFailed;
  }
  std::string bytes(kMaxJournalBytes, '\0');
  const long n = platform::ReadFile(fd, bytes.data(), bytes.size(), &error);
  platform::CloseFile(fd, &error);
  if (n < 0) {
    *dos_error = error;
    return JournalState::kFailed;
  }
  bytes.resize(static_cast<std::size_t>(n));
  return DecodeImportJournal(bytes, journal) ? JournalState::kFound : JournalState::kEmpty;
}

namespace {

bool WriteJournalBytes(std::string_view name, std::string_view bytes, int* dos_error) {
  const int fd = platform::OpenStateFile(name, dos_error);
  if (fd < 0) return false;
  const bool written = platform::WriteStateFile(fd, bytes, dos_error);
  int ignored = 0;
  platform::CloseFile(fd, &ignored);
  return written;
}

}  // namespace

bool WriteImportJournal(std::string_view name, const ImportJournal& journal, int* dos_error) {
  return WriteJournalBytes(name, EncodeImportJournal(journal), dos_error);
}

bool ClearImportJournal(std::string_view name, int* dos_error) {
  return WriteJournalBytes(name, "", dos_error);
}

}  // namespace zelta
