// The serials of a configuration kept in a small file, so that they never
// repeat from one run to the next and need not wait for the clock. The file
// holds the end of the last block of serials that a run reserved; a run
// takes the file's lock for as long as it lives, so runs of the same
// configuration follow one another.
//
// Invariant: no serial is handed out before the end of its block is on the
// disk, so every serial handed out is at most the stored one. A run starts
// after the stored serial (and never behind the clock), so no serial repeats
// while the file lives, however the runs end; a killed run only leaves the
// rest of its block unused.
#ifndef GATEWAY_PACKETS_SERIAL_STORE_H_
#define GATEWAY_PACKETS_SERIAL_STORE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/short_string.h"

namespace zelta {

// The file's text: the serial as 16 lower-case hexadecimal digits and LF.
std::string EncodeStoredSerial(std::uint64_t serial);
// Nothing for a text of any other form (an empty or damaged file).
std::optional<std::uint64_t> DecodeStoredSerial(std::string_view text);

// The first serial of a run: past the stored one and not behind the clock.
std::uint64_t FirstSerial(std::optional<std::uint64_t> stored, std::uint64_t clock_units);

// Blocks grow from kFirstBlock by doubling up to kLargestBlock: a run of one
// message syncs once and skips few serials, a large run syncs a few times.
inline constexpr std::uint64_t kFirstBlock = 64;
inline constexpr std::uint64_t kLargestBlock = 65536;

class SerialStore {
 public:
  SerialStore() = default;
  ~SerialStore() { Close(); }
  SerialStore(const SerialStore&) = delete;
  SerialStore& operator=(const SerialStore&) = delete;

  // Opens (or makes) the file and waits for its lock, which is then held
  // until Close even when no serial can be given (IsLocked). False when
  // the file cannot be made, locked or read, holds more than a stored
  // serial (it is then never written), or the first block cannot be
  // written; *dos_error is then the reason, 0 for a file not of ours.
  bool Open(const common::ShortString& name, std::uint64_t clock_units, int* dos_error);
  // The next serial; nothing when the next block cannot be written, and
  // from then on (Last() is then the last serial handed out).
  std::optional<std::uint64_t> Take();
  void Close();
  bool IsLocked() const { return fd_ >= 0; }
  std::uint64_t Last() const { return next_ - 1; }

 private:
  bool Reserve(int* dos_error);

  int fd_ = -1;
  bool usable_ = false;
  std::uint64_t next_ = 1;      // the serial Take gives next
  std::uint64_t reserved_ = 0;  // the end of the block on the disk
  std::uint64_t block_ = kFirstBlock;
};

}  // namespace zelta

#endif  // GATEWAY_PACKETS_SERIAL_STORE_H_
