#include "common/files.h"

#include <cstdint>

#include "common/calendar.h"
#include "common/text.h"
#include "common/text_scan.h"
#include "platform/ascii_case.h"
#include "platform/clock.h"
#include "platform/dir_search.h"
#include "platform/environment.h"
#include "platform/file_io.h"
#include "platform/host_path.h"

namespace common {

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  std::uint8_t attributes = 0;
  int dos_error = 0;
  if (!platform::GetFileAttributes(name, &attributes, &dos_error)) return false;
  return (attributes & (platform::kAttrFolder | platform::kAttrVolume)) == 0;
}

std::string TempDir() {
  // As WithBackslash, but not cut: TEMP may be longer than a short string.
  std::string temp = platform::GetEnvironment("TEMP");
  if (!temp.empty() && temp.back() != ':' && temp.back() != '\\') temp += '\\';
  return temp;
}

std::string ShownName(std::string_view name) { return platform::ShownPath(name); }

bool CreateUniqueFile(std::string_view prefix, std::string_view suffix, std::string* name,
                      int* dos_error, bool (*also_taken)(std::string_view name),
                      std::uint16_t create_mode) {
  for (;;) {
    *name = std::string(prefix);
    *name += platform::LowerAsciiText((TimeStampHex() + suffix).view());
    if (also_taken == nullptr || !also_taken(*name)) {
      int error = 0;
      int fd = platform::OpenFile(*name, create_mode, &error);
      if (fd >= 0) {
        platform::CloseFile(fd, &error);
        return true;
      }
      if (error != platform::kDosFileExists) {
        *dos_error = error;
        return false;
      }
    }
    // The same name comes again until the clock moves on.
    platform::PauseForClock();
  }
}

std::string WriteUniqueFile(std::string_view prefix, std::string_view suffix,
                            std::string_view bytes, int* dos_error) {
  for (;;) {
    std::string name(prefix);
    name += platform::LowerAsciiText((TimeStampHex() + suffix).view());
    // Written through the descriptor of the exclusive create: the name is
    // never opened again, so nothing put in its place is written to.
    const int fd = platform::OpenFile(name, platform::kOpenCreateNewShared, dos_error);
    if (fd < 0 && *dos_error == platform::kDosFileExists) {
      platform::PauseForClock();
      continue;
    }
    if (fd < 0) return std::string();
    int error = 0;
    const bool written = platform::WriteFileAt(fd, 0, bytes.data(), bytes.size(), &error);
    const bool closed = platform::CloseFile(fd, written ? &error : dos_error);
    if (written && closed) return name;
    if (!written) *dos_error = error;
    int ignored = 0;
    platform::DeleteFile(name, &ignored);
    return std::string();
  }
}

bool CreateLockedUniqueFile(std::string_view prefix, std::string_view suffix, std::string* name,
                            int* lock_fd, int* dos_error, bool (*also_taken)(std::string_view name),
                            std::uint16_t create_mode) {
  for (;;) {
    *lock_fd = -1;
    if (!CreateUniqueFile(prefix, suffix, name, dos_error, also_taken, create_mode)) return false;
    int error = 0;
    *lock_fd = platform::LockFile(*name, &error);
    if (*lock_fd >= 0 && platform::FileIsLinked(*lock_fd)) return true;
    const bool removed = *lock_fd >= 0 || error == platform::kDosFileNotFound;
    platform::UnlockFile(*lock_fd);
    *lock_fd = -1;
    if (!removed) {
      *dos_error = error;
      return false;
    }
  }
}

bool IsUniqueFileName(std::string_view name, std::string_view suffix) {
  constexpr std::size_t kStampLength = 8;
  if (name.size() != kStampLength + suffix.size()) return false;
  for (std::size_t i = 0; i < kStampLength; ++i)
    if (HexValue(static_cast<unsigned char>(name[i])) < 0) return false;
  return Cp437UpperText(ShortString(name.substr(kStampLength))) ==
         Cp437UpperText(ShortString(suffix));
}

void RemoveUnheldFiles(std::string_view folder, std::string_view suffix) {
  const std::string pattern = std::string(folder) + "*" + std::string(suffix);
  for (const platform::DirEntry& entry :
       platform::SearchDirectory(pattern, platform::SearchKind::kOrdinaryFiles)) {
    if (!IsUniqueFileName(entry.Name, suffix)) continue;
    const std::string path = std::string(folder) + entry.Name;
    int dos_error = 0;
    int lock = platform::TryLockFile(path, &dos_error);
    if (lock < 0) continue;
    platform::DeleteFile(path, &dos_error);
    platform::UnlockFile(lock);
  }
}

}  // namespace common
