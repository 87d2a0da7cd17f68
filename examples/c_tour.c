/* The C interface at work: an object on the stack, a find, a count, a replacement. */
#include <stdio.h>

#include "k_memory_c.h"

int main(void) {
  KMemoryRecord kMem;
  uint64_t ullOffset, ullCount;
  KMemory_Init(&kMem);
  KMemory_BlockCopyExact(&kMem, "GET /a\nGET /b\n", 14);
  KMemory_BlockFindLast(&kMem, &ullOffset, "GET", 3, 0, KMemory_SizeToEnd);
  printf("last GET at %u\n", (unsigned)ullOffset);
  KMemory_BlockSubstitute(&kMem, &ullCount, "POST", 4, "GET", 3, 0, KMemory_SizeToEnd);
  printf("%u replaced: %.*s", (unsigned)ullCount, (int)KMemory_SizeGet(&kMem),
         (const char*)KMemory_PointerGet(&kMem));
  printf("offset 99: %s\n", KMemory_ErrorCodeNameGet(KMemory_ByteFill(&kMem, 0, 99, 1)));
  KMemory_Destroy(&kMem);
  return 0;
}
