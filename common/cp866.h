// CP866, the code page of all data and of the system's own texts.
// The Russian texts stay readable in the source as UTF-8 literals and are
// turned into CP866 bytes at compile time: "Ошибка"_cp866 is a string_view
// of static CP866 bytes.
#ifndef COMMON_CP866_H_
#define COMMON_CP866_H_

#include <cstddef>
#include <string_view>

#include "common/text_scan.h"
#include "platform/cp866_glyphs.h"

namespace common {

using platform::Cp866FromUnicode;
using platform::kCp866Glyphs;

namespace internal {

template <std::size_t N>
struct Utf8Literal {
  char text[N] = {};
  consteval Utf8Literal(const char (&s)[N]) {  // NOLINT: implicit for the literal operator
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

template <std::size_t N>
struct Cp866Bytes {
  char bytes[N] = {};
  std::size_t size = 0;
};

template <std::size_t N>
consteval Cp866Bytes<N> ToCp866(const Utf8Literal<N>& lit) {
  Cp866Bytes<N> out;
  const std::string_view text(lit.text, N - 1);  // without the literal's NUL
  for (std::size_t i = 0; i < text.size();)
    out.bytes[out.size++] = static_cast<char>(Cp866FromUnicode(DecodeUtf8(text, &i)));
  return out;
}

template <Utf8Literal L>
inline constexpr auto kCp866Literal = ToCp866(L);

}  // namespace internal

// "Ничего"_cp866: the CP866 bytes of a UTF-8 literal, converted at compile time.
template <internal::Utf8Literal L>
constexpr std::string_view operator""_cp866() {
  return std::string_view(internal::kCp866Literal<L>.bytes, internal::kCp866Literal<L>.size);
}

}  // namespace common

#endif  // COMMON_CP866_H_
