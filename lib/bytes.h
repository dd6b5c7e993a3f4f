#ifndef TREE_TRAVERSAL_LIB_BYTES_H
#define TREE_TRAVERSAL_LIB_BYTES_H

// Copies of a few bytes. Internal to the libraries: never installed.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tree_traversal {

// Copies n bytes between blocks that do not overlap, as memcpy does, but
// inline where n is at most 16: most tokens are that short, and a call for
// each costs more than the copy. Two copies of a fixed size that overlap
// in the middle cover every length from the one to twice it.
inline void copyBytes(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

}  // namespace tree_traversal

#endif  // TREE_TRAVERSAL_LIB_BYTES_H
