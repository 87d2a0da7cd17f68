// A short tour of k_memory: each step edits a buffer with one family of operations and shows
// the result. The last step dumps the buffer into a string, then on the library's debug-output
// channel, which this program routes to standard output.

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <string_view>
#include <utility>

#include "k_memory.h"

namespace {

// Prints the workspace as text: printable ASCII as it is, anything else as \xHH.
void ShowText(const char* pszLabel, const KMemory& kMem) {
  printf("  %-40s \"", pszLabel);
  for (unsigned long long i = 0; i < kMem.SizeGet(); ++i) {
    // operator[] does no bounds check, so the loop limit is what keeps the read inside the block.
    // The unsigned type keeps bytes from 0x80 up positive for the range tests and for %02X.
    const unsigned char ucByte = kMem[i];
    if (ucByte == '\r') {
      printf("\\r");
    } else if (ucByte == '\n') {
      printf("\\n");
    } else if (ucByte >= 0x20 && ucByte < 0x7F) {
      putchar(ucByte);
    } else {
      printf("\\x%02X", ucByte);
    }
  }
  printf("\"  (%llu bytes)\n", kMem.SizeGet());
}

// Prints the workspace as hexadecimal bytes.
void ShowHex(const char* pszLabel, const KMemory& kMem) {
  printf("  %-40s", pszLabel);
  for (unsigned long long i = 0; i < kMem.SizeGet(); ++i) printf(" %02X", kMem[i]);
  printf("\n");
}

// Every call returns a result code; the tour stops at the first failure.
bool Ok(int lResult, const char* pszCall) {
  if (lResult == KMemory::ErrorCode_None) return true;
  fprintf(stderr, "%s failed with result code %d\n", pszCall, lResult);
  return false;
}

// Evaluates the call once and makes main return 1 on any code but None; #call puts the call's
// source text in the message. The do-while makes it one statement, so it can be followed by a
// semicolon anywhere.
#define TRY(call)             \
  do {                        \
    if (!Ok((call), #call)) { \
      return 1;               \
    }                         \
  } while (0)

#if !defined(_WIN32)
// The debug channel's receiver: messages arrive as UTF-8 text; this one prints them, or drops
// them while the flag it is given is 0.
void PrintMessage(const char* pszMessage, void* pContext) {
  // The context is dereferenced without a test, so a receiver installed with this function needs a
  // valid int for as long as it stays installed.
  if (*static_cast<const int*>(pContext) != 0) fputs(pszMessage, stdout);
}
#endif

}  // namespace

int main() {
#if !defined(_WIN32)
  int bShowDiagnostics = 0;
  // Installed before step 6, whose repeated insertion and suppression send diagnostic lines; with
  // the flag at 0 they are dropped instead of going to standard error.
  KMemoryDebugReceiverSet(&PrintMessage, &bShowDiagnostics);
#endif

  printf("1. Build a buffer from caller bytes\n");
  const char szRequests[] = "GET /a\r\nGET /bb\rGET /ccc\n";
  // strlen leaves out the terminating zero, so the workspace holds 25 bytes.
  KMemory kMem(szRequests, strlen(szRequests));
  ShowText("KMemory(bytes, length)", kMem);

  printf("\n2. Find and count\n");
  unsigned long long ullFound = 0;
  TRY(kMem.ByteFind(&ullFound, '/', 0, KMemory::SizeToEnd));
  printf("  ByteFind('/')                            offset %llu\n", ullFound);
  // Starting at 1 skips the match at 0, and the result, 8, still counts from the start of the
  // workspace, not of the range.
  TRY(kMem.BlockFind(&ullFound, "GET", 3, 1, KMemory::SizeToEnd));
  printf("  BlockFind(\"GET\") from offset 1           offset %llu\n", ullFound);
  TRY(kMem.BlockFindLast(&ullFound, "GET", 3, 0, KMemory::SizeToEnd));
  printf("  BlockFindLast(\"GET\")                     offset %llu\n", ullFound);
  unsigned long long ullCount = 0;
  TRY(kMem.BlockCountGet(&ullCount, "GET", 3, 0, KMemory::SizeToEnd));
  printf("  BlockCountGet(\"GET\")                     %llu\n", ullCount);

  printf("\n3. Replace a list of patterns: every line end becomes \"; \"\n");
  // Where two patterns match at one place the longer wins, so "\r\n" is one line end.
  KMemory::SC_BLOCK lineEnds[] = {{"\r", 1}, {"\r\n", 2}, {"\n", 1}};
  // The three line ends cover 4 bytes and become 6, so 25 bytes grow to 27. The search writes its
  // working fields into lineEnds, which therefore cannot be const.
  TRY(kMem.BlocksSubstitute(&ullCount, "; ", 2, lineEnds, 3, 0, KMemory::SizeToEnd));
  ShowText("BlocksSubstitute(\"; \", line ends)", kMem);
  printf("  %llu replacements\n", ullCount);
  TRY(kMem.BlockSubstituteFirst(&ullCount, 1, "PUT", 3, "GET", 3, 0, KMemory::SizeToEnd));
  ShowText("BlockSubstituteFirst(1, \"PUT\", \"GET\")", kMem);

  printf("\n4. Remove bytes\n");
  TRY(kMem.ByteSuppress(&ullCount, ' ', 0, KMemory::SizeToEnd));
  ShowText("ByteSuppress(' ')", kMem);
  TRY(kMem.BlockSuppress(&ullCount, "GET", 3, 0, KMemory::SizeToEnd));
  ShowText("BlockSuppress(\"GET\")", kMem);

  printf("\n5. Resize with a fill\n");
  // The 15 bytes left by step 4 grow to 21, and the pattern starts at the old end, giving three
  // copies of "=-".
  TRY(kMem.SizeSet(kMem.SizeGet() + 6, "=-", 2));
  ShowText("SizeSet(size + 6, pattern \"=-\")", kMem);
  TRY(kMem.SizeSet(10));
  ShowText("SizeSet(10)", kMem);

  printf("\n6. Insert a separator every 4 bytes, then remove it again\n");
  const char szDigits[] = "0123456789ABCDEF";
  KMemory kHex(szDigits, strlen(szDigits));
  ShowText("a 16-byte buffer", kHex);
  // A separator also follows the last whole group: 16 bytes become "0123-4567-89AB-CDEF-", 20
  // bytes with 4 insertions.
  TRY(kHex.ByteInsertEach(&ullCount, '-', 4, 0, 0, KMemory::SizeToEnd));
  ShowText("ByteInsertEach('-', every 4)", kHex);
  // The interval counts kept bytes only, so a period is 4 + 1 = 5 bytes; the 20 bytes hold four of
  // them and shrink back to 16.
  TRY(kHex.SpaceSuppressEach(&ullCount, 1, 4, 0, 0, KMemory::SizeToEnd));
  ShowText("SpaceSuppressEach(1, every 4)", kHex);

  printf("\n7. Move and swap ranges\n");
  const char szLetters[] = "ABCDEFGH";
  KMemory kLetters(szLetters, strlen(szLetters));
  ShowText("eight letters", kLetters);
  // The destination is a position before the move, so 8 means the end: "ABCDEFGH" becomes
  // "CDEFGHAB".
  TRY(kLetters.SpaceMove(2, 8, 0));
  ShowText("SpaceMove(2 bytes from 0 to the end)", kLetters);
  // The lengths differ, so the four bytes between the ranges shift: "C", "DEFG", "HAB" becomes
  // "HABDEFGC".
  TRY(kLetters.SpaceSwap(0, 1, 5, 3));
  ShowText("SpaceSwap([0,1) with [5,8))", kLetters);

  printf("\n8. Mirror units: 16-bit words from big-endian to little-endian\n");
  const unsigned char aucWords[] = {0x12, 0x34, 0xAB, 0xCD, 0x00, 0x01};
  KMemory kWords(aucWords, sizeof aucWords);
  ShowHex("three big-endian words", kWords);
  TRY(kWords.SpaceSwapAdjacent(1, 0, KMemory::SizeToEnd));
  ShowHex("SpaceSwapAdjacent(unit 1)", kWords);
  // Units of 2 keep each pair intact while the pairs reverse: 34 12 CD AB 01 00 becomes 01 00 CD
  // AB 34 12.
  TRY(kWords.SpaceSwapSymetric(2, 0, KMemory::SizeToEnd));
  ShowHex("SpaceSwapSymetric(unit 2): word order", kWords);

  printf("\n9. A failure is a result code, and the object stays as it was\n");
  // SizeToEnd is a plain length here, too large to allocate. TRY is not used because this failure
  // is expected and must not end the tour.
  const int lTooBig = kWords.SizeSet(KMemory::SizeToEnd);
  printf("  SizeSet(2^64 - 1) = %d (%s: %s)\n", lTooBig, KMemory::ErrorCodeNameGet(lTooBig),
         KMemory::ErrorCodeDescriptionGet(lTooBig));
  // The workspace has 6 bytes, so offset 7 lies beyond its end and nothing is written.
  const int lOutside = kWords.ByteFill('x', 7, 1);
  printf("  ByteFill('x', offset 7, 1 byte) = %d (%s)\n", lOutside,
         KMemory::ErrorCodeNameGet(lOutside));
  ShowHex("unchanged", kWords);

  printf("\n10. Moves, views and values in a named byte order\n");
  KMemory kMoved = std::move(kWords);
  printf("  moved without a copy: %llu bytes; the source is %s\n", kMoved.SizeGet(),
         kWords.ObjectStatusFreeGet() ? "free" : "not free");  // NOLINT(bugprone-use-after-move)
  // The view borrows kLetters' block, so kLetters must not be resized, freed or moved while it is
  // in use.
  const std::string_view letters = kLetters;
  // The workspace has no terminating zero, so the precision bounds what printf reads.
  printf("  as a std::string_view: \"%.*s\"\n", static_cast<int>(letters.size()), letters.data());
  KMemory kField(7, static_cast<unsigned char>(0));
  TRY(kField.ValueUInt32Set(0xCAFEBABE, 1, KMemory::ByteOrder_Big));
  ShowHex("ValueUInt32Set(0xCAFEBABE, 1, big)", kField);
  uint16_t usValue = 0;
  // The field holds 00 CA FE BA BE 00 00; the bytes at 2 and 3 are FE BA, which read low byte
  // first give 0xBAFE.
  TRY(kField.ValueUInt16Get(&usValue, 2, KMemory::ByteOrder_Little));
  printf("  ValueUInt16Get(offset 2, little)         0x%04X\n", usValue);
  uint32_t ulValue = 0;
  // Four bytes from offset 5 would end at 9, past the 7 held, so the result is
  // ErrorCode_OffsetLimit.
  printf("  ValueUInt32Get(offset 5, big) = %s\n",
         KMemory::ErrorCodeNameGet(kField.ValueUInt32Get(&ulValue, 5, KMemory::ByteOrder_Big)));

  std::string dump;
  // The text is collected through a receiver of its own, so the flag still being 0 does not
  // suppress it.
  TRY(KMemoryTraceExTextGet(&dump, kMem, "tour", 0, KMemory::SizeToEnd));
  printf("\n11. The dump as a string (%llu bytes), then on the debug-output channel\n\n",
         static_cast<unsigned long long>(dump.size()));
#if !defined(_WIN32)
  bShowDiagnostics = 1;
#endif
  kMem.TraceExA("tour", 0, KMemory::SizeToEnd);
#if !defined(_WIN32)
  // The installed context is the address of a local variable, so the receiver is removed before
  // main returns; the call waits for deliveries already under way.
  KMemoryDebugReceiverSet(nullptr, nullptr);
#endif
  return 0;
}
