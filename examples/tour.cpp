// A short tour of k_memory: build a buffer, resize it with fills, and work on it in place.

#include <stdio.h>

#include "k_memory.h"

namespace {

const char* StatusName(int lStatus) {
  switch (lStatus) {
    case KMemory::ObjectStatus_Free: return "free";
    case KMemory::ObjectStatus_Empty: return "empty";
    case KMemory::ObjectStatus_Enable: return "holding bytes";
    default: return "unknown";
  }
}

void Show(const char* pszWhat, const KMemory& kMem) {
  printf("%-44s %-14s %2llu byte(s):", pszWhat, StatusName(kMem.ObjectStatusGet()),
         kMem.SizeGet());
  for (unsigned long long i = 0; i < kMem.SizeGet(); ++i) printf(" %02X", kMem[i]);
  printf("\n");
}

// Any failure is a result code; the tour stops at the first one.
bool Check(int lResult, const char* pszWhat) {
  if (lResult == KMemory::ErrorCode_None) return true;
  fprintf(stderr, "%s failed with result code %d\n", pszWhat, lResult);
  return false;
}

}  // namespace

int main() {
  KMemory kMem;
  Show("A new object", kMem);

  if (!Check(kMem.SizeSet(4, static_cast<unsigned char>(0x41)), "SizeSet")) return 1;
  Show("SizeSet(4, 0x41)", kMem);

  const unsigned char pattern[] = {1, 2, 3};
  if (!Check(kMem.SizeSet(10, pattern, sizeof pattern), "SizeSet")) return 1;
  Show("SizeSet(10, pattern 01 02 03): from the old end", kMem);

  *kMem.PointerUShortGet(0) = 0xBEEF;
  Show("*PointerUShortGet(0) = 0xBEEF (host order)", kMem);

  unsigned long long ullRest = 0;
  if (!Check(kMem.SizeGet(&ullRest, 6), "SizeGet")) return 1;
  printf("SizeGet(&rest, 6) leaves %llu byte(s) from offset 6\n", ullRest);
  printf("OffsetStatusSizeGet(6, 5) = %d (4: the range runs past the end)\n",
         kMem.OffsetStatusSizeGet(6, 5));

  const int lRefused = kMem.SizeSet(KMemory::SizeToEnd);
  printf("SizeSet(2^64 - 1) = %d (refused; the object is unchanged)\n", lRefused);
  if (lRefused != KMemory::ErrorCode_Allocation) return 1;

  if (!Check(kMem.SizeSet(3, static_cast<unsigned char>(0xEE)), "SizeSet")) return 1;
  Show("SizeSet(3, 0xEE): the cut-off tail is wiped", kMem);

  if (!Check(kMem.Empty(), "Empty")) return 1;
  Show("Empty()", kMem);
  kMem.Free();
  Show("Free()", kMem);
  return 0;
}
