#ifndef TREE_TRAVERSAL_LIB_BYTES_H
#define TREE_TRAVERSAL_LIB_BYTES_H

// Copies of a few bytes. Internal to the libraries: never installed.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tree_traversal {

// Copies n bytes, from sizeof(Word) to twice that, as two copies of a
// Word that overlap in the middle.
template <class Word>
void copyOverlapping(char* to, const char* from, std::size_t n) {
  Word head{};
  Word tail{};
  std::memcpy(&head, from, sizeof(Word));
  std::memcpy(&tail, from + n - sizeof(Word), sizeof(Word));
  std::memcpy(to, &head, sizeof(Word));
  std::memcpy(to + n - sizeof(Word), &tail, sizeof(Word));
}

// Copies n bytes between blocks that do not overlap, as memcpy does, but
// inline where n is at most 16: most tokens are that short, and a call for
// each costs more than the copy.
inline void copyBytes(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    copyOverlapping<std::uint64_t>(to, from, n);
  } else if (n >= 4) {
    copyOverlapping<std::uint32_t>(to, from, n);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// How many of the 8 bytes at p, from the first, are bytes of a word (a
// letter, a digit, '_' or '.', as isWordByte has them): 8 where all are.
// Without a branch on each byte, as a run's end, which comes after any
// number of them, would be mispredicted: each byte's high bit is set, in
// one 64-bit word, where the byte lies in each range.
inline unsigned leadingWordBytes(const char* p) {
  std::uint64_t x = 0;
  std::memcpy(&x, p, 8);
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  constexpr std::uint64_t kHigh = 0x8080808080808080U;
  const std::uint64_t low = x & ~kHigh;  // each byte's low seven bits
  // Where lo <= b <= hi, for bytes b below 0x80: no sum carries into the
  // next byte.
  const auto within = [](std::uint64_t b, std::uint64_t lo, std::uint64_t hi) {
    return (b + (0x80 - lo) * kOnes) & ~(b + (0x7f - hi) * kOnes) & kHigh;
  };
  const std::uint64_t word = (within(low | (0x20 * kOnes), 'a', 'z') | within(low, '0', '9') |
                              within(low, '_', '_') | within(low, '.', '.')) &
                             ~x;  // and ASCII
  const std::uint64_t refused = ~word & kHigh;
  if (refused == 0) {
    return 8;
  }
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return static_cast<unsigned>(__builtin_clzll(refused)) / 8;
#else
  return static_cast<unsigned>(__builtin_ctzll(refused)) / 8;
#endif
}

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_BYTES_H
