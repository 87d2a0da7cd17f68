// The text of the instruction-count drivers (small_calls.cpp, step_counts.cpp): uSize
// lowercase letters from a fixed linear congruential sequence, the same on every machine.
// *puState is the sequence's state (977 to begin), left where the text ends for more draws.

#ifndef K_MEMORY_BENCH_LOWERCASE_TEXT_H_
#define K_MEMORY_BENCH_LOWERCASE_TEXT_H_

#include <stddef.h>

#include <string>

inline char LowercaseLetter(unsigned* puState) {
  *puState = *puState * 1103515245u + 12345u;
  return static_cast<char>('a' + (*puState >> 16) % 26);
}

inline std::string LowercaseText(size_t uSize, unsigned* puState) {
  std::string text(uSize, 'a');
  for (char& c : text) c = LowercaseLetter(puState);
  return text;
}

#endif  // K_MEMORY_BENCH_LOWERCASE_TEXT_H_
