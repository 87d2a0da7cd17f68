// A program that uses an installed k_memory, the way a caller's project would: it must compile
// against the installed header, link the installed library and run.

#include <stdio.h>

#include <k_memory.h>

int main() {
  const unsigned char pattern[] = {'a', 'b'};
  KMemory kMem(5, pattern, sizeof pattern);
  if (kMem.SizeGet() != 5 || kMem[4] != 'a') return 1;
  if (kMem.SizeSet(KMemory::SizeToEnd) != KMemory::ErrorCode_Allocation) return 1;
  // The variant that was linked in, which the package tests check.
  printf("k_memory consumer: %llu bytes, %c%c%c%c%c, %s library\n", kMem.SizeGet(), kMem[0],
         kMem[1], kMem[2], kMem[3], kMem[4], kMem.VersionStaticGet() ? "static" : "shared");
  return 0;
}
