// The serial numbers of the MSGID kludges, from the serial store when there
// is one (serial_store.h), otherwise from the clock. A serial counts 1/32 seconds of
// the UTC clock: each run may hand out every unit after its start once, up
// to the present, and waits for the clock when it has used them all. Serials
// thus rise strictly within a run, and a later run (started after the last
// serial of the earlier one was taken) never repeats one while the clock
// moves forward. Eight hexadecimal digits last 4.25 years before they come
// round again; a run can sustain 32 messages a second, more in bursts after
// idle time.
#ifndef GATEWAY_PACKETS_MESSAGE_SERIAL_H_
#define GATEWAY_PACKETS_MESSAGE_SERIAL_H_

#include <cstdint>
#include <optional>

#include "common/failure.h"
#include "common/short_string.h"
#include "platform/clock.h"

namespace zelta {

inline constexpr int kSerialUnitsPerSecond = 32;

// The reading (a UTC one) as serial units since 1970-01-01 00:00.
std::uint64_t SerialUnits(const platform::ClockReading& now);

// The rule behind the serials, without the clock.
class SerialCounter {
 public:
  // The units up to and including now belong to earlier runs.
  void Seed(std::uint64_t now) {
    last_ = now;
    read_ = now;
    seeded_ = true;
  }
  // The next serial at the clock reading now, or nothing when every unit up
  // to now is used and the caller must wait for the clock. A clock set back
  // does not stop the run: the serials go on rising from the last one.
  std::optional<std::uint64_t> Take(std::uint64_t now);
  // The next serial without a new reading, while the counter is behind the
  // latest reading it was given: such a serial is never ahead of the clock.
  // Nothing when it has caught up and Take needs the clock again.
  std::optional<std::uint64_t> TakeRead() {
    if (!seeded_ || last_ >= read_) return std::nullopt;
    return ++last_;
  }

 private:
  std::uint64_t last_ = 0;
  std::uint64_t read_ = 0;  // the latest clock reading seen
  bool seeded_ = false;
};

// Starts the process-wide serials at the present; called once at start.
void SeedMessageSerial();
// From now on the serials come from the store file name (SerialStore),
// whose lock the process then holds to its end: a second run of the same
// configuration waits here. False with the failure when the file cannot be
// made or written ("Как записать NAME? (reason)") or is not one of ours
// ("Не файл номеров: NAME", DosError 0); the clock-paced serials above then
// go on, correct but slower, for a caller that chooses to run without the
// store.
bool OpenSerialStore(const common::ShortString& name, common::Failure* failure);
// The next serial in eight upper-case hexadecimal digits (the low 32 bits
// of the count).
common::ShortString NextMessageSerial();

}  // namespace zelta

#endif  // GATEWAY_PACKETS_MESSAGE_SERIAL_H_
