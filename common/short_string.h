// The short string: at most 255 bytes of CP866 text, stored inline.
// Every operation that would grow it past 255 bytes cuts the result; every
// positional operation clamps the way the old run-time's Copy and Delete did,
// so nothing ever reads or writes outside the string.
#ifndef COMMON_SHORT_STRING_H_
#define COMMON_SHORT_STRING_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace common {

class ShortString {
 public:
  static constexpr std::size_t kCapacity = 255;

  // Only the first size() bytes are ever read, so nothing else is
  // initialised or copied: short strings are made and copied per line.
  ShortString() {}  // NOLINT: bytes_ is left uninitialised on purpose
  ShortString(const ShortString& other) : size_(other.size_) {
    std::memcpy(bytes_, other.bytes_, size_);
  }
  ShortString& operator=(const ShortString& other) {
    size_ = other.size_;
    std::memmove(bytes_, other.bytes_, size_);
    return *this;
  }
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: implicit on purpose
  ShortString(const char* text) : ShortString(std::string_view(text)) {}  // NOLINT

  void Assign(std::string_view text) {
    size_ = static_cast<std::uint8_t>(text.size() < kCapacity ? text.size() : kCapacity);
    if (size_ != 0) std::memcpy(bytes_, text.data(), size_);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return bytes_; }
  std::string_view view() const { return std::string_view(bytes_, size_); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  // 0-based access inside [0, size()).
  unsigned char operator[](std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }
  // 1-based access; 0 for a position outside the string.
  unsigned char At(int pos) const {
    return pos >= 1 && pos <= static_cast<int>(size_) ? static_cast<unsigned char>(bytes_[pos - 1])
                                                      : 0;
  }
  unsigned char Back() const {
    return size_ == 0 ? 0 : static_cast<unsigned char>(bytes_[size_ - 1]);
  }
  // Sets a byte at a 1-based position; ignored outside the string.
  void Set(int pos, unsigned char c) {
    if (pos >= 1 && pos <= static_cast<int>(size_)) bytes_[pos - 1] = static_cast<char>(c);
  }

  // Appends; returns false when something had to be cut.
  bool Append(std::string_view text) {
    std::size_t room = kCapacity - size_;
    std::size_t n = text.size() < room ? text.size() : room;
    if (n != 0) std::memcpy(bytes_ + size_, text.data(), n);
    size_ = static_cast<std::uint8_t>(size_ + n);
    return n == text.size();
  }
  bool Append(char c) {
    if (size_ == kCapacity) return false;
    bytes_[size_++] = c;
    return true;
  }
  bool Append(unsigned char c) { return Append(static_cast<char>(c)); }
  ShortString& operator+=(std::string_view text) {
    Append(text);
    return *this;
  }
  ShortString& operator+=(char c) {
    Append(c);
    return *this;
  }

  // Keeps at most the first n bytes.
  void Truncate(std::size_t n) {
    if (n < size_) size_ = static_cast<std::uint8_t>(n);
  }
  void Clear() { size_ = 0; }

  // The old Copy(s, pos, count): 1-based start, clamped on both ends.
  ShortString Copy(int pos, int count) const {
    if (pos < 1) pos = 1;
    if (count <= 0 || pos > static_cast<int>(size_)) return ShortString();
    int left = static_cast<int>(size_) - pos + 1;
    if (count > left) count = left;
    return ShortString(std::string_view(bytes_ + pos - 1, static_cast<std::size_t>(count)));
  }
  // From a 1-based position to the end.
  ShortString From(int pos) const { return Copy(pos, kCapacity); }

  // The old Delete(s, pos, count), clamped.
  void Delete(int pos, int count) {
    if (pos < 1 || count <= 0 || pos > static_cast<int>(size_)) return;
    int left = static_cast<int>(size_) - pos + 1;
    if (count > left) count = left;
    std::memmove(bytes_ + pos - 1, bytes_ + pos - 1 + count,
                 static_cast<std::size_t>(left - count));
    size_ = static_cast<std::uint8_t>(size_ - count);
  }

  // 1-based position of the first occurrence of text, 0 when absent.
  int Pos(std::string_view text) const {
    std::size_t at = view().find(text);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
  }
  bool Contains(std::string_view text) const { return view().find(text) != std::string_view::npos; }
  bool StartsWith(std::string_view text) const { return view().substr(0, text.size()) == text; }

  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const ShortString& a, const char* b) { return a.view() == b; }
  friend ShortString operator+(ShortString a, std::string_view b) {
    a.Append(b);
    return a;
  }
  friend ShortString operator+(ShortString a, const ShortString& b) {
    a.Append(b.view());
    return a;
  }
  // Without this a literal would convert both to string_view and ShortString.
  friend ShortString operator+(ShortString a, const char* b) {
    a.Append(std::string_view(b));
    return a;
  }
  friend ShortString operator+(ShortString a, char b) {
    a.Append(b);
    return a;
  }

 private:
  std::uint8_t size_ = 0;
  char bytes_[kCapacity];
};

// Concatenation that starts from a plain view ("text"_cp866 + name).
inline ShortString operator+(std::string_view a, const ShortString& b) {
  ShortString s(a);
  s.Append(b.view());
  return s;
}
inline ShortString operator+(const char* a, const ShortString& b) {
  return std::string_view(a) + b;
}

}  // namespace common

#endif  // COMMON_SHORT_STRING_H_
