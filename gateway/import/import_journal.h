// The import's journal: what an import in hand has made, on disk (the
// configuration's ImportJournalFile) from the moment its working packet is
// complete until the mail it took has left the mailbox, so that a run killed
// anywhere in between is finished or undone by the next (import_recovery.h).
#ifndef GATEWAY_IMPORT_IMPORT_JOURNAL_H_
#define GATEWAY_IMPORT_IMPORT_JOURNAL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelta {

struct ImportJournal {
  // The mailbox's host path; empty for a packet of returned messages only.
  std::string Mailbox;
  std::uint64_t Size = 0;            // the mailbox's first bytes that are in the packet
  std::uint32_t Crc = 0;             // their CRC-32
  std::string WorkingPacket;         // the packet's ".ppp" name
  std::vector<std::string> Returns;  // names of the return packets in it

  bool operator==(const ImportJournal&) const = default;
};

// The CRC-32 of more bytes after those of crc (0 to begin).
std::uint32_t ExtendCrc(std::uint32_t crc, const void* bytes, std::size_t count);

// Text with every name length-prefixed (names may hold any byte), closed by
// an end line, so that a journal cut short by a kill is told from one whole.
std::string EncodeImportJournal(const ImportJournal& journal);
// False when the bytes are not a whole journal.
bool DecodeImportJournal(std::string_view bytes, ImportJournal* journal);

enum class JournalState { kEmpty, kFound, kFailed };

// kEmpty for a missing or empty file, and for one cut short: its packet was
// never renamed, as that comes only after the journal is on disk.
// kFailed with *dos_error when the file cannot be read.
JournalState ReadImportJournal(std::string_view name, ImportJournal* journal, int* dos_error);
// Writes the journal and waits until the disk holds it.
bool WriteImportJournal(std::string_view name, const ImportJournal& journal, int* dos_error);
// Leaves the file empty, on disk.
bool ClearImportJournal(std::string_view name, int* dos_error);

}  // namespace zelta

#endif  // GATEWAY_IMPORT_IMPORT_JOURNAL_H_
