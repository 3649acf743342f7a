// Bytes tested and changed 16 or 32 at a time, as vectors (a compiler
// extension of GCC and Clang): a 32-byte vector is one register where the
// processor has them and two where not.
#ifndef COMMON_BYTE_VECTORS_H_
#define COMMON_BYTE_VECTORS_H_

#include <bit>
#include <cstdint>
#include <cstring>

namespace common {

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Bytes32 = std::uint8_t __attribute__((vector_size(32)));

// Vectors go by reference: a 32-byte vector passed by value would depend on
// the processor's registers.

// Every lane c (a scalar operand of a vector operation stands for all lanes).
template <class Vector>
void Splat(std::uint8_t c, Vector* v) {
  *v = Vector{} + c;
}

// The 0-based index of the first marked byte of a comparison mask, or the
// vector's size.
template <class Vector>
int FirstMarked(const Vector& marks) {
  constexpr int kWords = sizeof(Vector) / 8;
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t words[kWords];
    std::memcpy(words, &marks, sizeof words);
    for (int i = 0; i < kWords; ++i)
      if (words[i] != 0) return i * 8 + std::countr_zero(words[i]) / 8;
    return static_cast<int>(sizeof(Vector));
  }
  for (int i = 0; i < static_cast<int>(sizeof(Vector)); ++i)
    if (marks[i] != 0) return i;
  return static_cast<int>(sizeof(Vector));
}

// True when a comparison mask marks any byte.
template <class Vector>
bool AnyMarked(const Vector& marks) {
  constexpr int kWords = sizeof(Vector) / 8;
  std::uint64_t words[kWords];
  std::memcpy(words, &marks, sizeof words);
  std::uint64_t any = 0;
  for (std::uint64_t word : words) any |= word;
  return any != 0;
}

}  // namespace common

#endif  // COMMON_BYTE_VECTORS_H_
