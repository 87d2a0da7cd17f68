// Byte suppressions under a refusing heap, call by call: what ByteSuppress and BytesSuppress
// leave when the heap refuses the block they ask for last (the zero-byte block when every byte
// goes, the shrunk block otherwise). Links the library's objects with the wrapped heap of the
// fuzz programs; a plain program, so that it runs wherever they build.

#include <stdio.h>
#include <string.h>

#include <string>

#include "heap_hook.h"
#include "k_memory.h"

namespace {

int g_lFailures = 0;

void Check(bool bCondition, const char* pszCase, const char* pszWhat) {
  if (bCondition) return;
  fprintf(stderr, "FAILED %s: %s\n", pszCase, pszWhat);
  ++g_lFailures;
}

std::string Content(const KMemory& kMem, unsigned long long ullSize) {
  return std::string(static_cast<const char*>(kMem.PointerGet()), ullSize);
}

}  // namespace

int main() {
  KMemoryDebugReceiverSet([](const char*, void*) {}, nullptr);
  struct Case {
    const char* pszName;
    const char* pszContent;
    const char* pszSet;  // the set for BytesSuppress; null: ByteSuppress of ucByte
    unsigned char ucByte;
    bool bRefuse;
    int lResult;
    int lStatus;
    unsigned long long ullSize;
    const char* pszKept;  // the first bytes afterwards
    unsigned long long ullCount;
  };
  const Case cases[] = {
      {"ByteSuppressEveryByte", "aaaa", nullptr, 'a', false, KMemory::ErrorCode_None,
       KMemory::ObjectStatus_Empty, 0, "", 4},
      {"ByteSuppressEveryByteZeroBlockRefused", "aaaa", nullptr, 'a', true, KMemory::ErrorCode_None,
       KMemory::ObjectStatus_Empty, 0, "", 4},
      {"BytesSuppressEveryByte", "abab", "ab", 0, false, KMemory::ErrorCode_None,
       KMemory::ObjectStatus_Empty, 0, "", 4},
      {"BytesSuppressEveryByteZeroBlockRefused", "abab", "ab", 0, true, KMemory::ErrorCode_None,
       KMemory::ObjectStatus_Empty, 0, "", 4},
      {"ByteSuppressShrinkRefused", "abca", nullptr, 'a', true, KMemory::ErrorCode_Allocation,
       KMemory::ObjectStatus_Enable, 4, "bc", 2},
      {"BytesSuppressShrinkRefused", "axbyc", "xy", 0, true, KMemory::ErrorCode_Allocation,
       KMemory::ObjectStatus_Enable, 5, "abc", 2},
  };
  for (const Case& c : cases) {
    KMemory kMem(c.pszContent, strlen(c.pszContent));
    const void* pOldBlock = kMem.PointerGet();
    unsigned long long ullCount = 99;
    kmemory_fuzz::HeapRefusalArm(c.bRefuse ? 1 : 0, false);
    const int lResult =
        c.pszSet == nullptr
            ? kMem.ByteSuppress(&ullCount, c.ucByte, 0, KMemory::SizeToEnd)
            : kMem.BytesSuppress(&ullCount, c.pszSet, strlen(c.pszSet), 0, KMemory::SizeToEnd);
    const bool bRefused = kmemory_fuzz::HeapRefusedGet() != 0;
    kmemory_fuzz::HeapRefusalArm(0, false);
    Check(bRefused == c.bRefuse, c.pszName, "the heap was not asked for the block refused");
    Check(lResult == c.lResult, c.pszName, "result code");
    Check(kMem.ObjectStatusGet() == c.lStatus, c.pszName, "status");
    Check(kMem.SizeGet() == c.ullSize, c.pszName, "size");
    Check(ullCount == c.ullCount, c.pszName, "count");
    if (c.bRefuse) {
      Check(kMem.PointerGet() == pOldBlock, c.pszName, "the object lost its block");
      Check(Content(kMem, strlen(c.pszKept)) == c.pszKept, c.pszName, "kept bytes");
    }
  }
  if (g_lFailures == 0) printf("heap refusal cases passed\n");
  return g_lFailures == 0 ? 0 : 1;
}
