/* k_memory_c.h: the C interface to k_memory, exported from the same library (libk_memory.so,
 * k_memory_*.dll) as the class KMemory of k_memory.h. It serves every caller that cannot use
 * the C++ class: programs built by MSVC (the DLL exports the class with GNU C++ names), C
 * programs, and foreign-function interfaces such as Python's ctypes. C99, and usable from C++.
 *
 * Each function is a thin adapter over the class member of the same name (k_memory.h states
 * every contract: the order of checks, the presets of out-values, what a failure leaves), with
 * the object as its first argument. The result codes, the out-value rules and the debug-output
 * channel are the class's own. Nothing throws across this interface: the class reports every
 * failure as a result code.
 *
 * Names: KMemory_ + the member's name (KMemory_ByteFind is KMemory::ByteFind). Overloads take a
 * suffix naming what they add: KMemory_SizeSet, KMemory_SizeSetByte, KMemory_SizeSetBlock;
 * KMemory_SpaceSwap (two bytes), KMemory_SpaceSwapSize (two ranges of one length),
 * KMemory_SpaceSwapSizes (two lengths). Enumerators are KMemory_ + the class's enumerator
 * (KMemory_ErrorCode_OffsetLimit), and KMemory_SizeToEnd is KMemory::SizeToEnd.
 *
 * Types are fixed on every platform: sizes, offsets and counts are uint64_t, result codes,
 * statuses and flags int32_t, bytes unsigned char. On 32-bit Windows every function is __cdecl
 * (exported undecorated, as an MSVC program's import library names it); the receivers too.
 *
 * The object: a KMemoryRecord, the caller's own record, laid out as the class is (the block's
 * address, then the 64-bit size). It is a record rather than an opaque handle so that an object
 * costs what a KMemory costs: it can live on the caller's stack, in a struct or an array, with
 * no allocation of its own and no handle that could leak or dangle apart from its block. Its
 * fields belong to the library: read them through KMemory_PointerGet and KMemory_SizeGet.
 *
 *   KMemoryRecord kMem;
 *   KMemory_Init(&kMem);                      a free object, as KMemory's default constructor
 *   KMemory_BlockCopyExact(&kMem, "abcabc", 6);
 *   uint64_t ullCount;
 *   KMemory_BlockCountGet(&kMem, &ullCount, "bc", 2, 0, KMemory_SizeToEnd);   ullCount = 2
 *   KMemory_Destroy(&kMem);                   frees the block, as the destructor
 *
 * REQUIRES, for every function that takes a record: it points to a record that one of the
 * KMemory_Init functions set up and KMemory_Destroy has not ended yet (KMemory_Init* take one
 * that is not set up, or was destroyed). A record is never copied by assignment or memcpy (two
 * records would own one block): KMemory_InitCopy and KMemory_ObjectAssign copy the bytes,
 * KMemory_InitMove and KMemory_ObjectMove hand the block over. An object is used by one thread
 * at a time, as a KMemory is.
 *
 * Blocks handed in (KMemory_BlockAdopt) and out (KMemory_BlockRelease) go through
 * KMemory_BlockAllocate and KMemory_BlockFree: on Windows the DLL's heap is not the caller's.
 */

#ifndef K_MEMORY_C_H_
#define K_MEMORY_C_H_

#include <stddef.h>
#include <stdint.h>

/* KMEMORY_C_API marks the exported functions, as KMEMORY_API marks the class in k_memory.h:
 * nothing for the static library (KMEMORY_STATIC), dllexport while the DLL is built
 * (KMEMORY_BUILDING), dllimport for its callers, default visibility elsewhere. */
#if defined(KMEMORY_STATIC)
#define KMEMORY_C_API
#elif defined(_WIN32)
#if defined(KMEMORY_BUILDING)
#define KMEMORY_C_API __declspec(dllexport)
#else
#define KMEMORY_C_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define KMEMORY_C_API __attribute__((visibility("default")))
#else
#define KMEMORY_C_API
#endif

/* KMEMORY_C_CALL: the calling convention, cdecl on 32-bit Windows whatever the caller's
 * default (/Gz, /Gr), the platform's C convention elsewhere. */
#if defined(_WIN32) && (defined(_M_IX86) || defined(__i386__))
#define KMEMORY_C_CALL __cdecl
#else
#define KMEMORY_C_CALL
#endif

/* KMEMORY_UNICODE selects the library's own character type, as in k_memory.h: wchar_t when 1
 * (the default), char when 0. It must match the library's build. */
#ifndef KMEMORY_UNICODE
#define KMEMORY_UNICODE 1
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------------
 * Records, constants and types
 * ------------------------------------------------------------------------------------------- */

/* One object, laid out as KMemory: the block's address (null when the object holds none) and
 * the workspace size. The fields are the library's; see the opening comment. */
typedef struct KMemoryRecord {
  unsigned char* m_pBuffer;
  uint64_t m_ullSize;
} KMemoryRecord;

/* One record of a list of blocks, laid out as KMemory::SC_BLOCK: the caller sets pBlock and
 * ullBlockSize and clears the three work fields ({ "ab", 2, 0, NULL, 0 }); every list search
 * overwrites the work fields, so the list must be writable. */
typedef struct KMemory_SC_BLOCK {
  const void* pBlock;
  uint64_t ullBlockSize;
  uint64_t ullBlockMatched;
  const unsigned char* pucBlockStart;
  int32_t lBlockStatus;
} KMemory_SC_BLOCK;

/* The length that stands for "from the offset to the end of the workspace". */
#define KMemory_SizeToEnd ((uint64_t)0xFFFFFFFFFFFFFFFFull)

typedef enum KMemory_ObjectStatus {
  KMemory_ObjectStatus_Unknown = 0,
  KMemory_ObjectStatus_Free = 1,
  KMemory_ObjectStatus_Empty = 2,
  KMemory_ObjectStatus_Enable = 3
} KMemory_ObjectStatus;

typedef enum KMemory_OffsetStatus {
  KMemory_OffsetStatus_Unknown = 0,
  KMemory_OffsetStatus_Inside = 1,
  KMemory_OffsetStatus_End = 2,
  KMemory_OffsetStatus_Outside = 3,
  KMemory_OffsetStatus_Overrun = 4
} KMemory_OffsetStatus;

typedef enum KMemory_ErrorCode {
  KMemory_ErrorCode_None = 0,
  KMemory_ErrorCode_Parameter = 100,
  KMemory_ErrorCode_Allocation = 200,
  KMemory_ErrorCode_OffsetLimit = 201,
  KMemory_ErrorCode_SpaceConflict = 202
} KMemory_ErrorCode;

typedef enum KMemory_ByteOrder {
  KMemory_ByteOrder_Little = 0,
  KMemory_ByteOrder_Big = 1
} KMemory_ByteOrder;

typedef enum KMemory_BlockStatus {
  KMemory_BlockStatus_None = 0,
  KMemory_BlockStatus_Partial = 1,
  KMemory_BlockStatus_Complete = 2
} KMemory_BlockStatus;

typedef enum KMemory_CpuLevel {
  KMemory_CpuLevel_Generic = 0,
  KMemory_CpuLevel_Sse42 = 1,
  KMemory_CpuLevel_Sse2 = 1,
  KMemory_CpuLevel_Avx2 = 2,
  KMemory_CpuLevel_Avx512 = 3,
  KMemory_CpuLevel_Neon = 4
} KMemory_CpuLevel;

/* The element types of the typed pointers whose C++ type differs by platform: 2-byte wide
 * characters (wchar_t on Windows, char16_t elsewhere in C++), 4-byte longs. */
#if defined(_WIN32)
typedef wchar_t KMemory_WideUnit;
typedef long KMemory_LongUnit;
typedef unsigned long KMemory_ULongUnit;
#else
typedef uint16_t KMemory_WideUnit;
typedef int32_t KMemory_LongUnit;
typedef uint32_t KMemory_ULongUnit;
#endif

/* The library's own character type, taken by KMemory_Trace, KMemory_TraceEx, KMemory_TraceExTo. */
#if KMEMORY_UNICODE
typedef wchar_t KMemory_CharUnit;
#else
typedef char KMemory_CharUnit;
#endif

/* Receives one message of a dump (KMemory_TraceExTo*), UTF-8, with the caller's context. */
typedef void(KMEMORY_C_CALL* KMemory_TraceReceiver)(const char* pszMessage, void* pContext);

/* ---------------------------------------------------------------------------------------------
 * Lifecycle: the constructors, the destructor, Free, Empty and the sizing members
 * ------------------------------------------------------------------------------------------- */

/* Set up a record as KMemory's constructors do: free; SizeSet(ullSize [, fill]) (a failed
 * resize leaves it free); a copy of ullBlockSize bytes at pBlock (free on a null pBlock with a
 * size, or a refused block); a copy of another object; the other object's block, which leaves
 * the other free. */
KMEMORY_C_API void KMEMORY_C_CALL KMemory_Init(KMemoryRecord* pkMem);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_InitSize(KMemoryRecord* pkMem, uint64_t ullSize);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_InitSizeByte(KMemoryRecord* pkMem, uint64_t ullSize,
                                                       unsigned char ucByte);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_InitSizeBlock(KMemoryRecord* pkMem, uint64_t ullSize,
                                                        const void* pBlock, uint64_t ullBlockSize);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_InitBlock(KMemoryRecord* pkMem, const void* pBlock,
                                                    uint64_t ullBlockSize);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_InitCopy(KMemoryRecord* pkMem,
                                                   const KMemoryRecord* pkMemOther);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_InitMove(KMemoryRecord* pkMem, KMemoryRecord* pkMemOther);
/* Ends the object as the destructor does: frees its block. The record may be set up again. */
KMEMORY_C_API void KMEMORY_C_CALL KMemory_Destroy(KMemoryRecord* pkMem);

KMEMORY_C_API void KMEMORY_C_CALL KMemory_Free(KMemoryRecord* pkMem);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_Empty(KMemoryRecord* pkMem);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SizeSet(KMemoryRecord* pkMem, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SizeSetByte(KMemoryRecord* pkMem, uint64_t ullSize,
                                                         unsigned char ucByte);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SizeSetBlock(KMemoryRecord* pkMem, uint64_t ullSize,
                                                          const void* pBlock,
                                                          uint64_t ullBlockSize);

/* ---------------------------------------------------------------------------------------------
 * Statuses, result codes and size queries
 * ------------------------------------------------------------------------------------------- */

/* Static text, never null, for any value. */
KMEMORY_C_API const char* KMEMORY_C_CALL KMemory_ErrorCodeNameGet(int32_t lErrorCode);
KMEMORY_C_API const char* KMEMORY_C_CALL KMemory_ErrorCodeDescriptionGet(int32_t lErrorCode);

KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ObjectStatusUnknownGet(const KMemoryRecord* pkMem);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ObjectStatusFreeGet(const KMemoryRecord* pkMem);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ObjectStatusEmptyGet(const KMemoryRecord* pkMem);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ObjectStatusEnableGet(const KMemoryRecord* pkMem);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ObjectStatusGet(const KMemoryRecord* pkMem);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_OffsetStatusGet(const KMemoryRecord* pkMem,
                                                             uint64_t ullOffset);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_OffsetStatusSizeGet(const KMemoryRecord* pkMem,
                                                                 uint64_t ullOffset,
                                                                 uint64_t ullSize);
/* SizeGet(): the workspace size. KMemory_SizeFromOffsetGet is SizeGet(pullSize, ullOffset). */
KMEMORY_C_API uint64_t KMEMORY_C_CALL KMemory_SizeGet(const KMemoryRecord* pkMem);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SizeFromOffsetGet(const KMemoryRecord* pkMem,
                                                               uint64_t* pullSize,
                                                               uint64_t ullOffset);

/* ---------------------------------------------------------------------------------------------
 * Typed access: unchecked pointers into the workspace, and checked values in a byte order
 * ------------------------------------------------------------------------------------------- */

KMEMORY_C_API void* KMEMORY_C_CALL KMemory_PointerGet(const KMemoryRecord* pkMem);
KMEMORY_C_API void* KMEMORY_C_CALL KMemory_PointerVoidGet(const KMemoryRecord* pkMem,
                                                          uint64_t ullOffset);
KMEMORY_C_API char* KMEMORY_C_CALL KMemory_PointerCharGet(const KMemoryRecord* pkMem,
                                                          uint64_t ullIndex);
KMEMORY_C_API unsigned char* KMEMORY_C_CALL KMemory_PointerUCharGet(const KMemoryRecord* pkMem,
                                                                    uint64_t ullIndex);
KMEMORY_C_API KMemory_WideUnit* KMEMORY_C_CALL KMemory_PointerWCharGet(const KMemoryRecord* pkMem,
                                                                       uint64_t ullIndex);
KMEMORY_C_API short* KMEMORY_C_CALL KMemory_PointerShortGet(const KMemoryRecord* pkMem,
                                                            uint64_t ullIndex);
KMEMORY_C_API unsigned short* KMEMORY_C_CALL KMemory_PointerUShortGet(const KMemoryRecord* pkMem,
                                                                      uint64_t ullIndex);
KMEMORY_C_API int* KMEMORY_C_CALL KMemory_PointerIntGet(const KMemoryRecord* pkMem,
                                                        uint64_t ullIndex);
KMEMORY_C_API unsigned int* KMEMORY_C_CALL KMemory_PointerUIntGet(const KMemoryRecord* pkMem,
                                                                  uint64_t ullIndex);
KMEMORY_C_API KMemory_LongUnit* KMEMORY_C_CALL KMemory_PointerLongGet(const KMemoryRecord* pkMem,
                                                                      uint64_t ullIndex);
KMEMORY_C_API KMemory_ULongUnit* KMEMORY_C_CALL KMemory_PointerULongGet(const KMemoryRecord* pkMem,
                                                                        uint64_t ullIndex);
KMEMORY_C_API long long* KMEMORY_C_CALL KMemory_PointerLongLongGet(const KMemoryRecord* pkMem,
                                                                   uint64_t ullIndex);
KMEMORY_C_API unsigned long long* KMEMORY_C_CALL
KMemory_PointerULongLongGet(const KMemoryRecord* pkMem, uint64_t ullIndex);

KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueUInt8Get(const KMemoryRecord* pkMem,
                                                           uint8_t* pucValue, uint64_t ullOffset,
                                                           int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueInt8Get(const KMemoryRecord* pkMem,
                                                          int8_t* pcValue, uint64_t ullOffset,
                                                          int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueUInt16Get(const KMemoryRecord* pkMem,
                                                            uint16_t* pusValue, uint64_t ullOffset,
                                                            int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueInt16Get(const KMemoryRecord* pkMem,
                                                           int16_t* psValue, uint64_t ullOffset,
                                                           int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueUInt32Get(const KMemoryRecord* pkMem,
                                                            uint32_t* pulValue, uint64_t ullOffset,
                                                            int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueInt32Get(const KMemoryRecord* pkMem,
                                                           int32_t* plValue, uint64_t ullOffset,
                                                           int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueUInt64Get(const KMemoryRecord* pkMem,
                                                            uint64_t* pullValue, uint64_t ullOffset,
                                                            int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueInt64Get(const KMemoryRecord* pkMem,
                                                           int64_t* pllValue, uint64_t ullOffset,
                                                           int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueFloatGet(const KMemoryRecord* pkMem,
                                                           float* pfValue, uint64_t ullOffset,
                                                           int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueDoubleGet(const KMemoryRecord* pkMem,
                                                            double* pdValue, uint64_t ullOffset,
                                                            int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueUInt8Set(KMemoryRecord* pkMem, uint8_t ucValue,
                                                           uint64_t ullOffset, int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueInt8Set(KMemoryRecord* pkMem, int8_t cValue,
                                                          uint64_t ullOffset, int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueUInt16Set(KMemoryRecord* pkMem, uint16_t usValue,
                                                            uint64_t ullOffset, int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueInt16Set(KMemoryRecord* pkMem, int16_t sValue,
                                                           uint64_t ullOffset, int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueUInt32Set(KMemoryRecord* pkMem, uint32_t ulValue,
                                                            uint64_t ullOffset, int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueInt32Set(KMemoryRecord* pkMem, int32_t lValue,
                                                           uint64_t ullOffset, int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueUInt64Set(KMemoryRecord* pkMem, uint64_t ullValue,
                                                            uint64_t ullOffset, int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueInt64Set(KMemoryRecord* pkMem, int64_t llValue,
                                                           uint64_t ullOffset, int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueFloatSet(KMemoryRecord* pkMem, float fValue,
                                                           uint64_t ullOffset, int32_t lByteOrder);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ValueDoubleSet(KMemoryRecord* pkMem, double dValue,
                                                            uint64_t ullOffset, int32_t lByteOrder);

/* ---------------------------------------------------------------------------------------------
 * Objects as a whole: assignment, appending, moves, comparison, blocks handed over
 * ------------------------------------------------------------------------------------------- */

/* operator= (a deep copy), operator+= (append the other's bytes), the move assignment (take
 * the other's block, leaving it free), ObjectSwap. None reports a failure, as in the class. */
KMEMORY_C_API void KMEMORY_C_CALL KMemory_ObjectAssign(KMemoryRecord* pkMem,
                                                       const KMemoryRecord* pkMemOther);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_ObjectCat(KMemoryRecord* pkMem,
                                                    const KMemoryRecord* pkMemOther);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_ObjectMove(KMemoryRecord* pkMem,
                                                     KMemoryRecord* pkMemOther);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_ObjectSwap(KMemoryRecord* pkMem,
                                                     KMemoryRecord* pkMemOther);
/* operator== (1 or 0) and ObjectCompare (-1, 0 or 1). */
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ObjectEqual(const KMemoryRecord* pkMem,
                                                         const KMemoryRecord* pkMemOther);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ObjectCompare(const KMemoryRecord* pkMem,
                                                           const KMemoryRecord* pkMemOther);

KMEMORY_C_API void* KMEMORY_C_CALL KMemory_BlockAllocate(uint64_t ullSize);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_BlockFree(void* pBlock);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlockAdopt(KMemoryRecord* pkMem, void* pBlock,
                                                        uint64_t ullSize);
KMEMORY_C_API void* KMEMORY_C_CALL KMemory_BlockRelease(KMemoryRecord* pkMem, uint64_t* pullSize);

/* ---------------------------------------------------------------------------------------------
 * Copy and fill
 * ------------------------------------------------------------------------------------------- */

KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ByteCopy(KMemoryRecord* pkMem, unsigned char ucByte,
                                                      uint64_t ullOffset);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlockCopy(KMemoryRecord* pkMem, const void* pBlock,
                                                       uint64_t ullBlockSize, uint64_t ullOffset);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ByteCopyExact(KMemoryRecord* pkMem,
                                                           unsigned char ucByte);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlockCopyExact(KMemoryRecord* pkMem,
                                                            const void* pBlock,
                                                            uint64_t ullBlockSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlockCopyTo(const KMemoryRecord* pkMem,
                                                         void* pDestination, uint64_t ullOffset,
                                                         uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ZeroFill(KMemoryRecord* pkMem);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ByteFill(KMemoryRecord* pkMem, unsigned char ucByte,
                                                      uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlockFill(KMemoryRecord* pkMem, const void* pBlock,
                                                       uint64_t ullBlockSize, uint64_t ullOffset,
                                                       uint64_t ullSize);

/* ---------------------------------------------------------------------------------------------
 * Search: first, last and each occurrence of a byte, a set, a pattern or a list
 * ------------------------------------------------------------------------------------------- */

KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ByteFind(const KMemoryRecord* pkMem,
                                                      uint64_t* pullOffsetFound,
                                                      unsigned char ucByte, uint64_t ullOffset,
                                                      uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BytesFind(const KMemoryRecord* pkMem,
                                                       uint64_t* pullOffsetFound,
                                                       unsigned char* pucByteFound,
                                                       const void* pBytes, uint64_t ullBytesCount,
                                                       uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlockFind(const KMemoryRecord* pkMem,
                                                       uint64_t* pullOffsetFound,
                                                       const void* pBlock, uint64_t ullBlockSize,
                                                       uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlocksFind(
    const KMemoryRecord* pkMem, uint64_t* pullOffsetFound, uint64_t* pullBlockIdxFound,
    KMemory_SC_BLOCK* pBlocks, uint64_t ullBlocksCount, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ByteFindLast(const KMemoryRecord* pkMem,
                                                          uint64_t* pullOffsetFound,
                                                          unsigned char ucByte, uint64_t ullOffset,
                                                          uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BytesFindLast(
    const KMemoryRecord* pkMem, uint64_t* pullOffsetFound, unsigned char* pucByteFound,
    const void* pBytes, uint64_t ullBytesCount, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlockFindLast(const KMemoryRecord* pkMem,
                                                           uint64_t* pullOffsetFound,
                                                           const void* pBlock,
                                                           uint64_t ullBlockSize,
                                                           uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlocksFindLast(
    const KMemoryRecord* pkMem, uint64_t* pullOffsetFound, uint64_t* pullBlockIdxFound,
    KMemory_SC_BLOCK* pBlocks, uint64_t ullBlocksCount, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL
KMemory_BytesFindEach(const KMemoryRecord* pkMem, uint64_t* pullFound, uint64_t* pullOffsets,
                      unsigned char* pucBytesFound, uint64_t ullOffsetsMax, const void* pBytes,
                      uint64_t ullBytesCount, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlockFindEach(
    const KMemoryRecord* pkMem, uint64_t* pullFound, uint64_t* pullOffsets, uint64_t ullOffsetsMax,
    const void* pBlock, uint64_t ullBlockSize, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlocksFindEach(
    const KMemoryRecord* pkMem, uint64_t* pullFound, uint64_t* pullOffsets,
    uint64_t* pullBlockIdxsFound, uint64_t ullOffsetsMax, KMemory_SC_BLOCK* pBlocks,
    uint64_t ullBlocksCount, uint64_t ullOffset, uint64_t ullSize);

/* ---------------------------------------------------------------------------------------------
 * Counting
 * ------------------------------------------------------------------------------------------- */

KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ByteCountGet(const KMemoryRecord* pkMem,
                                                          uint64_t* pullCount, unsigned char ucByte,
                                                          uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BytesCountGet(const KMemoryRecord* pkMem,
                                                           uint64_t* pullCount, const void* pBytes,
                                                           uint64_t ullBytesCount,
                                                           uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlockCountGet(const KMemoryRecord* pkMem,
                                                           uint64_t* pullCount, const void* pBlock,
                                                           uint64_t ullBlockSize,
                                                           uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlocksCountGet(
    const KMemoryRecord* pkMem, uint64_t* pullCount, uint64_t* pullBlockWeightAccrued,
    KMemory_SC_BLOCK* pBlocks, uint64_t ullBlocksCount, uint64_t ullOffset, uint64_t ullSize);

/* ---------------------------------------------------------------------------------------------
 * Substitution
 * ------------------------------------------------------------------------------------------- */

KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ByteSubstitute(KMemoryRecord* pkMem,
                                                            uint64_t* pullCount,
                                                            unsigned char ucByteNew,
                                                            unsigned char ucByte,
                                                            uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BytesSubstitute(
    KMemoryRecord* pkMem, uint64_t* pullCount, unsigned char ucByteNew, const void* pBytes,
    uint64_t ullBytesCount, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlockSubstitute(
    KMemoryRecord* pkMem, uint64_t* pullCount, const void* pBlockNew, uint64_t ullBlockNewSize,
    const void* pBlock, uint64_t ullBlockSize, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlocksSubstitute(
    KMemoryRecord* pkMem, uint64_t* pullCount, const void* pBlockNew, uint64_t ullBlockNewSize,
    KMemory_SC_BLOCK* pBlocks, uint64_t ullBlocksCount, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL
KMemory_BlockSubstituteFirst(KMemoryRecord* pkMem, uint64_t* pullCount, uint64_t ullCountMax,
                             const void* pBlockNew, uint64_t ullBlockNewSize, const void* pBlock,
                             uint64_t ullBlockSize, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlocksSubstituteFirst(
    KMemoryRecord* pkMem, uint64_t* pullCount, uint64_t ullCountMax, const void* pBlockNew,
    uint64_t ullBlockNewSize, KMemory_SC_BLOCK* pBlocks, uint64_t ullBlocksCount,
    uint64_t ullOffset, uint64_t ullSize);

/* ---------------------------------------------------------------------------------------------
 * Content suppression
 * ------------------------------------------------------------------------------------------- */

KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ByteSuppress(KMemoryRecord* pkMem, uint64_t* pullCount,
                                                          unsigned char ucByte, uint64_t ullOffset,
                                                          uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BytesSuppress(KMemoryRecord* pkMem,
                                                           uint64_t* pullCount, const void* pBytes,
                                                           uint64_t ullBytesCount,
                                                           uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlockSuppress(KMemoryRecord* pkMem,
                                                           uint64_t* pullCount, const void* pBlock,
                                                           uint64_t ullBlockSize,
                                                           uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlocksSuppress(
    KMemoryRecord* pkMem, uint64_t* pullCount, uint64_t* pullBlockWeightAccrued,
    KMemory_SC_BLOCK* pBlocks, uint64_t ullBlocksCount, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlockSuppressFirst(
    KMemoryRecord* pkMem, uint64_t* pullCount, uint64_t ullCountMax, const void* pBlock,
    uint64_t ullBlockSize, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlocksSuppressFirst(
    KMemoryRecord* pkMem, uint64_t* pullCount, uint64_t* pullBlockWeightAccrued,
    uint64_t ullCountMax, KMemory_SC_BLOCK* pBlocks, uint64_t ullBlocksCount, uint64_t ullOffset,
    uint64_t ullSize);

/* ---------------------------------------------------------------------------------------------
 * Insertion and concatenation, once and every N bytes
 * ------------------------------------------------------------------------------------------- */

KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceInsert(KMemoryRecord* pkMem, uint64_t ullSize,
                                                         uint64_t ullOffset);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceInsertByte(KMemoryRecord* pkMem, uint64_t ullSize,
                                                             uint64_t ullOffset,
                                                             unsigned char ucByte);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceInsertBlock(KMemoryRecord* pkMem,
                                                              uint64_t ullSize, uint64_t ullOffset,
                                                              const void* pBlock,
                                                              uint64_t ullBlockSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ByteInsert(KMemoryRecord* pkMem, unsigned char ucByte,
                                                        uint64_t ullOffset);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlockInsert(KMemoryRecord* pkMem, const void* pBlock,
                                                         uint64_t ullBlockSize, uint64_t ullOffset);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceCat(KMemoryRecord* pkMem, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceCatByte(KMemoryRecord* pkMem, uint64_t ullSize,
                                                          unsigned char ucByte);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceCatBlock(KMemoryRecord* pkMem, uint64_t ullSize,
                                                           const void* pBlock,
                                                           uint64_t ullBlockSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ByteCat(KMemoryRecord* pkMem, unsigned char ucByte);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlockCat(KMemoryRecord* pkMem, const void* pBlock,
                                                      uint64_t ullBlockSize);

KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceInsertEach(
    KMemoryRecord* pkMem, uint64_t* pullCount, uint64_t ullSpaceSize, uint64_t ullInterval,
    int32_t bSpaceFirst, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceInsertEachByte(
    KMemoryRecord* pkMem, uint64_t* pullCount, uint64_t ullSpaceSize, uint64_t ullInterval,
    int32_t bSpaceFirst, unsigned char ucByte, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL
KMemory_SpaceInsertEachBlock(KMemoryRecord* pkMem, uint64_t* pullCount, uint64_t ullSpaceSize,
                             uint64_t ullInterval, int32_t bSpaceFirst, const void* pBlock,
                             uint64_t ullBlockSize, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_ByteInsertEach(
    KMemoryRecord* pkMem, uint64_t* pullCount, unsigned char ucByte, uint64_t ullInterval,
    int32_t bSpaceFirst, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_BlockInsertEach(
    KMemoryRecord* pkMem, uint64_t* pullCount, const void* pBlock, uint64_t ullBlockSize,
    uint64_t ullInterval, int32_t bSpaceFirst, uint64_t ullOffset, uint64_t ullSize);

/* ---------------------------------------------------------------------------------------------
 * Cutting, once and every N bytes; move; swap and mirror
 * ------------------------------------------------------------------------------------------- */

KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceSuppress(KMemoryRecord* pkMem, uint64_t ullOffset,
                                                           uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceSuppressEach(
    KMemoryRecord* pkMem, uint64_t* pullCount, uint64_t ullSpaceSize, uint64_t ullInterval,
    int32_t bSpaceFirst, uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceMove(KMemoryRecord* pkMem, uint64_t ullSize,
                                                       uint64_t ullDestinationOffset,
                                                       uint64_t ullSourceOffset);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceSwap(KMemoryRecord* pkMem,
                                                       uint64_t ullFirstOffset,
                                                       uint64_t ullSecondOffset);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceSwapSize(KMemoryRecord* pkMem,
                                                           uint64_t ullFirstOffset,
                                                           uint64_t ullSecondOffset,
                                                           uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceSwapSizes(KMemoryRecord* pkMem,
                                                            uint64_t ullFirstOffset,
                                                            uint64_t ullFirstSize,
                                                            uint64_t ullSecondOffset,
                                                            uint64_t ullSecondSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceSwapSymetric(KMemoryRecord* pkMem,
                                                               uint64_t ullUnitSize,
                                                               uint64_t ullOffset,
                                                               uint64_t ullSize);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_SpaceSwapAdjacent(KMemoryRecord* pkMem,
                                                               uint64_t ullUnitSize,
                                                               uint64_t ullOffset,
                                                               uint64_t ullSize);

/* ---------------------------------------------------------------------------------------------
 * Trace: the dump on the debug-output channel, or to a receiver
 * ------------------------------------------------------------------------------------------- */

KMEMORY_C_API void KMEMORY_C_CALL KMemory_TraceA(const KMemoryRecord* pkMem, const char* pszName);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_TraceW(const KMemoryRecord* pkMem,
                                                 const wchar_t* pszName);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_Trace(const KMemoryRecord* pkMem,
                                                const KMemory_CharUnit* pszName);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_TraceExA(const KMemoryRecord* pkMem, const char* pszName,
                                                   uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_TraceExW(const KMemoryRecord* pkMem,
                                                   const wchar_t* pszName, uint64_t ullOffset,
                                                   uint64_t ullSize);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_TraceEx(const KMemoryRecord* pkMem,
                                                  const KMemory_CharUnit* pszName,
                                                  uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_TraceExToA(const KMemoryRecord* pkMem,
                                                     KMemory_TraceReceiver pReceiver,
                                                     void* pContext, const char* pszName,
                                                     uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_TraceExToW(const KMemoryRecord* pkMem,
                                                     KMemory_TraceReceiver pReceiver,
                                                     void* pContext, const wchar_t* pszName,
                                                     uint64_t ullOffset, uint64_t ullSize);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_TraceExTo(const KMemoryRecord* pkMem,
                                                    KMemory_TraceReceiver pReceiver, void* pContext,
                                                    const KMemory_CharUnit* pszName,
                                                    uint64_t ullOffset, uint64_t ullSize);

/* ---------------------------------------------------------------------------------------------
 * Version, build variant and CPU level: the same for every object, so they take none
 * ------------------------------------------------------------------------------------------- */

KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_VersionMajorGet(void);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_VersionMinorGet(void);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_VersionRevisionGet(void);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_VersionDebugGet(void);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_VersionReleaseGet(void);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_VersionDynamicGet(void);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_VersionStaticGet(void);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_VersionAsciiGet(void);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_VersionUnicodeGet(void);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_Version32Get(void);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_Version64Get(void);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_VersionTrace(void);
KMEMORY_C_API int32_t KMEMORY_C_CALL KMemory_CpuLevelGet(void);
KMEMORY_C_API const char* KMEMORY_C_CALL KMemory_CpuLevelNameGet(void);

/* ---------------------------------------------------------------------------------------------
 * Debug-output channel
 * ------------------------------------------------------------------------------------------- */
/* On Windows the channel is OutputDebugString. Elsewhere KMemory_DebugReceiverSet is
 * KMemoryDebugReceiverSet of k_memory.h: each message reaches pReceiver in one call, UTF-8;
 * (NULL, NULL) puts back standard error. */
#if !defined(_WIN32)
typedef void (*KMemory_DebugReceiver)(const char* pszMessage, void* pContext);
KMEMORY_C_API void KMEMORY_C_CALL KMemory_DebugReceiverSet(KMemory_DebugReceiver pReceiver,
                                                           void* pContext);
#endif

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* K_MEMORY_C_H_ */
