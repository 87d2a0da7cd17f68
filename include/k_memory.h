// k_memory: an owned, resizable byte buffer with 64-bit sizes and a regular set of editing
// operations. This header is the library's whole public interface: the class KMemory, its
// enumerations and records, and (off Windows) the hook that receives its diagnostic text.
//
// The picture every contract below refers to:
//
//        m_pBuffer (the block; null when the object holds none)
//        |
//        v
//        +--------------------------------------------------------------+
//        |                 workspace: SizeGet() bytes                    |
//        +--------------------------------------------------------------+
//        0            ullOffset          ullOffset + ullSize            SizeGet()
//                     |<---- ullSize ---->|
//
//   A range is [ullOffset, ullOffset + ullSize). Where a contract says that a length "accepts
//   SizeToEnd", the value KMemory::SizeToEnd stands for every byte from ullOffset to the end:
//   it resolves to SizeGet() - ullOffset, to 0 at the end offset, and fails with
//   ErrorCode_OffsetLimit for an offset beyond the end.
//
//   Every failure is a result code; the class throws nothing. Unless a contract says otherwise,
//   a call that fails leaves the object exactly as it was.
//
// The order of checks. The members over a range whose length accepts SizeToEnd check their
// arguments in one order, and the first step that applies ends the call with its result. Each
// member first presets its non-null out-parameters (offsets to all ones, the value of
// SizeToEnd; counts, bytes, indexes and weights to 0), and they keep those values on every
// step below; nothing else has been written when a step ends the call.
//
//   step  ends the call when                                          result
//   1     there is nothing to do (column 1 below), whatever else      None
//   2     ullSize is SizeToEnd and ullOffset > SizeGet()               OffsetLimit
//         (else SizeToEnd becomes SizeGet() - ullOffset, 0 at the end)
//   3     the length is 0, whatever the offset (or shorter than the    None
//         member needs, column 3)
//   4     a pointer the member needs is null (column 4)                Parameter
//   5     the list is invalid (a record with a size and no pBlock)     Parameter
//   6     the range is not inside the workspace: it starts at or       OffsetLimit
//         past the end, overruns it, or its end would pass 2^64 - 1
//   7     a find has nowhere to report: every out-parameter is null    None
//
//   member                1: nothing to do     3: needs       4: pointers        5   7
//   ByteFind              -                    1 byte         -                  -   yes
//   BytesFind             ullBytesCount 0      1 byte         pBytes             -   yes
//   BlockFind             ullBlockSize 0       1 byte         pBlock             -   yes
//   BlocksFind            ullBlocksCount 0     1 byte         pBlocks            yes yes
//   BytesFindEach         ullBytesCount 0 or   1 byte         pBytes,            -   -
//                         ullOffsetsMax 0                     pullOffsets
//   BlockFindEach         ullBlockSize 0 or    1 byte         pBlock,            -   -
//                         ullOffsetsMax 0                     pullOffsets
//   BlocksFindEach        ullBlocksCount 0 or  1 byte         pBlocks,           yes -
//                         ullOffsetsMax 0                     pullOffsets
//   ByteCountGet          -                    1 byte         -                  -   -
//   BytesCountGet         ullBytesCount 0      1 byte         pBytes             -   -
//   BlockCountGet         ullBlockSize 0       1 byte         pBlock             -   -
//   BlocksCountGet        ullBlocksCount 0     1 byte         pBlocks            yes -
//   ByteSubstitute        ucByteNew == ucByte  1 byte         -                  -   -
//   BytesSubstitute       ullBytesCount 0      1 byte         pBytes             -   -
//   BlockSubstitute       ullBlockSize 0       1 byte         pBlockNew, pBlock  -   -
//   BlocksSubstitute      ullBlocksCount 0     1 byte         pBlockNew, pBlocks yes -
//   ByteSuppress          -                    1 byte         -                  -   -
//   BytesSuppress         ullBytesCount 0      1 byte         pBytes             -   -
//   BlockSuppress         ullBlockSize 0       1 byte         pBlock             -   -
//   BlocksSuppress        ullBlocksCount 0     1 byte         pBlocks            yes -
//   BlockCopyTo           -                    1 byte         pDestination       -   -
//   ByteFill              -                    1 byte         -                  -   -
//   BlockFill             ullBlockSize 0       1 byte         pBlock             -   -
//   SpaceSuppress         -                    1 byte         -                  -   -
//   SpaceInsertEach forms ullInterval 0 or     ullInterval    pBlock             -   -
//                         ullSpaceSize 0       bytes
//   SpaceSuppressEach     ullInterval 0 or     one period:    -                  -   -
//                         ullSpaceSize 0       interval+space
//
//   pBlockNew, and the SpaceInsertEach pattern pBlock, are needed only with a non-zero size. A
//   period whose length would pass 2^64 - 1 never fits (step 3). SpaceSuppressEach
//   sends its first two debug lines between steps 3 and 6. A null out-parameter is never a
//   failure. SpaceSwapSymetric, SpaceSwapAdjacent and TraceEx accept SizeToEnd too but check
//   in their own order, which they state; the members with plain lengths state theirs.

#ifndef K_MEMORY_H_
#define K_MEMORY_H_

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

// KMEMORY_API marks what the library exports: the class KMemory and, off Windows, the debug
// receiver hook. KMEMORY_STATIC is defined for callers of the static library; KMEMORY_BUILDING
// only while the shared library itself is compiled.
#if defined(KMEMORY_STATIC)
#define KMEMORY_API
#elif defined(_WIN32)
#if defined(KMEMORY_BUILDING)
#define KMEMORY_API __declspec(dllexport)
#else
#define KMEMORY_API __declspec(dllimport)
#endif
#else
#define KMEMORY_API __attribute__((visibility("default")))
#endif

// KMEMORY_UNICODE selects the library's own character type: wchar_t when 1 (the default),
// char when 0. The build sets it for the library and its callers alike.
#ifndef KMEMORY_UNICODE
#define KMEMORY_UNICODE 1
#endif

class KMemory;

// Internal routines that exchange or rebuild an object's members. Not exported.
namespace kmemory_internal {
void SwapContents(KMemory& kMemFirst, KMemory& kMemOther);
void EmptyKeepingBlock(KMemory& kMem);
}  // namespace kmemory_internal

class KMEMORY_API KMemory {
 public:
  // ---------------------------------------------------------------------------------------
  // Statuses, result codes and size queries
  // ---------------------------------------------------------------------------------------

  // What the object holds. Free: no block. Empty: a zero-byte block. Enable: a block of at
  // least one byte. Unknown (a size without a block) is recognised but never produced.
  enum ObjectStatus {
    ObjectStatus_Unknown = 0,
    ObjectStatus_Free = 1,
    ObjectStatus_Empty = 2,
    ObjectStatus_Enable = 3,
  };

  // Where an offset or a range lies. Inside: offset < size (a range: also ends at or before
  // the end). End: starts exactly at the end. Outside: starts beyond the end, or its end
  // would pass 2^64 - 1. Overrun: starts inside, ends beyond the end. Unknown: never returned.
  enum OffsetStatus {
    OffsetStatus_Unknown = 0,
    OffsetStatus_Inside = 1,
    OffsetStatus_End = 2,
    OffsetStatus_Outside = 3,
    OffsetStatus_Overrun = 4,
  };

  // Result codes of every operation that can fail.
  //   None        success.
  //   Parameter   a required pointer is null, or a list of SC_BLOCK records is invalid.
  //   Allocation  the heap refused a block, or a size cannot be held by this platform
  //               (4 GiB or more in a 32-bit build) or would pass 2^64 - 1.
  //   OffsetLimit an offset or range does not lie where the operation needs it.
  //   SpaceConflict two ranges overlap, or begin together with different lengths, where
  //               they must not.
  enum ErrorCode {
    ErrorCode_None = 0,
    ErrorCode_Parameter = 100,
    ErrorCode_Allocation = 200,
    ErrorCode_OffsetLimit = 201,
    ErrorCode_SpaceConflict = 202,
  };

  // The name of a result code, e.g. "ErrorCode_OffsetLimit", and a one-line description of it
  // in lower case without a final stop, e.g. "success" for ErrorCode_None.
  // Any value that is not one of the codes above gives "ErrorCode_Unknown" and "unknown result
  // code". Both return static text, never null, and need no object.
  static const char* ErrorCodeNameGet(int lErrorCode);
  static const char* ErrorCodeDescriptionGet(int lErrorCode);

  // The length that stands for "from the offset to the end of the workspace".
  static constexpr unsigned long long SizeToEnd = 0xFFFFFFFFFFFFFFFFull;

  // Flags (1 or 0) for each object status; exactly one of the four answers 1.
  int ObjectStatusUnknownGet() const;
  int ObjectStatusFreeGet() const;
  int ObjectStatusEmptyGet() const;
  int ObjectStatusEnableGet() const;
  // The ObjectStatus value: Free, Empty or Enable, else Unknown.
  int ObjectStatusGet() const;

  // OffsetStatus of one offset: Inside (< size), End (= size) or Outside (> size).
  int OffsetStatusGet(unsigned long long ullOffset) const;
  // OffsetStatus of [ullOffset, ullOffset + ullSize): End whenever ullOffset = size, whatever
  // the length; Outside when the end would pass 2^64 - 1. SizeToEnd is a plain length here.
  int OffsetStatusSizeGet(unsigned long long ullOffset, unsigned long long ullSize) const;

  // The workspace size in bytes.
  unsigned long long SizeGet() const;
  // Stores the bytes from ullOffset to the end in *pullSize (0 first; pullSize may be null).
  // Returns ErrorCode_None for an offset inside or at the end, else ErrorCode_OffsetLimit.
  int SizeGet(unsigned long long* pullSize, unsigned long long ullOffset) const;

  // ---------------------------------------------------------------------------------------
  // Sizing and lifecycle
  // ---------------------------------------------------------------------------------------

  // A free object (no block).
  KMemory();
  // Starts free, then SizeSet(ullSize [, fill]); a failed resize leaves the object free.
  explicit KMemory(unsigned long long ullSize);
  KMemory(unsigned long long ullSize, unsigned char ucByte);
  KMemory(unsigned long long ullSize, const void* pBlock, unsigned long long ullBlockSize);
  // Frees the block.
  ~KMemory();

  // Frees the block; the object becomes free, whatever it was.
  void Free();
  // SizeSet(0): the object becomes empty (it holds a zero-byte block). On ErrorCode_Allocation
  // the old block is already gone and the object is free.
  int Empty();

  // Resizes the workspace to ullSize bytes; the first min(old, new) bytes keep their content.
  // With a fill (ucByte, or the pattern pBlock of ullBlockSize bytes) the bytes a growth adds
  // are filled from the old end, and the bytes a shrink cuts off are overwritten before they
  // go; the pattern's first byte lands on the first byte filled, and only the pattern bytes the
  // fill reaches are read. A pattern that lies in the workspace itself is read as it was before
  // the call. Without a fill, added bytes are
  // unspecified. The current size of an object that holds a block returns at once.
  // Returns Parameter for a null pBlock with ullBlockSize > 0 (nothing changes); Allocation
  // when the size cannot be held or the heap refuses it: the object keeps its block, size and
  // bytes, except that a refused shrink with a fill has already overwritten the cut-off bytes,
  // and that a refused zero-byte block after a release leaves the object free.
  int SizeSet(unsigned long long ullSize);
  int SizeSet(unsigned long long ullSize, unsigned char ucByte);
  int SizeSet(unsigned long long ullSize, const void* pBlock, unsigned long long ullBlockSize);

  // ---------------------------------------------------------------------------------------
  // Typed access
  // ---------------------------------------------------------------------------------------
  // Each returns the block's address plus index x element width, unchecked: the index is not
  // compared with the size, nothing is aligned and a free object's null base is offset as it
  // is. REQUIRES: the element's bytes lie below SizeGet() before the pointer is used. A pointer
  // stays valid until the next call that resizes, frees or exchanges the block. Widths are the
  // same on every platform: WChar 2 bytes, Long and ULong 4, LongLong and ULongLong 8.

#if defined(_WIN32)
  typedef wchar_t WideUnit;
  typedef long LongUnit;
  typedef unsigned long ULongUnit;
#else
  typedef char16_t WideUnit;
  typedef int32_t LongUnit;
  typedef uint32_t ULongUnit;
#endif

  void* PointerGet() const;                                  // the block's address
  void* PointerVoidGet(unsigned long long ullOffset) const;  // byte offset
  char* PointerCharGet(unsigned long long ullIndex) const;
  unsigned char* PointerUCharGet(unsigned long long ullIndex) const;
  WideUnit* PointerWCharGet(unsigned long long ullIndex) const;
  short* PointerShortGet(unsigned long long ullIndex) const;
  unsigned short* PointerUShortGet(unsigned long long ullIndex) const;
  int* PointerIntGet(unsigned long long ullIndex) const;
  unsigned int* PointerUIntGet(unsigned long long ullIndex) const;
  LongUnit* PointerLongGet(unsigned long long ullIndex) const;
  ULongUnit* PointerULongGet(unsigned long long ullIndex) const;
  long long* PointerLongLongGet(unsigned long long ullIndex) const;
  unsigned long long* PointerULongLongGet(unsigned long long ullIndex) const;
  // The byte at a byte offset, and its address.
  unsigned char& operator[](unsigned long long ullOffset) const;
  void* operator()(unsigned long long ullOffset) const;

  // Checked typed values at any byte offset, unaligned, in the byte order the caller names
  // (ByteOrder_Little or ByteOrder_Big; one byte wide values take either). A Get stores the
  // value in *p...Value; a Set writes its bytes at ullOffset. Checks in order: a null pointer
  // or another lByteOrder (Parameter); a value not wholly inside the workspace (OffsetLimit).
  // On a failure a Get stores 0 (when it can) and a Set writes nothing. float and double are
  // their IEEE 754 bits, read and written as 32- and 64-bit integers: a Get stores the exact
  // bits, a signaling NaN's included. (On 32-bit x86 without SSE a caller that passes a
  // signaling NaN by value may have it quieted by its own x87 unit before a Set sees it.)
  enum ByteOrder {
    ByteOrder_Little = 0,
    ByteOrder_Big = 1,
  };
  int ValueUInt8Get(uint8_t* pucValue, unsigned long long ullOffset, int lByteOrder) const;
  int ValueInt8Get(int8_t* pcValue, unsigned long long ullOffset, int lByteOrder) const;
  int ValueUInt16Get(uint16_t* pusValue, unsigned long long ullOffset, int lByteOrder) const;
  int ValueInt16Get(int16_t* psValue, unsigned long long ullOffset, int lByteOrder) const;
  int ValueUInt32Get(uint32_t* pulValue, unsigned long long ullOffset, int lByteOrder) const;
  int ValueInt32Get(int32_t* plValue, unsigned long long ullOffset, int lByteOrder) const;
  int ValueUInt64Get(uint64_t* pullValue, unsigned long long ullOffset, int lByteOrder) const;
  int ValueInt64Get(int64_t* pllValue, unsigned long long ullOffset, int lByteOrder) const;
  int ValueFloatGet(float* pfValue, unsigned long long ullOffset, int lByteOrder) const;
  int ValueDoubleGet(double* pdValue, unsigned long long ullOffset, int lByteOrder) const;
  int ValueUInt8Set(uint8_t ucValue, unsigned long long ullOffset, int lByteOrder);
  int ValueInt8Set(int8_t cValue, unsigned long long ullOffset, int lByteOrder);
  int ValueUInt16Set(uint16_t usValue, unsigned long long ullOffset, int lByteOrder);
  int ValueInt16Set(int16_t sValue, unsigned long long ullOffset, int lByteOrder);
  int ValueUInt32Set(uint32_t ulValue, unsigned long long ullOffset, int lByteOrder);
  int ValueInt32Set(int32_t lValue, unsigned long long ullOffset, int lByteOrder);
  int ValueUInt64Set(uint64_t ullValue, unsigned long long ullOffset, int lByteOrder);
  int ValueInt64Set(int64_t llValue, unsigned long long ullOffset, int lByteOrder);
  int ValueFloatSet(float fValue, unsigned long long ullOffset, int lByteOrder);
  int ValueDoubleSet(double dValue, unsigned long long ullOffset, int lByteOrder);

  // ---------------------------------------------------------------------------------------
  // Copying construction and assignment
  // ---------------------------------------------------------------------------------------

  // Copies are deep: an object always receives a block of its own. None of these members
  // reports a failure; callers that need to know test ObjectStatusGet() or SizeGet() after.
  // An rvalue source is moved instead (see the next banner).

  // Starts free, then BlockCopyExact(pBlock, ullBlockSize). A length of 0 gives an empty
  // object whatever the pointer; a null pBlock with a non-zero length, or a block the heap
  // refuses, leaves the object free.
  KMemory(const void* pBlock, unsigned long long ullBlockSize);
  // Starts free, then takes a copy of kMemOther as operator= does: the same status and bytes.
  // If the heap refuses the block the object stays free.
  KMemory(const KMemory& kMemOther);
  // Makes this object a copy of kMemOther: free if kMemOther is free, empty if it is empty,
  // else resized to its size holding its bytes. Assigning an object to itself changes nothing.
  // On a refused allocation a copy of bytes leaves this object as it was; a refused zero-byte
  // block for an empty source leaves it free.
  KMemory& operator=(const KMemory& kMemOther);
  // Appends kMemOther's bytes at the end (BlockCat); a free or empty source changes nothing.
  // Appending an object to itself doubles it. On a refused allocation (or a size that would
  // pass 2^64 - 1) this object is left as it was.
  KMemory& operator+=(const KMemory& kMemOther);

  // ---------------------------------------------------------------------------------------
  // Moves, views, comparison and handing blocks over
  // ---------------------------------------------------------------------------------------

  // Take kMemOther's block and size as they are, without copying or allocating; kMemOther is
  // left free. The assignment frees this object's block first; moving an object into itself
  // changes nothing.
  KMemory(KMemory&& kMemOther) noexcept;
  KMemory& operator=(KMemory&& kMemOther) noexcept;
  // Exchanges the blocks and sizes of the two objects; nothing is allocated, copied or freed,
  // and an object exchanged with itself is unchanged. swap(a, b) does the same for generic code.
  void ObjectSwap(KMemory& kMemOther) noexcept;
  friend void swap(KMemory& kMemFirst, KMemory& kMemOther) noexcept {
    kMemFirst.ObjectSwap(kMemOther);
  }

  // The workspace as a standard contiguous range, so range-for, <algorithm> and views work:
  // data() is the block's address (null for a free object), size() is SizeGet(), [begin(),
  // end()) its bytes. std::string_view converts from an object; in C++20 std::span<const
  // unsigned char> (and, from a non-const object, std::span<unsigned char>) constructs from
  // one through these members. Pointers and views stay valid until the next call that
  // resizes, frees, moves or exchanges the block. (No empty(): Empty() empties the object.)
  unsigned char* data() noexcept { return m_pBuffer; }
  const unsigned char* data() const noexcept { return m_pBuffer; }
  size_t size() const noexcept { return static_cast<size_t>(m_ullSize); }
  unsigned char* begin() noexcept { return m_pBuffer; }
  const unsigned char* begin() const noexcept { return m_pBuffer; }
  unsigned char* end() noexcept { return m_pBuffer != nullptr ? m_pBuffer + size() : nullptr; }
  const unsigned char* end() const noexcept {
    return m_pBuffer != nullptr ? m_pBuffer + size() : nullptr;
  }
  operator std::string_view() const noexcept {
    return std::string_view(reinterpret_cast<const char*>(m_pBuffer), size());
  }

  // Byte comparison of the workspaces: == when they hold the same bytes (a free and an empty
  // object are equal: neither holds any). ObjectCompare returns -1, 0 or 1 in memcmp order of
  // the bytes, a workspace that is a prefix of the other first.
  bool operator==(const KMemory& kMemOther) const noexcept;
  bool operator!=(const KMemory& kMemOther) const noexcept;
  int ObjectCompare(const KMemory& kMemOther) const noexcept;

  // Blocks enter and leave without a copy. The library's heap is malloc, realloc and free of
  // the C runtime it is linked with. On Windows the DLL carries its own runtime, so the caller's
  // malloc is another heap: a block handed in must come from BlockAllocate, and a block handed
  // out must go back through BlockFree. Elsewhere these are malloc and free, and blocks from
  // malloc, calloc or realloc may be handed in and freed with free() too.
  //
  // BlockAllocate: an uninitialised block of ullSize bytes (0 gives a valid zero-byte block), or
  // null when the size cannot be held or the heap refuses it. BlockFree(nullptr) does nothing.
  static void* BlockAllocate(unsigned long long ullSize) noexcept;
  static void BlockFree(void* pBlock) noexcept;
  // Frees the object's block and takes pBlock as its block of ullSize bytes: the object is
  // empty for 0, else enabled. REQUIRES: pBlock holds ullSize bytes from the heap above and
  // the caller no longer uses or frees it. Parameter: pBlock null; SpaceConflict: pBlock is the
  // object's own block; Allocation: a size this platform cannot hold. A failure changes
  // nothing and leaves pBlock with the caller.
  int BlockAdopt(void* pBlock, unsigned long long ullSize);
  // Hands the block over and leaves the object free: the caller owns the block and frees it as
  // above. Returns null (*pullSize 0) for a free object, the zero-byte block of an empty one;
  // *pullSize (pullSize may be null) receives the size.
  void* BlockRelease(unsigned long long* pullSize) noexcept;

  // ---------------------------------------------------------------------------------------
  // Copy and fill
  // ---------------------------------------------------------------------------------------
  // No byte is written before every check has passed, and a failure leaves the object as it
  // was (the two Exact members excepted, as they say). A block that lies in the workspace
  // itself is read as it was before the call.

  // Stores ucByte at ullOffset. Returns OffsetLimit unless ullOffset < SizeGet() (the end
  // offset is refused too).
  int ByteCopy(unsigned char ucByte, unsigned long long ullOffset);
  // Overwrites [ullOffset, ullOffset + ullBlockSize) with the ullBlockSize bytes at pBlock;
  // the size does not change. Checks in order: ullBlockSize 0 returns None (nothing else is
  // looked at); null pBlock returns Parameter; a range not wholly inside returns OffsetLimit
  // (ullBlockSize is a plain length: SizeToEnd means 2^64 - 1 bytes). Allocation when pBlock
  // overlaps the range and the heap refuses the copy it must be read from.
  int BlockCopy(const void* pBlock, unsigned long long ullBlockSize, unsigned long long ullOffset);
  // Makes the workspace exactly one byte long, holding ucByte. On Allocation the object is as
  // SizeSet left it.
  int ByteCopyExact(unsigned char ucByte);
  // Makes the workspace an exact copy of the ullBlockSize bytes at pBlock, which may lie in
  // the workspace itself. ullBlockSize 0 returns SizeSet(0) (an empty object) whatever the
  // pointer; otherwise a null pBlock returns Parameter. Allocation when the size cannot be
  // held or a copy is refused: the object is left as it was.
  int BlockCopyExact(const void* pBlock, unsigned long long ullBlockSize);
  // Copies [ullOffset, ullOffset + ullSize) out to pDestination, lowest address first
  // (ullSize accepts SizeToEnd). Checks: the order of checks at the top of this header (a null
  // pDestination is Parameter). REQUIRES: pDestination holds ullSize bytes.
  int BlockCopyTo(void* pDestination, unsigned long long ullOffset,
                  unsigned long long ullSize) const;
  // Sets every byte of the workspace to 0; a free or empty object succeeds without effect.
  int ZeroFill();
  // Sets [ullOffset, ullOffset + ullSize) to ucByte (ullSize accepts SizeToEnd). Checks: the
  // order of checks at the top of this header (no pointer, nothing else to do).
  int ByteFill(unsigned char ucByte, unsigned long long ullOffset, unsigned long long ullSize);
  // Fills [ullOffset, ullOffset + ullSize) with the pattern of ullBlockSize bytes at pBlock,
  // repeated from ullOffset on and cut at the end of the range (ullSize accepts SizeToEnd).
  // Checks: the order of checks at the top of this header (ullBlockSize 0 is nothing to do; a
  // null pBlock is Parameter). Allocation when the pattern overlaps the range and the heap
  // refuses the copy it must be read from.
  int BlockFill(const void* pBlock, unsigned long long ullBlockSize, unsigned long long ullOffset,
                unsigned long long ullSize);

  // ---------------------------------------------------------------------------------------
  // Search
  // ---------------------------------------------------------------------------------------
  // A find reports the first occurrence in [ullOffset, ullOffset + ullSize) as an offset from
  // the start of the workspace (not of the range); ullSize accepts SizeToEnd. Finds never
  // change the workspace. Out-parameters may be null; a non-null one is preset (offsets to all
  // ones, the value of SizeToEnd; bytes and indexes to 0), so only the offset tells a find from
  // a miss, and a miss is no failure (ErrorCode_None). Checks: all seven steps of the order of
  // checks at the top of this header; an empty set, pattern or list is nothing to look for, and
  // with every out-parameter null nothing is scanned.

  // Matching state of one record of a list while a list search runs.
  enum BlockStatus {
    BlockStatus_None = 0,      // no candidate
    BlockStatus_Partial = 1,   // the pattern's first ullBlockMatched bytes match so far
    BlockStatus_Complete = 2,  // the whole pattern matches at pucBlockStart
  };

  // One record of a list of blocks: an ordinary array of these, passed as its first element
  // and its length. The caller sets the pattern (pBlock, ullBlockSize); a size of 0 makes the
  // record inert (it never matches, and its pBlock may be null). A list is invalid when any
  // record has a non-zero size and a null pBlock. The last three fields are the list search's
  // working storage: every list search or count overwrites them in every record (so the list
  // must be writable and serve one search at a time), and what they hold afterwards means
  // nothing to the caller (BlocksFindLast excepted, as it says). { "ab", 2 } initialises a
  // record (the work fields start cleared, which also keeps -Wextra quiet about the fields
  // left out).
  struct SC_BLOCK {
    const void* pBlock;
    unsigned long long ullBlockSize;
    unsigned long long ullBlockMatched = 0;
    const unsigned char* pucBlockStart = nullptr;
    int lBlockStatus = BlockStatus_None;
  };

  // The first byte equal to ucByte, or (BytesFind) to any member of the set pBytes of
  // ullBytesCount values, whose order and repeats make no difference; BytesFind also stores
  // the byte found in *pucByteFound. An empty set is nothing to look for.
  int ByteFind(unsigned long long* pullOffsetFound, unsigned char ucByte,
               unsigned long long ullOffset, unsigned long long ullSize) const;
  int BytesFind(unsigned long long* pullOffsetFound, unsigned char* pucByteFound,
                const void* pBytes, unsigned long long ullBytesCount, unsigned long long ullOffset,
                unsigned long long ullSize) const;

  // The first occurrence of the pattern pBlock of ullBlockSize bytes that lies wholly inside
  // the range (one that begins inside a rejected candidate is still found); a pattern longer
  // than the range is a miss. A zero ullBlockSize is nothing to look for. The pattern may lie
  // in the workspace.
  int BlockFind(unsigned long long* pullOffsetFound, const void* pBlock,
                unsigned long long ullBlockSize, unsigned long long ullOffset,
                unsigned long long ullSize) const;

  // The first occurrence of any block of the list pBlocks[0 .. ullBlocksCount): the lowest
  // offset at which some non-inert record matches wholly inside the range; there the longest
  // record wins, of equal lengths the lowest index, whose index goes to *pullBlockIdxFound.
  // The work fields are written only by the scan, never on a failure or with nowhere to
  // report. REQUIRES: the list does not lie in the range searched.
  int BlocksFind(unsigned long long* pullOffsetFound, unsigned long long* pullBlockIdxFound,
                 SC_BLOCK* pBlocks, unsigned long long ullBlocksCount, unsigned long long ullOffset,
                 unsigned long long ullSize) const;

  // The last occurrence in the range, with the forward finds' out-values, presets and checks in
  // the same order: ByteFindLast and BytesFindLast the last byte that matches; BlockFindLast
  // the occurrence that begins last among those lying wholly inside the range (they may
  // overlap: aa in aaa is found at 1). BlocksFindLast: among the occurrences of the list's
  // non-inert records lying wholly inside the range, the one that begins last; there the
  // longest record wins, of equal lengths the lowest index. Afterwards each record's work
  // fields say whether it matched at the offset found: lBlockStatus Complete with
  // pucBlockStart at the occurrence and ullBlockMatched its size, else None, 0 and null.
  // REQUIRES: the list does not lie in the range searched.
  int ByteFindLast(unsigned long long* pullOffsetFound, unsigned char ucByte,
                   unsigned long long ullOffset, unsigned long long ullSize) const;
  int BytesFindLast(unsigned long long* pullOffsetFound, unsigned char* pucByteFound,
                    const void* pBytes, unsigned long long ullBytesCount,
                    unsigned long long ullOffset, unsigned long long ullSize) const;
  int BlockFindLast(unsigned long long* pullOffsetFound, const void* pBlock,
                    unsigned long long ullBlockSize, unsigned long long ullOffset,
                    unsigned long long ullSize) const;
  int BlocksFindLast(unsigned long long* pullOffsetFound, unsigned long long* pullBlockIdxFound,
                     SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                     unsigned long long ullOffset, unsigned long long ullSize) const;

  // Every occurrence in the range, in order, up to ullOffsetsMax of them: the ones that the
  // counts count (each search resuming at the byte behind the occurrence before it; for a set,
  // every byte that belongs to it). Their offsets go to pullOffsets[0 .. *pullFound), and with
  // BytesFindEach the bytes found to pucBytesFound[0 .. *pullFound) (may be null), with
  // BlocksFindEach the winners' indexes to pullBlockIdxsFound[0 .. *pullFound) (may be null).
  // Fewer than ullOffsetsMax found means the range holds no more; to go on, search again from
  // behind the last one. One call costs far less than a find for each occurrence. *pullFound
  // (may be null) holds 0 first. Checks: those of the find of the same kind, with
  // ullOffsetsMax 0 also nothing to do (step 1) and pullOffsets needed (step 4), and no step 7;
  // on a failure nothing is written to the arrays. The list's work fields are left as by
  // BlocksCountGet. REQUIRES: the arrays hold ullOffsetsMax values each and overlap neither the
  // range searched nor the set, pattern or list; the list does not lie in the range searched.
  int BytesFindEach(unsigned long long* pullFound, unsigned long long* pullOffsets,
                    unsigned char* pucBytesFound, unsigned long long ullOffsetsMax,
                    const void* pBytes, unsigned long long ullBytesCount,
                    unsigned long long ullOffset, unsigned long long ullSize) const;
  int BlockFindEach(unsigned long long* pullFound, unsigned long long* pullOffsets,
                    unsigned long long ullOffsetsMax, const void* pBlock,
                    unsigned long long ullBlockSize, unsigned long long ullOffset,
                    unsigned long long ullSize) const;
  int BlocksFindEach(unsigned long long* pullFound, unsigned long long* pullOffsets,
                     unsigned long long* pullBlockIdxsFound, unsigned long long ullOffsetsMax,
                     SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                     unsigned long long ullOffset, unsigned long long ullSize) const;

  // ---------------------------------------------------------------------------------------
  // Counting
  // ---------------------------------------------------------------------------------------
  // Counts in [ullOffset, ullOffset + ullSize); ullSize accepts SizeToEnd. Counting never
  // changes the workspace. Out-parameters may be null; a non-null one holds 0 first and keeps
  // it on every failure and when nothing is counted. Checks: steps 1 to 6 of the order of
  // checks at the top of this header; null out-parameters skip nothing: the count runs and its
  // result is dropped.

  // Bytes equal to ucByte, or (BytesCountGet) to at least one member of the set pBytes of
  // ullBytesCount values, each byte counted once. An empty set is nothing to count.
  int ByteCountGet(unsigned long long* pullCount, unsigned char ucByte,
                   unsigned long long ullOffset, unsigned long long ullSize) const;
  int BytesCountGet(unsigned long long* pullCount, const void* pBytes,
                    unsigned long long ullBytesCount, unsigned long long ullOffset,
                    unsigned long long ullSize) const;

  // Occurrences of the pattern pBlock of ullBlockSize bytes that lie wholly inside the range,
  // without overlap: after each one the count resumes at the byte behind it (aa in aaaa: 2).
  // A zero ullBlockSize is nothing to count.
  int BlockCountGet(unsigned long long* pullCount, const void* pBlock,
                    unsigned long long ullBlockSize, unsigned long long ullOffset,
                    unsigned long long ullSize) const;

  // Occurrences of the list's blocks, each found as BlocksFind finds the first one, the next
  // search resuming behind the previous occurrence. *pullBlockWeightAccrued receives the bytes
  // they cover together (the sum of the winners' sizes). A failure leaves the list untouched.
  // REQUIRES: the list does not lie in the range searched.
  int BlocksCountGet(unsigned long long* pullCount, unsigned long long* pullBlockWeightAccrued,
                     SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                     unsigned long long ullOffset, unsigned long long ullSize) const;

  // ---------------------------------------------------------------------------------------
  // Substitution
  // ---------------------------------------------------------------------------------------
  // Replaces what lies in [ullOffset, ullOffset + ullSize) (ullSize accepts SizeToEnd); the
  // replacement comes first in each argument list. *pullCount (may be null) holds 0 first and
  // receives the number of replacements on success. Checks: steps 1 to 6 of the order of
  // checks at the top of this header. Every failure but a refused emptying leaves the object
  // unchanged and *pullCount 0.

  // In place, the size and block unchanged: every byte equal to ucByte, or (BytesSubstitute)
  // to any member of the set pBytes of ullBytesCount values, becomes ucByteNew. ucByteNew ==
  // ucByte, or an empty set, is nothing to replace. A set in the range is read as it was before
  // the call; Allocation when the heap refuses the copy that takes (nothing changes).
  int ByteSubstitute(unsigned long long* pullCount, unsigned char ucByteNew, unsigned char ucByte,
                     unsigned long long ullOffset, unsigned long long ullSize);
  int BytesSubstitute(unsigned long long* pullCount, unsigned char ucByteNew, const void* pBytes,
                      unsigned long long ullBytesCount, unsigned long long ullOffset,
                      unsigned long long ullSize);

  // Every occurrence that BlockCountGet counts of the pattern pBlock of ullBlockSize bytes, or
  // that BlocksCountGet counts of the list's blocks, becomes the ullBlockNewSize bytes at
  // pBlockNew (a null pBlockNew with ullBlockNewSize 0 removes them). The result is built in a
  // new block of the final size, which replaces the old one even when the size stays; bytes
  // behind the range follow it. The replacement and the patterns may lie in the workspace.
  // Nothing found: the object is untouched. A final size of 0 stores the count, then returns
  // Empty(). Allocation: a final size past 2^64 - 1, that this platform cannot hold, or that
  // the heap refuses (nothing changes). REQUIRES: the list's records are not in the workspace.
  int BlockSubstitute(unsigned long long* pullCount, const void* pBlockNew,
                      unsigned long long ullBlockNewSize, const void* pBlock,
                      unsigned long long ullBlockSize, unsigned long long ullOffset,
                      unsigned long long ullSize);
  int BlocksSubstitute(unsigned long long* pullCount, const void* pBlockNew,
                       unsigned long long ullBlockNewSize, SC_BLOCK* pBlocks,
                       unsigned long long ullBlocksCount, unsigned long long ullOffset,
                       unsigned long long ullSize);
  // As BlockSubstitute and BlocksSubstitute, but only the first ullCountMax of the occurrences
  // they would replace, counted from the start of the range; the rest stay as they are.
  // ullCountMax 0 is nothing to replace (the first check: None, nothing changes).
  int BlockSubstituteFirst(unsigned long long* pullCount, unsigned long long ullCountMax,
                           const void* pBlockNew, unsigned long long ullBlockNewSize,
                           const void* pBlock, unsigned long long ullBlockSize,
                           unsigned long long ullOffset, unsigned long long ullSize);
  int BlocksSubstituteFirst(unsigned long long* pullCount, unsigned long long ullCountMax,
                            const void* pBlockNew, unsigned long long ullBlockNewSize,
                            SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                            unsigned long long ullOffset, unsigned long long ullSize);

  // ---------------------------------------------------------------------------------------
  // Content suppression
  // ---------------------------------------------------------------------------------------
  // Removes what lies in [ullOffset, ullOffset + ullSize) (ullSize accepts SizeToEnd): the kept
  // bytes of the range close up in their order, the bytes behind it move down to follow them
  // and the workspace shrinks; the whole workspace removed leaves the object empty. Out-values
  // (may be null) hold 0 first: *pullCount receives the occurrences removed. Checks: steps 1
  // to 6 of the order of checks at the top of this header; those failures leave the object
  // unchanged.

  // In place: every byte equal to ucByte, or (BytesSuppress) to any member of the set pBytes of
  // ullBytesCount values, goes; one compaction, one move of the tail, one shrink. An empty set
  // is nothing to remove. A set in the range is read as it was before the call; Allocation
  // when the heap refuses the copy that takes (nothing changes). A refused shrink returns its
  // code with the bytes already moved and the count stored; the last ones are left over. When
  // every byte of the workspace goes, the object always ends empty and the call succeeds: it
  // takes a fresh zero-byte block, or, if the heap refuses that block, keeps its old block with
  // a size of 0 (never free).
  int ByteSuppress(unsigned long long* pullCount, unsigned char ucByte,
                   unsigned long long ullOffset, unsigned long long ullSize);
  int BytesSuppress(unsigned long long* pullCount, const void* pBytes,
                    unsigned long long ullBytesCount, unsigned long long ullOffset,
                    unsigned long long ullSize);

  // Every occurrence that BlockCountGet counts of the pattern pBlock of ullBlockSize bytes, or
  // that BlocksCountGet counts of the list's blocks, goes; *pullBlockWeightAccrued receives the
  // bytes removed. Done as the block substitutions with no replacement: a new block replaces
  // the old one, the patterns may lie in the workspace, and a final size of 0 stores the
  // totals, then returns Empty(). REQUIRES: the list's records are not in the workspace.
  int BlockSuppress(unsigned long long* pullCount, const void* pBlock,
                    unsigned long long ullBlockSize, unsigned long long ullOffset,
                    unsigned long long ullSize);
  int BlocksSuppress(unsigned long long* pullCount, unsigned long long* pullBlockWeightAccrued,
                     SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                     unsigned long long ullOffset, unsigned long long ullSize);
  // As BlockSuppress and BlocksSuppress, but only the first ullCountMax of the occurrences they
  // would remove, counted from the start of the range; *pullBlockWeightAccrued receives the
  // bytes of those. ullCountMax 0 is nothing to remove (the first check: None, nothing changes).
  int BlockSuppressFirst(unsigned long long* pullCount, unsigned long long ullCountMax,
                         const void* pBlock, unsigned long long ullBlockSize,
                         unsigned long long ullOffset, unsigned long long ullSize);
  int BlocksSuppressFirst(unsigned long long* pullCount,
                          unsigned long long* pullBlockWeightAccrued,
                          unsigned long long ullCountMax, SC_BLOCK* pBlocks,
                          unsigned long long ullBlocksCount, unsigned long long ullOffset,
                          unsigned long long ullSize);

  // ---------------------------------------------------------------------------------------
  // Insertion and concatenation
  // ---------------------------------------------------------------------------------------
  // Each opens a gap of ullSize bytes (BlockInsert: ullBlockSize, ByteInsert: 1) at
  // ullOffset, which may be SizeGet() to append: the bytes from ullOffset on move up by the
  // gap's length, and the gap is filled from its first byte with ucByte or with the pattern
  // of ullBlockSize bytes, repeated and cut at the gap's end. The Cat forms insert at
  // SizeGet(). A gap length is a plain byte count (SizeToEnd has no meaning here). A pattern
  // that lies in the workspace, even in the bytes that move, is read as it was before the call.
  //
  // Without a fill (or with a non-null pBlock and ullBlockSize 0) the gap is not written: its
  // bytes below the old size keep what stood there (on abcd, SpaceInsert(2, 1) gives abcbcd)
  // and those past the old size are unspecified, like the bytes a SizeSet growth adds.
  //
  // Checks in order: a gap of 0 returns None (nothing else is looked at); a null pBlock with
  // ullBlockSize > 0 returns Parameter; ullOffset > SizeGet() returns OffsetLimit; a new size
  // that would pass 2^64 - 1 or cannot be held, or a refused allocation, returns Allocation.
  // Every failure leaves the object as it was.
  int SpaceInsert(unsigned long long ullSize, unsigned long long ullOffset);
  int SpaceInsert(unsigned long long ullSize, unsigned long long ullOffset, unsigned char ucByte);
  int SpaceInsert(unsigned long long ullSize, unsigned long long ullOffset, const void* pBlock,
                  unsigned long long ullBlockSize);
  int ByteInsert(unsigned char ucByte, unsigned long long ullOffset);
  int BlockInsert(const void* pBlock, unsigned long long ullBlockSize,
                  unsigned long long ullOffset);
  int SpaceCat(unsigned long long ullSize);
  int SpaceCat(unsigned long long ullSize, unsigned char ucByte);
  int SpaceCat(unsigned long long ullSize, const void* pBlock, unsigned long long ullBlockSize);
  int ByteCat(unsigned char ucByte);
  int BlockCat(const void* pBlock, unsigned long long ullBlockSize);

  // ---------------------------------------------------------------------------------------
  // Repeated insertion
  // ---------------------------------------------------------------------------------------

  // Inserts a space of ullSpaceSize bytes after every whole ullInterval bytes of the range
  // (ullSize accepts SizeToEnd), plus one before it when bSpaceFirst != 0; the spaces are left
  // unset (unspecified bytes), or filled with ucByte or with pBlock repeated from each space's
  // start (the pattern may lie in the workspace). *pullCount (may be null): the spaces inserted,
  // else 0. Nothing is inserted (ErrorCode_None) for a zero interval or space length or a range
  // shorter than one interval. Returns Parameter (null pBlock, ullBlockSize > 0), OffsetLimit
  // (range not inside), in the order of checks at the top of this header, or after them
  // Allocation (new size past 2^64 - 1 or refused), leaving the object unchanged. Debug
  // channel: "ullMemMewSize = N\n", then "ullDestDiff = N.\n"; a new size past 2^64 - 1 is
  // refused with ErrorCode_Allocation before either line is sent.
  int SpaceInsertEach(unsigned long long* pullCount, unsigned long long ullSpaceSize,
                      unsigned long long ullInterval, int bSpaceFirst, unsigned long long ullOffset,
                      unsigned long long ullSize);
  int SpaceInsertEach(unsigned long long* pullCount, unsigned long long ullSpaceSize,
                      unsigned long long ullInterval, int bSpaceFirst, unsigned char ucByte,
                      unsigned long long ullOffset, unsigned long long ullSize);
  int SpaceInsertEach(unsigned long long* pullCount, unsigned long long ullSpaceSize,
                      unsigned long long ullInterval, int bSpaceFirst, const void* pBlock,
                      unsigned long long ullBlockSize, unsigned long long ullOffset,
                      unsigned long long ullSize);
  // SpaceInsertEach with one-byte spaces holding ucByte.
  int ByteInsertEach(unsigned long long* pullCount, unsigned char ucByte,
                     unsigned long long ullInterval, int bSpaceFirst, unsigned long long ullOffset,
                     unsigned long long ullSize);
  // SpaceInsertEach with spaces of ullBlockSize bytes, each one copy of pBlock.
  int BlockInsertEach(unsigned long long* pullCount, const void* pBlock,
                      unsigned long long ullBlockSize, unsigned long long ullInterval,
                      int bSpaceFirst, unsigned long long ullOffset, unsigned long long ullSize);

  // ---------------------------------------------------------------------------------------
  // Space suppression
  // ---------------------------------------------------------------------------------------

  // Cuts [ullOffset, ullOffset + ullSize) out of the workspace (ullSize accepts SizeToEnd): the
  // bytes after it move down in place and the workspace shrinks by ullSize. A zero length does
  // nothing; the whole workspace leaves the object empty (a zero-byte block; if that block is
  // refused, ErrorCode_Allocation leaves the object free, as Empty does). Returns OffsetLimit
  // for a range not inside the workspace (nothing changes); checks as in the order of checks
  // at the top of this header. A refused shrink returns its code with the bytes already moved
  // down and the last ullSize bytes not yet cut off.
  int SpaceSuppress(unsigned long long ullOffset, unsigned long long ullSize);
  // Removes the spaces of ullSpaceSize bytes that recur through the range (ullSize accepts
  // SizeToEnd), read as periods of ullInterval kept bytes then a space, or a space first when
  // bSpaceFirst != 0; only whole spaces go, none unless a whole period fits. It undoes
  // SpaceInsertEach with the same arguments over the grown range. *pullCount (may be null): the
  // spaces removed, else 0. Returns OffsetLimit for a range not inside (nothing changes); checks
  // as in the order of checks at the top of this header; a refused shrink as SpaceSuppress.
  // Debug channel: "ullToSupprCount = N.\n", "ullToSupprCount
  // after modulo = N.\n" (also before an OffsetLimit), then "ullSourceDiff = N.\n".
  int SpaceSuppressEach(unsigned long long* pullCount, unsigned long long ullSpaceSize,
                        unsigned long long ullInterval, int bSpaceFirst,
                        unsigned long long ullOffset, unsigned long long ullSize);

  // ---------------------------------------------------------------------------------------
  // Move
  // ---------------------------------------------------------------------------------------

  // Moves [ullSourceOffset, + ullSize) before the byte at ullDestinationOffset (the end offset:
  // to the end); only the bytes between shift, the size stays. None: ullSize 0, or a
  // destination at the range's start or right after it. SpaceConflict: a destination strictly
  // inside the range, whatever the bounds. OffsetLimit: a range not inside, a destination
  // beyond the end. Allocation: the heap refused the bytes set aside; nothing moved.
  int SpaceMove(unsigned long long ullSize, unsigned long long ullDestinationOffset,
                unsigned long long ullSourceOffset);

  // ---------------------------------------------------------------------------------------
  // Swap
  // ---------------------------------------------------------------------------------------

  // Exchange two bytes, two ranges of ullSize bytes (1: the byte form), or two ranges of any
  // plain lengths, given in either order: the span from the lower start to the upper end then
  // holds the upper range, the bytes between, the lower range. None: equal offsets and lengths,
  // or both lengths 0. SpaceConflict: equal offsets, unequal lengths; or intersecting ranges
  // (sends "Ride\n"). OffsetLimit: not inside. Allocation: unequal lengths' copy refused.
  int SpaceSwap(unsigned long long ullFirstOffset, unsigned long long ullSecondOffset);
  int SpaceSwap(unsigned long long ullFirstOffset, unsigned long long ullSecondOffset,
                unsigned long long ullSize);
  int SpaceSwap(unsigned long long ullFirstOffset, unsigned long long ullFirstSize,
                unsigned long long ullSecondOffset, unsigned long long ullSecondSize);

  // Treat [ullOffset, + ullSize) (SizeToEnd accepted) as ullUnitSize-byte units from its start.
  // Symetric swaps unit i from the start with unit i from the end; the odd middle unit and the
  // size mod unit leftover stay in between. Adjacent swaps units 2i and 2i + 1; an odd last unit
  // and the leftover stay. In place. None: unit 0. SpaceConflict: under two whole units, tested
  // before the bounds. OffsetLimit: SizeToEnd from beyond the end, or a range not inside.
  int SpaceSwapSymetric(unsigned long long ullUnitSize, unsigned long long ullOffset,
                        unsigned long long ullSize);
  int SpaceSwapAdjacent(unsigned long long ullUnitSize, unsigned long long ullOffset,
                        unsigned long long ullSize);

  // ---------------------------------------------------------------------------------------
  // Trace
  // ---------------------------------------------------------------------------------------
  // Each member writes a text description of the object to the debug-output channel, as a
  // series of messages, and changes nothing. The A forms take a narrow label, the W forms a
  // wide one, the forms without a suffix one of CharUnit; a null label gives a title without
  // one. The text names the object's address and status, the block's address and the size.

  // The library's own character type: wchar_t in a Unicode build (KMEMORY_UNICODE 1, the
  // default), char in an ASCII build. Trace and TraceEx take it and forward to the W or A form.
#if KMEMORY_UNICODE
  typedef wchar_t CharUnit;
#else
  typedef char CharUnit;
#endif

  // Writes the title, the object line, the block line and the end line.
  void TraceA(const char* pszName) const;
  void TraceW(const wchar_t* pszName) const;
  void Trace(const CharUnit* pszName) const;

  // As Trace, plus the range [ullOffset, ullOffset + ullSize) (accepts SizeToEnd) and its bytes,
  // 16 a line, in hexadecimal and as characters (below 0x20 as "."), offsets in 8 or more hex
  // digits. A zero length (explicit at any offset, or SizeToEnd at the end) gives a "No data"
  // line; a SizeToEnd offset beyond the end, or a non-zero range not wholly inside, gives
  // "!! Error ! Offset out of limit !!" instead: nothing outside the workspace is read.
  void TraceExA(const char* pszName, unsigned long long ullOffset,
                unsigned long long ullSize) const;
  void TraceExW(const wchar_t* pszName, unsigned long long ullOffset,
                unsigned long long ullSize) const;
  void TraceEx(const CharUnit* pszName, unsigned long long ullOffset,
               unsigned long long ullSize) const;

  // TraceEx's dump delivered to pReceiver instead of the debug-output channel: the same
  // messages with the same text, each in one call pReceiver(pszMessage, pContext), as UTF-8
  // (wide text converted, a narrow label passed as it is). A message that cannot be built (the
  // heap refuses its buffer) is skipped, as on the channel. A null pReceiver sends nothing.
  typedef void (*TraceReceiver)(const char* pszMessage, void* pContext);
  void TraceExToA(TraceReceiver pReceiver, void* pContext, const char* pszName,
                  unsigned long long ullOffset, unsigned long long ullSize) const;
  void TraceExToW(TraceReceiver pReceiver, void* pContext, const wchar_t* pszName,
                  unsigned long long ullOffset, unsigned long long ullSize) const;
  void TraceExTo(TraceReceiver pReceiver, void* pContext, const CharUnit* pszName,
                 unsigned long long ullOffset, unsigned long long ullSize) const;

  // ---------------------------------------------------------------------------------------
  // Version
  // ---------------------------------------------------------------------------------------

  // The library's version: major, minor and revision numbers (1, 0, 0), fixed when it is built.
  int VersionMajorGet() const;
  int VersionMinorGet() const;
  int VersionRevisionGet() const;
  // How the library was built, as four pairs of flags (1 or 0); in each pair exactly one
  // answers 1, the same on every object whatever its status. Debug: the Debug configuration;
  // Release: any other (Release, RelWithDebInfo, MinSizeRel). Dynamic: a shared library (DLL
  // or .so); Static: a static one. Unicode: Trace and TraceEx take wchar_t (KMEMORY_UNICODE);
  // Ascii: they take char. 32 or 64: the width of a pointer, in bits.
  int VersionDebugGet() const;
  int VersionReleaseGet() const;
  int VersionDynamicGet() const;
  int VersionStaticGet() const;
  int VersionAsciiGet() const;
  int VersionUnicodeGet() const;
  int Version32Get() const;
  int Version64Get() const;
  // Sends the three numbers and the eight flags, "Yes" or "No", as one message of fourteen
  // lines on the debug-output channel: "## KMemory Version Trace", "# Major : 1.", ...,
  // "# 64 bits : No.", "## End", then an empty line.
  void VersionTrace() const;

  // ---------------------------------------------------------------------------------------
  // CPU level
  // ---------------------------------------------------------------------------------------
  // The byte work of the scans and edits runs in kernels chosen once per process from what the
  // CPU and the operating system support; every level gives exactly the same results, only the
  // speed differs. The environment variable KMEMORY_CPU, read once when the first kernel runs,
  // caps the level: "generic", "sse4.2" ("sse2", its older name, caps there too), "avx2" or
  // "avx512" on x86, "generic" or "neon" on aarch64 (any other value sets no cap). On other
  // architectures the level is always Generic.
  enum CpuLevel {
    CpuLevel_Generic = 0,  // portable C++ (on x86 also every CPU without SSE4.2)
    CpuLevel_Sse42 = 1,    // SSSE3, SSE4.1, SSE4.2 and POPCNT (x86-64-v2)
    CpuLevel_Sse2 = 1,     // the older name of CpuLevel_Sse42
    CpuLevel_Avx2 = 2,     // AVX2 with BMI1, BMI2 and POPCNT
    CpuLevel_Avx512 = 3,   // AVX-512 F, BW and VL
    CpuLevel_Neon = 4,     // aarch64's Advanced SIMD
  };
  // The CpuLevel this process runs at, the same on every object.
  int CpuLevelGet() const;
  // Its name: "generic", "sse4.2", "avx2", "avx512" or "neon".
  const char* CpuLevelNameGet() const;

 private:
  friend void kmemory_internal::SwapContents(KMemory& kMemFirst, KMemory& kMemOther);
  friend void kmemory_internal::EmptyKeepingBlock(KMemory& kMem);

  // The one resizing procedure behind SizeSet and Empty; (pBlock, ullBlockSize) is the fill,
  // (nullptr, 0) for none.
  int Resize(unsigned long long ullSize, const void* pBlock, unsigned long long ullBlockSize);

  unsigned char* m_pBuffer;
  unsigned long long m_ullSize;
};

// ---------------------------------------------------------------------------------------------
// A dump as a string
// ---------------------------------------------------------------------------------------------
// TraceExToA's messages joined into *pText, which is cleared first. Compiled in the caller's
// code (no string crosses the library's boundary), so the string uses the caller's allocator.
// Returns Parameter for a null pText; Allocation when the string cannot grow (*pText is then
// empty); nothing throws. A message the library could not build is missing, as on the channel.
inline int KMemoryTraceExTextGet(std::string* pText, const KMemory& kMem, const char* pszName,
                                 unsigned long long ullOffset, unsigned long long ullSize) {
  if (pText == nullptr) return KMemory::ErrorCode_Parameter;
  pText->clear();
  struct Collector {
    std::string* pText;
    bool bFailed;
    static void Receive(const char* pszMessage, void* pContext) {
      Collector* pCollector = static_cast<Collector*>(pContext);
      if (pCollector->bFailed) return;
#if defined(__cpp_exceptions) || defined(_CPPUNWIND)
      try {
        pCollector->pText->append(pszMessage);
      } catch (...) {
        pCollector->bFailed = true;
      }
#else
      pCollector->pText->append(pszMessage);
#endif
    }
  } collector = {pText, false};
  kMem.TraceExToA(&Collector::Receive, &collector, pszName, ullOffset, ullSize);
  if (!collector.bFailed) return KMemory::ErrorCode_None;
  pText->clear();
  return KMemory::ErrorCode_Allocation;
}

// ---------------------------------------------------------------------------------------------
// Debug-output channel
// ---------------------------------------------------------------------------------------------
// Diagnostic text (trace dumps, the version text and the fixed lines of a few operations) goes
// to the platform's debug-output channel, one message per call. On Windows that channel is
// OutputDebugString. Elsewhere each message reaches the installed receiver in one call, with
// nothing added: wide text as UTF-8, a narrow label given to TraceA or TraceExA as it is. With
// no receiver installed, or after KMemoryDebugReceiverSet(nullptr, nullptr), each message is
// written to standard error in a single write (resumed if a signal interrupts it or the
// system writes only part of it).
//
// The receiver may be changed while other threads send messages. Once KMemoryDebugReceiverSet
// returns, neither the receiver it replaced nor that receiver's context is called again: it
// waits for the calls already under way, so the caller may then free the old context. A
// receiver may itself send messages and call KMemoryDebugReceiverSet, without deadlock:
//   - a message sent from inside a receiver, on the receiver's thread, goes to standard error
//     (the receiver is not entered again on that thread);
//   - KMemoryDebugReceiverSet called from inside a receiver installs the new receiver for the
//     messages sent after it and returns at once, without waiting: the calls under way (its
//     own, and those on other threads) may still use the receiver and context it replaced.
// A receiver must not wait for another thread that is calling KMemoryDebugReceiverSet.
#if !defined(_WIN32)
typedef void (*KMemoryDebugReceiver)(const char* pszMessage, void* pContext);
KMEMORY_API void KMemoryDebugReceiverSet(KMemoryDebugReceiver pReceiver, void* pContext);
#endif

#endif  // K_MEMORY_H_
