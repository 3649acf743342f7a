#include "gateway/packets/message_serial.h"

#include <string>
#include <string_view>

#include "common/calendar.h"
#include "common/cp866.h"
#include "common/files.h"
#include "common/text.h"
#include "gateway/packets/serial_store.h"

namespace zelta {
namespace {

using common::operator""_cp866;

// clang 14 cannot build a std::string straight from the literal operator.
constexpr std::string_view kNotSerialFile = "Не файл номеров: "_cp866;
constexpr std::string_view kCannotWrite = "Как записать "_cp866;

SerialCounter g_serials;
SerialStore g_store;
bool g_from_store = false;

common::ShortString SerialText(std::uint64_t serial) {
  return common::LongToHex(static_cast<std::uint32_t>(serial));
}

}  // namespace

std::uint64_t SerialUnits(const platform::ClockReading& now) {
  std::int64_t days = common::DaysFromCivil(now.Year, now.Month, now.Day);
  std::int64_t seconds = ((days * 24 + now.Hour) * 60 + now.Minute) * 60 + now.Second;
  std::int64_t units =
      seconds * kSerialUnitsPerSecond + now.Hundredths * kSerialUnitsPerSecond / 100;
  return units < 0 ? 0 : static_cast<std::uint64_t>(units);
}

std::optional<std::uint64_t> SerialCounter::Take(std::uint64_t now) {
  if (!seeded_) {
    Seed(now);
    return std::nullopt;
  }
  if (now > read_) read_ = now;
  if (last_ == now) return std::nullopt;
  return ++last_;
}

void SeedMessageSerial() { g_serials.Seed(SerialUnits(platform::ReadUtcClock())); }

bool OpenSerialStore(const common::ShortString& name, common::Failure* failure) {
  int dos_error = 0;
  g_from_store = g_store.Open(name, SerialUnits(platform::ReadUtcClock()), &dos_error);
  if (g_from_store) return true;
  if (dos_error != 0)
    return common::Fail(failure, common::FileFailure(kCannotWrite, name.view(), dos_error));
  return common::Fail(
      failure,
      common::Failure{std::string(kNotSerialFile) + common::ShownName(name.view()), name.str(), 0});
}

// The clock is read only when the units of the last reading are used up.
common::ShortString NextMessageSerial() {
  if (g_from_store) {
    if (std::optional<std::uint64_t> serial = g_store.Take()) return SerialText(*serial);
    // The store failed: the clock goes on from past its last serial.
    g_from_store = false;
    std::uint64_t now = SerialUnits(platform::ReadUtcClock());
    g_serials.Seed(g_store.Last() > now ? g_store.Last() : now);
  }
  if (std::optional<std::uint64_t> serial = g_serials.TakeRead()) return SerialText(*serial);
  for (;;) {
    std::optional<std::uint64_t> serial = g_serials.Take(SerialUnits(platform::ReadUtcClock()));
    if (serial) return SerialText(*serial);
    platform::PauseForClock();
  }
}

}  // namespace zelta
