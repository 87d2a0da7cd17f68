// Clearing of small fixed-size tables on the stack. Implementation details of k_memory; not
// exported.

#ifndef K_MEMORY_SRC_CONTENT_ZERO_BYTES_H_
#define K_MEMORY_SRC_CONTENT_ZERO_BYTES_H_

#include <stddef.h>
#include <string.h>

#include <utility>

namespace kmemory_internal {

// Clears the N bytes at p (N a multiple of 16) with 16-byte stores, written out rather than
// looped: the compilers turn a memset or a loop of a few hundred bytes into a string
// instruction, whose start-up costs more than the whole of these stores for the tables of a
// set or a list.
#if defined(__GNUC__)
typedef unsigned char ZeroVector __attribute__((vector_size(16), aligned(1), may_alias));
template <size_t... I>
inline void ZeroVectors(unsigned char* p, std::index_sequence<I...>) {
  const ZeroVector vZero = {};
  ((void)(*reinterpret_cast<ZeroVector*>(p + 16 * I) = vZero), ...);
}
template <size_t N>
inline void ZeroBytes(unsigned char* p) {
  static_assert(N % 16 == 0, "whole vectors");
  ZeroVectors(p, std::make_index_sequence<N / 16>());
}
#else
template <size_t N>
inline void ZeroBytes(unsigned char* p) {
  memset(p, 0, N);
}
#endif

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_CONTENT_ZERO_BYTES_H_
