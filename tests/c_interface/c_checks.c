/* The C interface from a C99 program: each family through its functions, with the answers
 * written out by hand (the workspace "abcabcXYabc" unless a case says otherwise), failures'
 * codes and out-values included. Needs nothing of the C library, so the MSVC-ABI programs,
 * which run without one, use it as it is. */

#include "c_checks.h"

#include <stddef.h>
#include <stdint.h>

#include "k_memory_c.h"

/* END plays two parts here: passed as a size it takes the range up to the end of the workspace,
   and as a found offset it stands for a miss. */
#define END KMemory_SizeToEnd
#define NONE KMemory_ErrorCode_None
#define PARAMETER KMemory_ErrorCode_Parameter
#define OFFSET_LIMIT KMemory_ErrorCode_OffsetLimit
#define SPACE_CONFLICT KMemory_ErrorCode_SpaceConflict

/* May be NULL: failures are then still counted, just not reported. It is set anew by every
   KMemoryCChecksRun. */
static KMemoryCheckFail g_pFail;
/* Raised by CHECK and by the two table loops, which report on their own; reset at the start of a
   run and returned at its end. */
static int g_lFailures;

/* Counts a failure and carries on, so code after a failed CHECK still runs and must guard itself
   where it depends on the result. The condition is evaluated once, which matters because most
   conditions contain the very calls under test. The do/while form makes the macro a single
   statement, usable under an if without braces. */
#define CHECK(condition)                                  \
  do {                                                    \
    if (!(condition)) {                                   \
      ++g_lFailures;                                      \
      if (g_pFail != NULL) g_pFail(__LINE__, #condition); \
    }                                                     \
  } while (0)

/* An array rather than a pointer, so its name is an address constant and can stand in the static
   case tables as the expected bytes of a refused edit. */
static const char kText[] = "abcabcXYabc";
/* The bytes before the terminating zero, which is never loaded into the workspace. The offsets are
   a0 b1 c2 a3 b4 c5 X6 Y7 a8 b9 c10; every expected value below can be counted from them. */
#define TEXT_SIZE 11u

/* Stands in for strlen, as nothing of the C library may be used. psz must not be NULL. */
static uint64_t Length(const char* psz) {
  uint64_t ullLength = 0;
  while (psz[ullLength] != '\0') ++ullLength;
  return ullLength;
}

/* Equality without strcmp. The loop stops at the first difference or at the end of the first text,
   and the byte found there decides. */
static int SameText(const char* pszFirst, const char* pszSecond) {
  uint64_t i = 0;
  for (; pszFirst[i] != '\0' && pszFirst[i] == pszSecond[i]; ++i) {
  }
  /* Equal here only when both texts ended together: "ab" against "abc" stops at i = 2 with a zero
     byte against 'c' and answers 0. */
  return pszFirst[i] == pszSecond[i];
}

/* A text shorter than the prefix fails at its own terminating zero, which differs from the prefix
   byte there, so nothing is read past its end. */
static int StartsWith(const char* psz, const char* pszPrefix) {
  uint64_t i = 0;
  for (; pszPrefix[i] != '\0'; ++i) {
    if (psz[i] != pszPrefix[i]) return 0;
  }
  return 1;
}

/* 1 when the workspace holds exactly the bytes of pszExpected. */
static int Holds(const KMemoryRecord* pkMem, const char* pszExpected) {
  const unsigned char* puc = (const unsigned char*)KMemory_PointerGet(pkMem);
  uint64_t ullSize = Length(pszExpected), i;
  /* The sizes are compared first, so the loop below cannot read past the workspace, and a size of
     0 never touches the pointer. */
  if (KMemory_SizeGet(pkMem) != ullSize) return 0;
  for (i = 0; i < ullSize; ++i) {
    /* The cast puts both sides in the range 0 to 255; where plain char is signed, a byte above 127
       would otherwise compare unequal to itself. */
    if (puc[i] != (unsigned char)pszExpected[i]) return 0;
  }
  return 1;
}

/* Initialises a raw record, so a record already in use has to be destroyed first; the caller also
   destroys the one loaded here. */
static void LoadText(KMemoryRecord* pkMem) { KMemory_InitBlock(pkMem, kText, TEXT_SIZE); }

/* Both flags must be exactly 0 or 1, since they are compared with the getters' answers by ==. */
static void CheckVersionAndCodes(int bUnicode, int bDynamic) {
  CHECK(KMemory_VersionMajorGet() == 1);
  CHECK(KMemory_VersionMinorGet() == 0);
  CHECK(KMemory_VersionRevisionGet() == 0);
  /* A sum of 1 rejects a build that claims to be both kinds or neither. */
  CHECK(KMemory_VersionDebugGet() + KMemory_VersionReleaseGet() == 1);
  CHECK(KMemory_VersionUnicodeGet() == bUnicode && KMemory_VersionAsciiGet() == !bUnicode);
  CHECK(KMemory_VersionDynamicGet() == bDynamic && KMemory_VersionStaticGet() == !bDynamic);
  /* The pointer size of this program is the reference: 8 bytes must answer 64-bit, 4 bytes 32-bit. */
  CHECK(KMemory_Version64Get() == (sizeof(void*) == 8));
  CHECK(KMemory_Version32Get() == (sizeof(void*) == 4));
  /* The level depends on the machine that runs the check, so only its range can be tested. The
     upper bound has to follow if a constant above Neon is added. */
  CHECK(KMemory_CpuLevelGet() >= KMemory_CpuLevel_Generic &&
        KMemory_CpuLevelGet() <= KMemory_CpuLevel_Neon);
  CHECK(KMemory_CpuLevelNameGet() != NULL);
  CHECK(SameText(KMemory_ErrorCodeNameGet(KMemory_ErrorCode_OffsetLimit), "ErrorCode_OffsetLimit"));
  CHECK(SameText(KMemory_ErrorCodeDescriptionGet(NONE), "success"));
  /* A number without a name of its own must still give a readable text. */
  CHECK(SameText(KMemory_ErrorCodeNameGet(7), "ErrorCode_Unknown"));
}

/* One record goes through a chain of states, each step starting from what the previous one left,
   so the order of the lines matters. After each Destroy the record is initialised again before its
   next use. */
static void CheckLifecycle(void) {
  KMemoryRecord kMem, kMemOther;
  uint64_t ullSize = 5;
  KMemory_Init(&kMem);
  CHECK(KMemory_ObjectStatusGet(&kMem) == KMemory_ObjectStatus_Free);
  CHECK(KMemory_ObjectStatusFreeGet(&kMem) == 1 && KMemory_PointerGet(&kMem) == NULL);
  CHECK(KMemory_Empty(&kMem) == NONE && KMemory_ObjectStatusEmptyGet(&kMem) == 1);
  /* The pattern repeats and is cut at the end: 7 bytes of "xy" are three whole copies and one 'x'. */
  CHECK(KMemory_SizeSetBlock(&kMem, 7, "xy", 2) == NONE && Holds(&kMem, "xyxyxyx"));
  /* Growing from 7 to 9 keeps the old bytes and fills only the two new ones. */
  CHECK(KMemory_SizeSetByte(&kMem, 9, '-') == NONE && Holds(&kMem, "xyxyxyx--"));
  CHECK(KMemory_SizeSet(&kMem, 3) == NONE && Holds(&kMem, "xyx"));
  /* A null pattern with a length of 1 is refused before anything changes: the size stays 3, not 5. */
  CHECK(KMemory_SizeSetBlock(&kMem, 5, NULL, 1) == PARAMETER && Holds(&kMem, "xyx"));
  /* Offset 3 equals the size: it is the end position, distinct from both inside and beyond. */
  CHECK(KMemory_OffsetStatusGet(&kMem, 3) == KMemory_OffsetStatus_End);
  /* The range starts inside, but 1 + 3 = 4 passes the size of 3. */
  CHECK(KMemory_OffsetStatusSizeGet(&kMem, 1, 3) == KMemory_OffsetStatus_Overrun);
  CHECK(KMemory_SizeFromOffsetGet(&kMem, &ullSize, 1) == NONE && ullSize == 2);
  /* Offset 4 lies past the end. The out-value still holds 2 from the line above, so a failure that
     left it untouched would show. */
  CHECK(KMemory_SizeFromOffsetGet(&kMem, &ullSize, 4) == OFFSET_LIMIT && ullSize == 0);
  KMemory_Free(&kMem);
  CHECK(KMemory_ObjectStatusFreeGet(&kMem) == 1 && KMemory_SizeGet(&kMem) == 0);
  KMemory_Destroy(&kMem);

  KMemory_InitSizeByte(&kMem, 4, 'q');
  CHECK(Holds(&kMem, "qqqq") && KMemory_ObjectStatusEnableGet(&kMem) == 1);
  KMemory_Destroy(&kMem);
  KMemory_InitSizeBlock(&kMem, 5, "ab", 2);
  CHECK(Holds(&kMem, "ababa"));
  KMemory_InitCopy(&kMemOther, &kMem);
  /* Equal bytes at different addresses prove that the copy has a block of its own. */
  CHECK(Holds(&kMemOther, "ababa") && KMemory_PointerGet(&kMemOther) != KMemory_PointerGet(&kMem));
  /* InitMove starts the record anew, so the copy it holds is given up first. */
  KMemory_Destroy(&kMemOther);
  KMemory_InitMove(&kMemOther, &kMem);
  /* A move empties its source. The source is nevertheless destroyed below before it is initialised
     again. */
  CHECK(Holds(&kMemOther, "ababa") && KMemory_ObjectStatusFreeGet(&kMem) == 1);
  KMemory_Destroy(&kMemOther);
  KMemory_Destroy(&kMem);
  KMemory_InitSize(&kMem, 6);
  /* No fill was asked for, so only the size is checked, not the bytes. */
  CHECK(KMemory_SizeGet(&kMem) == 6);
  KMemory_Destroy(&kMem);
  /* An initialiser's failure is read from the object: a null block with a length of 3 must leave
     it free. */
  KMemory_InitBlock(&kMem, NULL, 3);
  CHECK(KMemory_ObjectStatusFreeGet(&kMem) == 1);
  KMemory_Destroy(&kMem);
}

static void CheckObjectsAndBlocks(void) {
  KMemoryRecord kMem, kMemOther;
  unsigned char* puc;
  uint64_t ullSize = 9;
  void* pBlock;
  KMemory_InitBlock(&kMem, "ab", 2);
  KMemory_InitBlock(&kMemOther, "abc", 3);
  /* "ab" is a prefix of "abc", and the shorter one sorts first. */
  CHECK(KMemory_ObjectCompare(&kMem, &kMemOther) == -1 && KMemory_ObjectEqual(&kMem, &kMem) == 1);
  KMemory_ObjectCat(&kMem, &kMemOther);
  CHECK(Holds(&kMem, "ababc"));
  KMemory_ObjectSwap(&kMem, &kMemOther);
  CHECK(Holds(&kMem, "abc") && Holds(&kMemOther, "ababc"));
  /* After the swap kMem holds "abc" and kMemOther "ababc", so the assignment also has to change
     the size. */
  KMemory_ObjectAssign(&kMem, &kMemOther);
  CHECK(KMemory_ObjectEqual(&kMem, &kMemOther) == 1 &&
        KMemory_ObjectCompare(&kMem, &kMemOther) == 0);
  KMemory_ObjectMove(&kMem, &kMemOther);
  CHECK(Holds(&kMem, "ababc") && KMemory_ObjectStatusFreeGet(&kMemOther) == 1);

  puc = (unsigned char*)KMemory_BlockAllocate(3);
  CHECK(puc != NULL);
  /* CHECK does not stop the function, so the writes need a guard of their own against a refused
     allocation. */
  if (puc != NULL) {
    puc[0] = 'x';
    puc[1] = 'y';
    puc[2] = 'z';
    /* Adoption hands the block to the object, replacing what it held; from here on puc must not be
       freed by this function. */
    CHECK(KMemory_BlockAdopt(&kMemOther, puc, 3) == NONE && Holds(&kMemOther, "xyz"));
    /* The object already holds this very block. The second adoption must be refused, or one block
       would be taken over twice. */
    CHECK(KMemory_BlockAdopt(&kMemOther, puc, 3) == SPACE_CONFLICT);
  }
  CHECK(KMemory_BlockAdopt(&kMemOther, NULL, 3) == PARAMETER && Holds(&kMemOther, "xyz"));
  pBlock = KMemory_BlockRelease(&kMemOther, &ullSize);
  /* The same address comes back, so neither adopting nor releasing copied the bytes. Ownership
     returns with it, which is why BlockFree follows. */
  CHECK(pBlock == puc && ullSize == 3 && KMemory_ObjectStatusFreeGet(&kMemOther) == 1);
  KMemory_BlockFree(pBlock);
  /* The object is free now, so there is nothing to release; the size must drop from the 3 left by
     the first release to 0. */
  CHECK(KMemory_BlockRelease(&kMemOther, &ullSize) == NULL && ullSize == 0);
  KMemory_Destroy(&kMemOther);
  KMemory_Destroy(&kMem);
}

static void CheckTypedAccess(void) {
  KMemoryRecord kMem;
  /* The values start at 7 so that the zero expected after a failed read can only come from the
     call. */
  uint32_t ulValue = 7;
  uint16_t usValue = 7;
  int64_t llValue = 7;
  unsigned char* pucBase;
  KMemory_InitSizeByte(&kMem, 12, 0);
  pucBase = (unsigned char*)KMemory_PointerGet(&kMem);
  /* Offset 1 is not a multiple of 4: the typed access must work unaligned. Big-endian order puts
     01 02 03 04 at offsets 1 to 4, and the little-endian read of the same bytes gives 0x04030201. */
  CHECK(KMemory_ValueUInt32Set(&kMem, 0x01020304u, 1, KMemory_ByteOrder_Big) == NONE);
  CHECK(pucBase[1] == 1 && pucBase[2] == 2 && pucBase[3] == 3 && pucBase[4] == 4);
  CHECK(KMemory_ValueUInt32Get(&kMem, &ulValue, 1, KMemory_ByteOrder_Little) == NONE &&
        ulValue == 0x04030201u);
  /* 2 is not an accepted byte order: the call is refused and the value zeroed although the offset
     is valid. */
  CHECK(KMemory_ValueUInt16Get(&kMem, &usValue, 1, 2) == PARAMETER && usValue == 0);
  /* Eight bytes from offset 5 would end at 13, past the 12 in the workspace. */
  CHECK(KMemory_ValueInt64Get(&kMem, &llValue, 5, KMemory_ByteOrder_Big) == OFFSET_LIMIT &&
        llValue == 0);
  /* From offset 4 the eight bytes end exactly at 12, the last position that still fits. */
  CHECK(KMemory_ValueInt64Set(&kMem, -2, 4, KMemory_ByteOrder_Little) == NONE);
  CHECK(KMemory_ValueInt64Get(&kMem, &llValue, 4, KMemory_ByteOrder_Little) == NONE &&
        llValue == -2);
  /* The float's bits are then read back as an integer: 1.5 is 1.1 in binary, so sign 0, exponent
     127 and the top fraction bit set, which is 0x3FC00000. */
  CHECK(KMemory_ValueFloatSet(&kMem, 1.5f, 0, KMemory_ByteOrder_Little) == NONE);
  CHECK(KMemory_ValueUInt32Get(&kMem, &ulValue, 0, KMemory_ByteOrder_Little) == NONE &&
        ulValue == 0x3FC00000u);
  CHECK(KMemory_ValueUInt8Set(&kMem, 0x41, 12, KMemory_ByteOrder_Big) == OFFSET_LIMIT);
  CHECK(KMemory_PointerUCharGet(&kMem, 3) == pucBase + 3);
  /* The index counts elements, not bytes: element 2 at byte 8 means four-byte units. Below, wide
     characters are held to two bytes, whatever the size of wchar_t in this program, and long longs
     to eight. */
  CHECK((unsigned char*)KMemory_PointerULongGet(&kMem, 2) == pucBase + 8);
  CHECK((unsigned char*)KMemory_PointerWCharGet(&kMem, 2) == pucBase + 4);
  CHECK((unsigned char*)KMemory_PointerLongLongGet(&kMem, 1) == pucBase + 8);
  CHECK((unsigned char*)KMemory_PointerVoidGet(&kMem, 5) == pucBase + 5);
  KMemory_Destroy(&kMem);
}

/* The finds of one kind of thing looked for, in a table. */
enum FindKind {
  Find_Byte,
  Find_ByteLast,
  Find_Bytes,
  Find_BytesLast,
  Find_Block,
  Find_BlockLast,
  Find_Blocks,
  Find_BlocksLast
};

/* Runs every row on one loaded text, since a find does not change the workspace. The rows mark the
   range limits: offset 11 is allowed and finds nothing, offset 12 is refused, and offset 5 with
   size 7 is refused because it ends at 12. A match must lie wholly in the range: "abc" last in the
   first 10 bytes is at 3, because the one at 8 ends at 11. */
static void CheckFinds(void) {
  static const struct {
    /* Each row stores its own line, so that a failure points at the row and not at the loop that
       ran it. */
    int lLine;
    enum FindKind eKind;
    const char* pszWhat; /* the byte, set, pattern; NULL: a null pointer; lists: unused */
    uint64_t ullOffset, ullSize;
    int32_t lCode;
    uint64_t ullFound; /* END: a miss */
    uint64_t ullExtra; /* the byte found, or the record's index */
  } cases[] = {
      {__LINE__, Find_Byte, "c", 0, END, NONE, 2, 0},
      {__LINE__, Find_Byte, "c", 3, 2, NONE, END, 0},
      {__LINE__, Find_Byte, "Z", 0, END, NONE, END, 0},
      {__LINE__, Find_Byte, "a", TEXT_SIZE, END, NONE, END, 0},
      {__LINE__, Find_Byte, "a", TEXT_SIZE + 1, END, OFFSET_LIMIT, END, 0},
      {__LINE__, Find_Byte, "a", 5, 7, OFFSET_LIMIT, END, 0},
      {__LINE__, Find_ByteLast, "c", 0, END, NONE, 10, 0},
      {__LINE__, Find_ByteLast, "c", 0, 10, NONE, 5, 0},
      {__LINE__, Find_Bytes, "YX", 0, END, NONE, 6, 'X'},
      {__LINE__, Find_Bytes, NULL, 0, END, PARAMETER, END, 0},
      {__LINE__, Find_BytesLast, "ba", 0, END, NONE, 9, 'b'},
      {__LINE__, Find_Block, "abc", 1, END, NONE, 3, 0},
      {__LINE__, Find_Block, "abc", 0, 2, NONE, END, 0},
      {__LINE__, Find_Block, NULL, 0, END, PARAMETER, END, 0},
      {__LINE__, Find_BlockLast, "abc", 0, END, NONE, 8, 0},
      {__LINE__, Find_BlockLast, "abc", 0, 10, NONE, 3, 0},
      {__LINE__, Find_Blocks, "", 0, END, NONE, 0, 1},
      {__LINE__, Find_Blocks, "", 1, END, NONE, 1, 0},
      {__LINE__, Find_Blocks, "", 9, 3, OFFSET_LIMIT, END, 0},
      {__LINE__, Find_BlocksLast, "", 0, END, NONE, 9, 0},
      {__LINE__, Find_BlocksLast, "", 0, 10, NONE, 4, 0},
  };
  KMemoryRecord kMem;
  size_t i;
  LoadText(&kMem);
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    /* Rebuilt for every row, because a search writes work fields into the records. The last
       record, null with length 0, must be tolerated. The earliest match wins, not the first
       record: from offset 0 "abc" at 0 beats "bc" at 1, while from offset 1 "bc" at 1 wins. The
       last find gives "bc" at 9 over "abc" at 8, as the later start. */
    KMemory_SC_BLOCK aList[3] = {
        {"bc", 2, 0, NULL, 0}, {"abc", 3, 0, NULL, 0}, {NULL, 0, 0, NULL, 0}};
    const char* pszWhat = cases[i].pszWhat;
    /* A null pointer is paired with length 1, so that the call has a real contradiction to refuse;
       Length could not be asked, as it reads through its argument. */
    uint64_t ullSize = pszWhat != NULL ? Length(pszWhat) : 1;
    /* No row expects 12345, so an out-value the call forgets to write makes the row fail. */
    uint64_t ullFound = 12345, ullIdx = 12345;
    unsigned char ucFound = 'w';
    int32_t lCode = -1;
    switch (cases[i].eKind) {
      case Find_Byte:
        lCode = KMemory_ByteFind(&kMem, &ullFound, (unsigned char)pszWhat[0], cases[i].ullOffset,
                                 cases[i].ullSize);
        ucFound = 0;
        /* These kinds have no second answer; 0 matches the ullExtra of their rows. */
        ullIdx = 0;
        break;
      case Find_ByteLast:
        lCode = KMemory_ByteFindLast(&kMem, &ullFound, (unsigned char)pszWhat[0],
                                     cases[i].ullOffset, cases[i].ullSize);
        ucFound = 0;
        ullIdx = 0;
        break;
      case Find_Bytes:
        lCode = KMemory_BytesFind(&kMem, &ullFound, &ucFound, pszWhat, ullSize, cases[i].ullOffset,
                                  cases[i].ullSize);
        /* The byte found is widened so that one comparison below serves bytes and record indices
           alike. For the set "YX" it is 'X' at 6: the order in the workspace decides, not the
           order in the set. */
        ullIdx = ucFound;
        break;
      case Find_BytesLast:
        lCode = KMemory_BytesFindLast(&kMem, &ullFound, &ucFound, pszWhat, ullSize,
                                      cases[i].ullOffset, cases[i].ullSize);
        ullIdx = ucFound;
        break;
      case Find_Block:
        lCode = KMemory_BlockFind(&kMem, &ullFound, pszWhat, ullSize, cases[i].ullOffset,
                                  cases[i].ullSize);
        ullIdx = 0;
        break;
      case Find_BlockLast:
        lCode = KMemory_BlockFindLast(&kMem, &ullFound, pszWhat, ullSize, cases[i].ullOffset,
                                      cases[i].ullSize);
        ullIdx = 0;
        break;
      case Find_Blocks:
        lCode = KMemory_BlocksFind(&kMem, &ullFound, &ullIdx, aList, 3, cases[i].ullOffset,
                                   cases[i].ullSize);
        break;
      case Find_BlocksLast:
        lCode = KMemory_BlocksFindLast(&kMem, &ullFound, &ullIdx, aList, 3, cases[i].ullOffset,
                                       cases[i].ullSize);
        /* The winner's work fields say where it matched. */
        if (lCode == NONE && ullFound != END) {
          /* The index names a winner only on a hit, hence the test around these checks. For the
             match at 9, record 0 must point at the workspace's byte 9 with 2 bytes matched. */
          CHECK(aList[ullIdx].lBlockStatus == KMemory_BlockStatus_Complete);
          CHECK(aList[ullIdx].pucBlockStart ==
                (const unsigned char*)KMemory_PointerGet(&kMem) + ullFound);
          CHECK(aList[ullIdx].ullBlockMatched == aList[ullIdx].ullBlockSize);
        }
        break;
    }
    /* Reported by hand instead of through CHECK, which would give this line for every row. */
    if (lCode != cases[i].lCode || ullFound != cases[i].ullFound || ullIdx != cases[i].ullExtra) {
      ++g_lFailures;
      if (g_pFail != NULL) g_pFail(cases[i].lLine, "find case: code, offset or byte/index");
    }
  }
  {
    /* The second record is null but claims 2 bytes, unlike the null record of length 0 above. The
       whole list is refused, even though "ab" would match at offset 0. */
    KMemory_SC_BLOCK aInvalid[2] = {{"ab", 2, 0, NULL, 0}, {NULL, 2, 0, NULL, 0}};
    uint64_t ullFound = 3, ullIdx = 3;
    CHECK(KMemory_BlocksFind(&kMem, &ullFound, &ullIdx, aInvalid, 2, 0, END) == PARAMETER);
    /* Both out-values started at 3: a refusal must reset them to a miss and index 0. */
    CHECK(ullFound == END && ullIdx == 0);
  }
  KMemory_Destroy(&kMem);
}

static void CheckFindEachAndCounts(void) {
  /* Neither list order nor length ranks the records: in the calls from offset 1, "bc" wins at 1
     and "abc" at 3 and 8. */
  KMemory_SC_BLOCK aList[2] = {{"bc", 2, 0, NULL, 0}, {"abc", 3, 0, NULL, 0}};
  KMemoryRecord kMem;
  /* 9 is not among the answers expected below, so entries that were never written stand out. */
  uint64_t aullOffsets[4] = {9, 9, 9, 9}, aullIdxs[4] = {9, 9, 9, 9};
  unsigned char aucBytes[4] = {0, 0, 0, 0};
  uint64_t ullFound = 9, ullCount = 9, ullWeight = 9;
  LoadText(&kMem);
  CHECK(KMemory_BlockFindEach(&kMem, &ullFound, aullOffsets, 4, "abc", 3, 0, END) == NONE);
  CHECK(ullFound == 3 && aullOffsets[0] == 0 && aullOffsets[1] == 3 && aullOffsets[2] == 8);
  /* From offset 1 there are four hits, at 2, 5, 6 and 10, but room for two: the search stops
     there, and the count tells the entries stored, not all the hits. */
  CHECK(KMemory_BytesFindEach(&kMem, &ullFound, aullOffsets, aucBytes, 2, "cX", 2, 1, END) == NONE);
  CHECK(ullFound == 2 && aullOffsets[0] == 2 && aullOffsets[1] == 5 && aucBytes[1] == 'c');
  CHECK(KMemory_BlocksFindEach(&kMem, &ullFound, aullOffsets, aullIdxs, 4, aList, 2, 1, END) ==
        NONE);
  /* Matches do not overlap: after "abc" at 3 the search resumes at 6, so the "bc" at 4 inside it
     is not reported. */
  CHECK(ullFound == 3 && aullOffsets[0] == 1 && aullIdxs[0] == 0 && aullOffsets[1] == 3 &&
        aullIdxs[1] == 1 && aullOffsets[2] == 8 && aullIdxs[2] == 1);
  CHECK(KMemory_BlockFindEach(&kMem, &ullFound, NULL, 4, "abc", 3, 0, END) == PARAMETER &&
        ullFound == 0);

  CHECK(KMemory_ByteCountGet(&kMem, &ullCount, 'a', 0, END) == NONE && ullCount == 3);
  /* Offsets 1 to 6 hold "bcabcX", in which b, a and b belong to the set. */
  CHECK(KMemory_BytesCountGet(&kMem, &ullCount, "ab", 2, 1, 6) == NONE && ullCount == 3);
  CHECK(KMemory_BlockCountGet(&kMem, &ullCount, "abc", 3, 0, END) == NONE && ullCount == 3);
  /* The weight is the sum of the matched lengths: 2 for "bc" at 1 and 3 for each of the two "abc"
     gives 8. */
  CHECK(KMemory_BlocksCountGet(&kMem, &ullCount, &ullWeight, aList, 2, 1, END) == NONE &&
        ullCount == 3 && ullWeight == 8);
  /* The counts left by the successful calls must be cleared by a refusal, here and in the next
     check. */
  CHECK(KMemory_ByteCountGet(&kMem, &ullCount, 'a', TEXT_SIZE + 1, END) == OFFSET_LIMIT &&
        ullCount == 0);
  CHECK(KMemory_BlocksCountGet(&kMem, &ullCount, &ullWeight, NULL, 2, 0, END) == PARAMETER &&
        ullCount == 0 && ullWeight == 0);
  KMemory_Destroy(&kMem);
}

/* The edits: each on a fresh "abcabcXYabc", with its code, count and bytes after. */
enum EditKind {
  Edit_ByteSubstitute,
  Edit_BytesSubstitute,
  Edit_BlockSubstitute,
  Edit_BlocksSubstitute,
  Edit_BlockSubstituteFirst,
  Edit_BlocksSubstituteFirst,
  Edit_ByteSuppress,
  Edit_BytesSuppress,
  Edit_BlockSuppress,
  Edit_BlocksSuppress,
  Edit_BlockSuppressFirst,
  Edit_BlocksSuppressFirst,
  Edit_SpaceInsertEachByte,
  Edit_SpaceInsertEachBlock,
  Edit_ByteInsertEach,
  Edit_BlockInsertEach,
  Edit_SpaceSuppressEach,
  Edit_SpaceInsertBlock,
  Edit_SpaceInsertByte,
  Edit_ByteInsert,
  Edit_BlockInsert,
  Edit_SpaceCatByte,
  Edit_SpaceCatBlock,
  Edit_ByteCat,
  Edit_BlockCat,
  Edit_SpaceSuppress,
  Edit_SpaceMove,
  Edit_SpaceSwap,
  Edit_SpaceSwapSize,
  Edit_SpaceSwapSizes,
  Edit_SpaceSwapSymetric,
  Edit_SpaceSwapAdjacent,
  Edit_ByteCopy,
  Edit_BlockCopy,
  Edit_ByteCopyExact,
  Edit_BlockCopyExact,
  Edit_ZeroFill,
  Edit_ByteFill,
  Edit_BlockFill
};

/* Each row gets a fresh record, so rows can be added or reordered freely. Rows that expect an
   error carry kText as the bytes after: a refused edit must leave the workspace as it was. */
static void CheckEdits(void) {
  static const struct {
    int lLine;
    enum EditKind eKind;
    uint64_t ullA, ullB; /* the kind's two numbers: lengths, offsets, intervals, a maximum */
    /* Some kinds without a range of their own borrow these: the copies take ullOffset as the
       destination, the move as its source, and the two sized swaps as a length or the second
       offset. */
    uint64_t ullOffset, ullSize;
    int32_t lCode;
    uint64_t ullCount; /* for the kinds with a count */
    /* NULL marks the ZeroFill row, whose result is all zero bytes and cannot be written as a
       zero-terminated text. */
    const char* pszAfter;
  } cases[] = {
      {__LINE__, Edit_ByteSubstitute, 0, 0, 0, END, NONE, 3, "zbczbcXYzbc"},
      {__LINE__, Edit_ByteSubstitute, 0, 0, 2, 20, OFFSET_LIMIT, 0, kText},
      {__LINE__, Edit_BytesSubstitute, 0, 0, 1, 5, NONE, 3, "a-c--cXYabc"},
      {__LINE__, Edit_BlockSubstitute, 0, 0, 0, END, NONE, 3, "QQXYQ"},
      {__LINE__, Edit_BlockSubstitute, 0, 0, 12, END, OFFSET_LIMIT, 0, kText},
      {__LINE__, Edit_BlocksSubstitute, 0, 0, 1, END, NONE, 3, "aQQXYQ"},
      {__LINE__, Edit_BlockSubstituteFirst, 2, 0, 0, END, NONE, 2, "QQXYabc"},
      {__LINE__, Edit_BlocksSubstituteFirst, 1, 0, 1, END, NONE, 1, "aQabcXYabc"},
      {__LINE__, Edit_ByteSuppress, 0, 0, 0, END, NONE, 3, "acacXYac"},
      {__LINE__, Edit_BytesSuppress, 0, 0, 0, 6, NONE, 4, "ccXYabc"},
      {__LINE__, Edit_BlockSuppress, 0, 0, 0, END, NONE, 3, "XY"},
      {__LINE__, Edit_BlocksSuppress, 0, 0, 1, END, NONE, 3, "aXY"},
      {__LINE__, Edit_BlockSuppressFirst, 1, 0, 0, END, NONE, 1, "abcXYabc"},
      {__LINE__, Edit_BlocksSuppressFirst, 2, 0, 1, END, NONE, 2, "aXYabc"},
      {__LINE__, Edit_SpaceInsertEachByte, 1, 3, 0, END, NONE, 3, "abc.abc.XYa.bc"},
      {__LINE__, Edit_SpaceInsertEachBlock, 2, 4, 0, 8, NONE, 2, "abca+-bcXY+-abc"},
      {__LINE__, Edit_ByteInsertEach, 0, 5, 0, END, NONE, 2, "abcab.cXYab.c"},
      {__LINE__, Edit_BlockInsertEach, 0, 6, 0, END, NONE, 1, "abcabc+-XYabc"},
      {__LINE__, Edit_SpaceSuppressEach, 1, 2, 0, END, NONE, 3, "ababXYbc"},
      {__LINE__, Edit_SpaceSuppressEach, 1, 2, 12, END, OFFSET_LIMIT, 0, kText},
      {__LINE__, Edit_SpaceInsertBlock, 3, 1, 0, 0, NONE, 0, "a+-+bcabcXYabc"},
      {__LINE__, Edit_SpaceInsertBlock, 3, 12, 0, 0, OFFSET_LIMIT, 0, kText},
      {__LINE__, Edit_SpaceInsertByte, 2, 11, 0, 0, NONE, 0, "abcabcXYabc.."},
      {__LINE__, Edit_ByteInsert, 0, 0, 0, 0, NONE, 0, ".abcabcXYabc"},
      {__LINE__, Edit_BlockInsert, 0, 4, 0, 0, NONE, 0, "abca+-bcXYabc"},
      {__LINE__, Edit_SpaceCatByte, 2, 0, 0, 0, NONE, 0, "abcabcXYabc.."},
      {__LINE__, Edit_SpaceCatBlock, 3, 0, 0, 0, NONE, 0, "abcabcXYabc+-+"},
      {__LINE__, Edit_ByteCat, 0, 0, 0, 0, NONE, 0, "abcabcXYabc."},
      {__LINE__, Edit_BlockCat, 0, 0, 0, 0, NONE, 0, "abcabcXYabc+-"},
      {__LINE__, Edit_SpaceSuppress, 0, 0, 2, 3, NONE, 0, "abcXYabc"},
      {__LINE__, Edit_SpaceSuppress, 0, 0, 9, 3, OFFSET_LIMIT, 0, kText},
      {__LINE__, Edit_SpaceMove, 2, TEXT_SIZE, 0, 0, NONE, 0, "cabcXYabcab"},
      {__LINE__, Edit_SpaceMove, 4, 2, 0, 0, SPACE_CONFLICT, 0, kText},
      {__LINE__, Edit_SpaceSwap, 0, 7, 0, 0, NONE, 0, "YbcabcXaabc"},
      {__LINE__, Edit_SpaceSwapSize, 0, 6, 2, 0, NONE, 0, "XYcabcababc"},
      {__LINE__, Edit_SpaceSwapSize, 0, 1, 2, 0, SPACE_CONFLICT, 0, kText},
      {__LINE__, Edit_SpaceSwapSizes, 0, 2, 6, 3, NONE, 0, "XYacabcabbc"},
      {__LINE__, Edit_SpaceSwapSymetric, 1, 0, 0, END, NONE, 0, "cbaYXcbacba"},
      {__LINE__, Edit_SpaceSwapSymetric, 2, 0, 0, 3, SPACE_CONFLICT, 0, kText},
      {__LINE__, Edit_SpaceSwapAdjacent, 1, 0, 0, 4, NONE, 0, "baacbcXYabc"},
      {__LINE__, Edit_ByteCopy, 0, 0, 10, 0, NONE, 0, "abcabcXYab."},
      {__LINE__, Edit_ByteCopy, 0, 0, 11, 0, OFFSET_LIMIT, 0, kText},
      {__LINE__, Edit_BlockCopy, 0, 0, 9, 0, NONE, 0, "abcabcXYa+-"},
      {__LINE__, Edit_BlockCopy, 0, 0, 10, 0, OFFSET_LIMIT, 0, kText},
      {__LINE__, Edit_ByteCopyExact, 0, 0, 0, 0, NONE, 0, "."},
      {__LINE__, Edit_BlockCopyExact, 0, 0, 0, 0, NONE, 0, "+-"},
      {__LINE__, Edit_ZeroFill, 0, 0, 0, 0, NONE, 0, NULL},
      {__LINE__, Edit_ByteFill, 0, 0, 2, 3, NONE, 0, "ab...cXYabc"},
      {__LINE__, Edit_BlockFill, 0, 0, 1, 5, NONE, 0, "a+-+-+XYabc"},
      {__LINE__, Edit_BlockFill, 0, 0, 1, END, NONE, 0, "a+-+-+-+-+-"},
  };
  size_t i;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    /* Made anew for each row, so that nothing a previous search wrote into the records carries
       over. */
    KMemory_SC_BLOCK aList[2] = {{"bc", 2, 0, NULL, 0}, {"abc", 3, 0, NULL, 0}};
    KMemoryRecord kMem;
    uint64_t ullCount = 12345, ullWeight = 12345, ullA = cases[i].ullA, ullB = cases[i].ullB;
    uint64_t ullOffset = cases[i].ullOffset, ullSize = cases[i].ullSize;
    int32_t lCode = -1;
    /* Says whether the kind has a count to compare; the default branch of the first switch clears
       it. */
    int bCounted = 1, bHolds;
    LoadText(&kMem);
    /* Two switches share the kinds. The first runs those that report a count; any other kind falls
       to its default and is run by the second. A counted kind added to the second alone would have
       its count ignored. */
    switch (cases[i].eKind) {
      case Edit_ByteSubstitute:
        /* The replacement comes before the byte looked for: 'z' is written over each 'a'. The
           other substitutions take the same order. */
        lCode = KMemory_ByteSubstitute(&kMem, &ullCount, 'z', 'a', ullOffset, ullSize);
        break;
      case Edit_BytesSubstitute:
        lCode = KMemory_BytesSubstitute(&kMem, &ullCount, '-', "ba", 2, ullOffset, ullSize);
        break;
      case Edit_BlockSubstitute:
        lCode = KMemory_BlockSubstitute(&kMem, &ullCount, "Q", 1, "abc", 3, ullOffset, ullSize);
        break;
      case Edit_BlocksSubstitute:
        lCode = KMemory_BlocksSubstitute(&kMem, &ullCount, "Q", 1, aList, 2, ullOffset, ullSize);
        break;
      case Edit_BlockSubstituteFirst:
        /* ullA is the largest number of replacements: with 2, the third "abc" survives and the
           result is "QQXYabc". */
        lCode = KMemory_BlockSubstituteFirst(&kMem, &ullCount, ullA, "Q", 1, "abc", 3, ullOffset,
                                             ullSize);
        break;
      case Edit_BlocksSubstituteFirst:
        lCode = KMemory_BlocksSubstituteFirst(&kMem, &ullCount, ullA, "Q", 1, aList, 2, ullOffset,
                                              ullSize);
        break;
      case Edit_ByteSuppress:
        lCode = KMemory_ByteSuppress(&kMem, &ullCount, 'b', ullOffset, ullSize);
        break;
      case Edit_BytesSuppress:
        lCode = KMemory_BytesSuppress(&kMem, &ullCount, "ba", 2, ullOffset, ullSize);
        break;
      case Edit_BlockSuppress:
        lCode = KMemory_BlockSuppress(&kMem, &ullCount, "abc", 3, ullOffset, ullSize);
        break;
      case Edit_BlocksSuppress:
        lCode = KMemory_BlocksSuppress(&kMem, &ullCount, &ullWeight, aList, 2, ullOffset, ullSize);
        /* Holds for the table's one row of this kind, which starts at offset 1 and removes 2 + 3 +
           3 bytes. Another row with other matches would need its own expected weight. */
        CHECK(ullWeight == 8);
        break;
      case Edit_BlockSuppressFirst:
        lCode = KMemory_BlockSuppressFirst(&kMem, &ullCount, ullA, "abc", 3, ullOffset, ullSize);
        break;
      case Edit_BlocksSuppressFirst:
        lCode = KMemory_BlocksSuppressFirst(&kMem, &ullCount, &ullWeight, ullA, aList, 2, ullOffset,
                                            ullSize);
        /* With at most two removals, "bc" at 1 and "abc" at 3 go: 2 + 3 = 5. */
        CHECK(ullWeight == 5);
        break;
      case Edit_SpaceInsertEachByte:
        /* ullA bytes go in after every ullB bytes passed: with 1 and 3, the 11 bytes hold three
           whole intervals, and the two bytes left over get nothing after them. */
        lCode =
            KMemory_SpaceInsertEachByte(&kMem, &ullCount, ullA, ullB, 0, '.', ullOffset, ullSize);
        break;
      case Edit_SpaceInsertEachBlock:
        /* Intervals are counted in the range only, yet one that ends exactly at its end still
           counts: 8 bytes in steps of 4 give insertions after offsets 4 and 8. */
        lCode = KMemory_SpaceInsertEachBlock(&kMem, &ullCount, ullA, ullB, 0, "+-", 2, ullOffset,
                                             ullSize);
        break;
      case Edit_ByteInsertEach:
        lCode = KMemory_ByteInsertEach(&kMem, &ullCount, '.', ullB, 0, ullOffset, ullSize);
        break;
      case Edit_BlockInsertEach:
        lCode = KMemory_BlockInsertEach(&kMem, &ullCount, "+-", 2, ullB, 0, ullOffset, ullSize);
        break;
      case Edit_SpaceSuppressEach:
        /* Keeps ullB bytes, then removes ullA, in turn: with 2 and 1 the bytes c at 2, c at 5 and
           a at 8 disappear, and the final "bc" has nothing after it to remove. */
        lCode = KMemory_SpaceSuppressEach(&kMem, &ullCount, ullA, ullB, 0, ullOffset, ullSize);
        break;
      default:
        bCounted = 0;
        break;
    }
    switch (cases[i].eKind) {
      case Edit_SpaceInsertBlock:
        lCode = KMemory_SpaceInsertBlock(&kMem, ullA, ullB, "+-", 2);
        break;
      case Edit_SpaceInsertByte:
        lCode = KMemory_SpaceInsertByte(&kMem, ullA, ullB, '.');
        break;
      case Edit_ByteInsert:
        lCode = KMemory_ByteInsert(&kMem, '.', ullB);
        break;
      case Edit_BlockInsert:
        lCode = KMemory_BlockInsert(&kMem, "+-", 2, ullB);
        break;
      case Edit_SpaceCatByte:
        lCode = KMemory_SpaceCatByte(&kMem, ullA, '.');
        break;
      case Edit_SpaceCatBlock:
        lCode = KMemory_SpaceCatBlock(&kMem, ullA, "+-", 2);
        break;
      case Edit_ByteCat:
        lCode = KMemory_ByteCat(&kMem, '.');
        break;
      case Edit_BlockCat:
        lCode = KMemory_BlockCat(&kMem, "+-", 2);
        break;
      case Edit_SpaceSuppress:
        lCode = KMemory_SpaceSuppress(&kMem, ullOffset, ullSize);
        break;
      case Edit_SpaceMove:
        /* The arguments are length, destination and source. The destination counts in the text
           before the move: moving 2 bytes from 0 to 11 puts "ab" at the end. Moving 4 bytes from 0
           to 2 aims inside the moved range and is a conflict. */
        lCode = KMemory_SpaceMove(&kMem, ullA, ullB, ullOffset);
        break;
      case Edit_SpaceSwap:
        lCode = KMemory_SpaceSwap(&kMem, ullA, ullB);
        break;
      case Edit_SpaceSwapSize:
        /* The length comes last. Ranges 0 to 1 and 1 to 2 share a byte, so that row must be
           refused. */
        lCode = KMemory_SpaceSwapSize(&kMem, ullA, ullB, ullOffset);
        break;
      case Edit_SpaceSwapSizes:
        /* Each offset is followed by its length. "ab" at 0 and "XYa" at 6 trade places around
           "cabc", which shifts by one byte because the lengths differ: "XYa", "cabc", "ab", then
           the untouched "bc". */
        lCode = KMemory_SpaceSwapSizes(&kMem, ullA, ullB, ullOffset, ullSize);
        break;
      case Edit_SpaceSwapSymetric:
        /* With units of one byte the whole text is reversed. A unit of 2 in a range of 3 makes one
           unit and so no pair, which is a conflict rather than a success that does nothing. */
        lCode = KMemory_SpaceSwapSymetric(&kMem, ullA, ullOffset, ullSize);
        break;
      case Edit_SpaceSwapAdjacent:
        lCode = KMemory_SpaceSwapAdjacent(&kMem, ullA, ullOffset, ullSize);
        break;
      case Edit_ByteCopy:
        lCode = KMemory_ByteCopy(&kMem, '.', ullOffset);
        break;
      case Edit_BlockCopy:
        /* A copy overwrites and never grows the workspace: two bytes fit at 9 but not at 10, where
           they would end at 12. */
        lCode = KMemory_BlockCopy(&kMem, "+-", 2, ullOffset);
        break;
      case Edit_ByteCopyExact:
        lCode = KMemory_ByteCopyExact(&kMem, '.');
        break;
      case Edit_BlockCopyExact:
        /* The exact copies replace the whole content and take the source's length, so 11 bytes
           become 2. */
        lCode = KMemory_BlockCopyExact(&kMem, "+-", 2);
        break;
      case Edit_ZeroFill:
        lCode = KMemory_ZeroFill(&kMem);
        break;
      case Edit_ByteFill:
        lCode = KMemory_ByteFill(&kMem, '.', ullOffset, ullSize);
        break;
      case Edit_BlockFill:
        /* The pattern starts at the range's offset and is cut at its end: five bytes from offset 1
           become "+-+-+". */
        lCode = KMemory_BlockFill(&kMem, "+-", 2, ullOffset, ullSize);
        break;
      default:
        break;
    }
    if (cases[i].pszAfter != NULL) {
      bHolds = Holds(&kMem, cases[i].pszAfter);
    } else {
      /* ZeroFill: the same size, every byte 0. */
      uint64_t j;
      bHolds = KMemory_SizeGet(&kMem) == TEXT_SIZE;
      /* bHolds in the loop condition stops at the first nonzero byte, and keeps the loop from
         reading at all when the size was wrong. */
      for (j = 0; bHolds && j < TEXT_SIZE; ++j) bHolds = *KMemory_PointerUCharGet(&kMem, j) == 0;
    }
    /* For kinds without a count ullCount is still 12345, so it may be compared only under
       bCounted. */
    if (lCode != cases[i].lCode || (bCounted && ullCount != cases[i].ullCount) || !bHolds) {
      ++g_lFailures;
      if (g_pFail != NULL) g_pFail(cases[i].lLine, "edit case: code, count or bytes after");
    }
    KMemory_Destroy(&kMem);
  }
}

static void CheckCopyOut(void) {
  KMemoryRecord kMem;
  /* One byte longer than the copy of four, so the last '-' shows whether the call wrote too far. */
  char acOut[5] = {'-', '-', '-', '-', '-'};
  LoadText(&kMem);
  CHECK(KMemory_BlockCopyTo(&kMem, acOut, 6, 4) == NONE && acOut[0] == 'X' && acOut[3] == 'b' &&
        acOut[4] == '-');
  CHECK(KMemory_BlockCopyTo(&kMem, NULL, 6, 4) == PARAMETER);
  /* Three bytes from offset 9 would end at 12, one past the text. */
  CHECK(KMemory_BlockCopyTo(&kMem, acOut, 9, 3) == OFFSET_LIMIT);
  KMemory_Destroy(&kMem);
}

/* A dump delivered to a receiver: its messages counted, the first and the last checked. */
typedef struct DumpSeen {
  int lMessages;
  int bTitle;
  /* Once set it stays set, since the data line may come anywhere among the messages. */
  int bDataLine;
  /* Overwritten by every message, so at the end it tells whether the last one was the closing
     line. */
  int bEnd;
} DumpSeen;

static void KMEMORY_C_CALL ReceiveDump(const char* pszMessage, void* pContext) {
  DumpSeen* pSeen = (DumpSeen*)pContext;
  /* The title comes in three messages, the label alone in the second. */
  if (pSeen->lMessages == 0) pSeen->bTitle = SameText(pszMessage, "### Object KMemory '");
  /* Combined with the first answer, so the title counts only if both its opening and the label
     were right. */
  if (pSeen->lMessages == 1) pSeen->bTitle = pSeen->bTitle && SameText(pszMessage, "dump");
  /* The hexadecimal codes of "abca". Four bytes are all that the second dump covers, so a longer
     prefix would fit only the first. */
  if (StartsWith(pszMessage, "61 62 63 61 ")) pSeen->bDataLine = 1;
  pSeen->bEnd = SameText(pszMessage, "### End #\n\n");
  ++pSeen->lMessages;
}

static void CheckTraceTo(void) {
  KMemoryRecord kMem;
  DumpSeen seen = {0, 0, 0, 0};
  static const wchar_t wszName[] = {'d', 'u', 'm', 'p', 0};
  LoadText(&kMem);
  KMemory_TraceExToA(&kMem, ReceiveDump, &seen, "dump", 0, END);
  CHECK(seen.lMessages > 5 && seen.bTitle && seen.bDataLine && seen.bEnd);
  /* Cleared so that the second dump has to earn every flag itself. */
  seen.lMessages = seen.bTitle = seen.bDataLine = seen.bEnd = 0;
  /* The wide label must reach the receiver as the same narrow text "dump", since both dumps share
     one receiver. */
  KMemory_TraceExToW(&kMem, ReceiveDump, &seen, wszName, 0, 4);
  CHECK(seen.lMessages > 5 && seen.bTitle && seen.bDataLine && seen.bEnd);
  seen.lMessages = 0;
  /* Without a receiver nothing may be delivered, and the context must stay untouched. */
  KMemory_TraceExToA(&kMem, NULL, &seen, "dump", 0, END);
  CHECK(seen.lMessages == 0);
  KMemory_Destroy(&kMem);
}

/* Answers the number of failures, 0 when all is well; pFail may be NULL. The state is reset first,
   so it can be run again, but it is static: two runs must not overlap. Each group makes and
   destroys its own records, so none depends on another. */
int KMemoryCChecksRun(KMemoryCheckFail pFail, int bUnicode, int bDynamic) {
  g_pFail = pFail;
  g_lFailures = 0;
  CheckVersionAndCodes(bUnicode, bDynamic);
  CheckLifecycle();
  CheckObjectsAndBlocks();
  CheckTypedAccess();
  CheckFinds();
  CheckFindEachAndCounts();
  CheckEdits();
  CheckCopyOut();
  CheckTraceTo();
  return g_lFailures;
}
