// The C interface against the class: each function runs beside the member it adapts, on equal
// objects and over a grid of ranges (inside, at and past the end, overrunning, SizeToEnd), and
// must give the same code, out-values (presets on failure included), list work fields, bytes,
// status and debug-channel messages. A seeded random sequence of edits then drives one object
// of each kind through the same states. The C program's own checks (c_checks.c) run here too.

#include <gtest/gtest.h>
#include <stdint.h>

#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "c_interface/c_checks.h"
#include "k_memory.h"
#include "k_memory_c.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;
using kmemory_test::DebugCapture;

// Does three jobs here: a size meaning up to the end, an offset far past any workspace in Ranges,
// and the mark ValuesOf stores for a null pucBlockStart.
constexpr unsigned long long kEnd = KMemory::SizeToEnd;

// The object that KMemory_Init* constructed in a record.
const KMemory& ObjectIn(const KMemoryRecord& kMemRecord) {
  // A C++ view of the record as a KMemory. The record must have been through a KMemory_Init* call
  // and not yet through KMemory_Destroy; std::launder is needed because the storage was declared
  // as another type, so the cast alone would not name the object living in it.
  return *std::launder(reinterpret_cast<const KMemory*>(&kMemRecord));
}
// Every byte is 0x5A, so a partial write shows as well: a 16-bit getter may change two bytes of a
// slot, and the other six must keep the pattern on both sides.
constexpr unsigned long long kUnwritten = 0x5A5A5A5A5A5A5A5Aull;
// Larger than any capacity the cases pass (at most 6 for the each-forms, 7 bytes for BlockCopyTo),
// so at least one slot stays preset and a write past the capacity shows up in the comparison.
constexpr size_t kArray = 8;

// What a call may write besides the object: three scalar out-values, a byte, the arrays of the
// each-forms and the list's work fields. The class side and the C side each use their own types.
template <typename U64, typename Record>
struct Outs {
  // The presets are equal on both sides, so a value written by only one of them, or left alone by
  // only one, makes the outcomes differ.
  U64 aull[3] = {kUnwritten, kUnwritten, kUnwritten};
  unsigned char uc = 0x5A;
  U64 aullArray[kArray];
  U64 aullIdxs[kArray];
  unsigned char aucArray[kArray];
  Record aList[3];
  Outs() {
    // All slots are preset, not just those within a case's capacity, because ValuesOf reads every
    // one of them after the call.
    for (size_t i = 0; i < kArray; ++i) {
      aullArray[i] = aullIdxs[i] = kUnwritten;
      aucArray[i] = 0x5A;
    }
    // Patterns that overlap, one longer than the other, and an inert record.
    aList[0] = Record{"bc", 2, 0, nullptr, 0};
    // Contains "bc" at its second byte, so in "abcabcXbca_cab" this pattern matches at 0 and 3,
    // while "bc" matches inside both of those and also alone at 7.
    aList[1] = Record{"abc", 3, 0, nullptr, 0};
    aList[2] = Record{nullptr, 0, 0, nullptr, 0};
  }
};
using ClassOuts = Outs<unsigned long long, KMemory::SC_BLOCK>;
using COuts = Outs<uint64_t, KMemory_SC_BLOCK>;

// The arguments a case's call is written with; the same text compiles on both sides.
template <typename O>
struct Args {
  // A reference, so the Outs must outlive the Args; RunClass and RunC keep both as locals of the
  // same call.
  O& o;
  // OFF and SIZE come from the range under test. A case without kRanged still receives them but
  // does not use them in its arguments.
  unsigned long long OFF;
  unsigned long long SIZE;
  // decltype gives unsigned long long* on the class side and uint64_t* on the C side. Those can be
  // distinct types, and a fixed return type would then stop the shared argument text from
  // compiling on one side.
  decltype(&o.aull[0]) O0() { return &o.aull[0]; }
  decltype(&o.aull[0]) O1() { return &o.aull[1]; }
  decltype(&o.aull[0]) O2() { return &o.aull[2]; }
  unsigned char* UC() { return &o.uc; }
  decltype(&o.aull[0]) ARR() { return o.aullArray; }
  decltype(&o.aull[0]) IDXS() { return o.aullIdxs; }
  unsigned char* UCARR() { return o.aucArray; }
  decltype(&o.aList[0]) LIST() { return o.aList; }
};

// How a case runs and what of its outcome is compared.
enum CaseFlags {
  // Being zero, this is no testable bit: kOnce | kUnsetBytes equals kUnsetBytes, and a case runs
  // once because kRanged is absent.
  kOnce = 0,        // once per object
  kRanged = 1,      // over the grid of ranges
  kUnsetBytes = 2,  // leaves unspecified bytes: the size is compared, not the bytes
  kRebuilds = 4,    // a list edit: the work fields point into the old block, meaningless after
};

// One call written for both sides. The functions hold no state of their own, so the same Case can
// be run again on any number of objects; whatever a call writes goes into the object or the Args
// it is given.
struct Case {
  const char* pszName;
  int lFlags;
  std::function<int(KMemory&, Args<ClassOuts>&)> fnClass;
  std::function<int(KMemoryRecord*, Args<COuts>&)> fnC;
};

// A case whose C function is KMemory_ + the member's name, or (KM_CASE_AS) another name.
#define KM_CASE_AS(lFlags, member, cname, ...)                                         \
  Case {                                                                               \
#cname, lFlags,                                                                      \
        [](KMemory& kMem, Args<ClassOuts>& a) {                                           \
          (void)a;                                                                        \
          return kMem.member(__VA_ARGS__);                                                \
        },                                                                                \
        [](KMemoryRecord* pkMem, Args<COuts>& a) {                                        \
          (void)a;                                                                        \
          return static_cast<int>(KMemory_##cname(pkMem, __VA_ARGS__));                   \
        } \
  }
// For C functions that share the member's name: KM_CASE(kOnce, ByteCat, '+') calls
// kMem.ByteCat('+') and KMemory_ByteCat(pkMem, '+'). Overloads need KM_CASE_AS, since C has one
// function per name: SizeSet with a fill byte is KMemory_SizeSetByte.
#define KM_CASE(lFlags, member, ...) KM_CASE_AS(lFlags, member, member, __VA_ARGS__)
// A case of a member that takes no argument.
#define KM_CASE0(member)                                                                \
  Case {                                                                                \
#member, kOnce, [](KMemory& kMem, Args<ClassOuts>&) { return kMem.member(); },        \
        [](KMemoryRecord* pkMem, Args<COuts>&) { return static_cast<int>(KMemory_##member(pkMem)); } \
  }

// The table used by both the range grid and the random sequences. The random test picks cases by
// index modulo the table's size, so adding, removing or moving a case changes the sequence its
// seed produces.
std::vector<Case> Cases() {
  // Arguments are evaluated at each call, not when the table is built. BlockCopyTo needs its size
  // limited because aucArray holds 8 bytes: a size of 7 is passed as it is, while 14 or SizeToEnd
  // becomes 3. The value getters write through a cast 64-bit slot, whose whole content is compared
  // afterwards.
  return {
      // Statuses and sizes.
      KM_CASE(kRanged, OffsetStatusGet, a.OFF),
      KM_CASE(kRanged, OffsetStatusSizeGet, a.OFF, a.SIZE),
      KM_CASE_AS(kRanged, SizeGet, SizeFromOffsetGet, a.O0(), a.OFF),
      KM_CASE0(ObjectStatusGet),
      KM_CASE0(ObjectStatusUnknownGet),
      KM_CASE0(Empty),
      // Sizing with fills.
      KM_CASE(kOnce | kUnsetBytes, SizeSet, 5),
      KM_CASE(kOnce, SizeSet, 0),
      KM_CASE_AS(kOnce, SizeSet, SizeSetByte, 23, '!'),
      KM_CASE_AS(kOnce, SizeSet, SizeSetBlock, 25, "<=>", 3),
      KM_CASE_AS(kOnce, SizeSet, SizeSetBlock, 4, "<=>", 3),
      KM_CASE_AS(kOnce, SizeSet, SizeSetBlock, 30, nullptr, 2),
      KM_CASE_AS(kOnce, SizeSet, SizeSetBlock, kEnd, "<", 1),
      // Copy and fill.
      KM_CASE(kRanged, ByteCopy, '#', a.OFF),
      KM_CASE(kRanged, BlockCopy, "12345", 5, a.OFF),
      KM_CASE(kRanged, BlockCopy, nullptr, 5, a.OFF),
      KM_CASE(kOnce, ByteCopyExact, '#'),
      KM_CASE(kOnce, BlockCopyExact, "12345", 5),
      KM_CASE(kOnce, BlockCopyExact, nullptr, 5),
      KM_CASE(kRanged, BlockCopyTo, a.UCARR(), a.OFF, a.SIZE < kArray ? a.SIZE : 3),
      KM_CASE(kRanged, BlockCopyTo, nullptr, a.OFF, a.SIZE),
      KM_CASE0(ZeroFill),
      KM_CASE(kRanged, ByteFill, '#', a.OFF, a.SIZE),
      KM_CASE(kRanged, BlockFill, "123", 3, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlockFill, nullptr, 3, a.OFF, a.SIZE),
      // Finds: first, last, each.
      KM_CASE(kRanged, ByteFind, a.O0(), 'c', a.OFF, a.SIZE),
      KM_CASE(kRanged, BytesFind, a.O0(), a.UC(), "cX", 2, a.OFF, a.SIZE),
      KM_CASE(kRanged, BytesFind, nullptr, nullptr, "cX", 2, a.OFF, a.SIZE),
      KM_CASE(kRanged, BytesFind, a.O0(), a.UC(), nullptr, 2, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlockFind, a.O0(), "abc", 3, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlockFind, a.O0(), nullptr, 3, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlocksFind, a.O0(), a.O1(), a.LIST(), 3, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlocksFind, a.O0(), a.O1(), nullptr, 3, a.OFF, a.SIZE),
      KM_CASE(kRanged, ByteFindLast, a.O0(), 'c', a.OFF, a.SIZE),
      KM_CASE(kRanged, BytesFindLast, a.O0(), a.UC(), "aX", 2, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlockFindLast, a.O0(), "abc", 3, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlocksFindLast, a.O0(), a.O1(), a.LIST(), 3, a.OFF, a.SIZE),
      KM_CASE(kRanged, BytesFindEach, a.O0(), a.ARR(), a.UCARR(), 5, "ca", 2, a.OFF, a.SIZE),
      KM_CASE(kRanged, BytesFindEach, a.O0(), nullptr, a.UCARR(), 5, "ca", 2, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlockFindEach, a.O0(), a.ARR(), 2, "bc", 2, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlocksFindEach, a.O0(), a.ARR(), a.IDXS(), 6, a.LIST(), 3, a.OFF, a.SIZE),
      // Counts.
      KM_CASE(kRanged, ByteCountGet, a.O0(), 'a', a.OFF, a.SIZE),
      KM_CASE(kRanged, BytesCountGet, a.O0(), "aX", 2, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlockCountGet, a.O0(), "ab", 2, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlocksCountGet, a.O0(), a.O1(), a.LIST(), 3, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlocksCountGet, a.O0(), a.O1(), a.LIST(), 0, a.OFF, a.SIZE),
      // Substitutions.
      KM_CASE(kRanged, ByteSubstitute, a.O0(), 'z', 'a', a.OFF, a.SIZE),
      KM_CASE(kRanged, BytesSubstitute, a.O0(), 'z', "ab", 2, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlockSubstitute, a.O0(), "<>+", 3, "bc", 2, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlockSubstitute, a.O0(), nullptr, 0, "bc", 2, a.OFF, a.SIZE),
      KM_CASE(kRanged | kRebuilds, BlocksSubstitute, a.O0(), "<>", 2, a.LIST(), 3, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlockSubstituteFirst, a.O0(), 2, "<>+", 3, "bc", 2, a.OFF, a.SIZE),
      KM_CASE(kRanged | kRebuilds, BlocksSubstituteFirst, a.O0(), 2, "<", 1, a.LIST(), 3, a.OFF,
              a.SIZE),
      // Suppressions.
      KM_CASE(kRanged, ByteSuppress, a.O0(), 'a', a.OFF, a.SIZE),
      KM_CASE(kRanged, BytesSuppress, a.O0(), "ab", 2, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlockSuppress, a.O0(), "ca", 2, a.OFF, a.SIZE),
      KM_CASE(kRanged | kRebuilds, BlocksSuppress, a.O0(), a.O1(), a.LIST(), 3, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlockSuppressFirst, a.O0(), 1, "ca", 2, a.OFF, a.SIZE),
      KM_CASE(kRanged | kRebuilds, BlocksSuppressFirst, a.O0(), a.O1(), 2, a.LIST(), 3, a.OFF,
              a.SIZE),
      // Insertion and concatenation.
      KM_CASE(kRanged | kUnsetBytes, SpaceInsert, 3, a.OFF),
      KM_CASE_AS(kRanged, SpaceInsert, SpaceInsertByte, 3, a.OFF, '+'),
      KM_CASE_AS(kRanged, SpaceInsert, SpaceInsertBlock, 5, a.OFF, "<>", 2),
      KM_CASE_AS(kRanged, SpaceInsert, SpaceInsertBlock, 5, a.OFF, nullptr, 2),
      KM_CASE(kRanged, ByteInsert, '+', a.OFF),
      KM_CASE(kRanged, BlockInsert, "<>", 2, a.OFF),
      KM_CASE(kOnce | kUnsetBytes, SpaceCat, 2),
      KM_CASE_AS(kOnce, SpaceCat, SpaceCatByte, 2, '+'),
      KM_CASE_AS(kOnce, SpaceCat, SpaceCatBlock, 3, "<>", 2),
      KM_CASE(kOnce, ByteCat, '+'),
      KM_CASE(kOnce, BlockCat, "<>", 2),
      // Insertion and cutting every N bytes.
      KM_CASE(kRanged | kUnsetBytes, SpaceInsertEach, a.O0(), 2, 3, 0, a.OFF, a.SIZE),
      KM_CASE_AS(kRanged, SpaceInsertEach, SpaceInsertEachByte, a.O0(), 2, 3, 1, '+', a.OFF,
                 a.SIZE),
      KM_CASE_AS(kRanged, SpaceInsertEach, SpaceInsertEachBlock, a.O0(), 3, 4, 0, "<>", 2, a.OFF,
                 a.SIZE),
      KM_CASE(kRanged, ByteInsertEach, a.O0(), '+', 2, 1, a.OFF, a.SIZE),
      KM_CASE(kRanged, BlockInsertEach, a.O0(), "<>", 2, 5, 0, a.OFF, a.SIZE),
      KM_CASE(kRanged, SpaceSuppress, a.OFF, a.SIZE),
      KM_CASE(kRanged, SpaceSuppressEach, a.O0(), 1, 3, 0, a.OFF, a.SIZE),
      KM_CASE(kRanged, SpaceSuppressEach, a.O0(), 2, 1, 1, a.OFF, a.SIZE),
      // Move, swap and mirror.
      KM_CASE(kRanged, SpaceMove, 3, a.OFF, 1),
      KM_CASE(kRanged, SpaceMove, 2, 1, a.OFF),
      KM_CASE(kRanged, SpaceSwap, 1, a.OFF),
      KM_CASE_AS(kRanged, SpaceSwap, SpaceSwapSize, 1, a.OFF, 2),
      KM_CASE_AS(kRanged, SpaceSwap, SpaceSwapSizes, 1, 3, a.OFF, a.SIZE),
      KM_CASE(kRanged, SpaceSwapSymetric, 2, a.OFF, a.SIZE),
      KM_CASE(kRanged, SpaceSwapAdjacent, 3, a.OFF, a.SIZE),
      // Values in a byte order.
      KM_CASE(kRanged, ValueUInt8Get, a.UC(), a.OFF, KMemory::ByteOrder_Big),
      KM_CASE(kRanged, ValueUInt16Get, reinterpret_cast<uint16_t*>(a.O0()), a.OFF, 0),
      KM_CASE(kRanged, ValueUInt32Get, reinterpret_cast<uint32_t*>(a.O0()), a.OFF, 1),
      KM_CASE(kRanged, ValueUInt64Get, reinterpret_cast<uint64_t*>(a.O0()), a.OFF, 1),
      KM_CASE(kRanged, ValueInt64Get, reinterpret_cast<int64_t*>(a.O0()), a.OFF, 0),
      KM_CASE(kRanged, ValueInt32Get, reinterpret_cast<int32_t*>(a.O0()), a.OFF, 2),
      KM_CASE(kRanged, ValueDoubleGet, reinterpret_cast<double*>(a.O0()), a.OFF, 1),
      KM_CASE(kRanged, ValueFloatGet, reinterpret_cast<float*>(a.O0()), a.OFF, 0),
      KM_CASE(kRanged, ValueInt8Get, nullptr, a.OFF, 0),
      KM_CASE(kRanged, ValueUInt16Set, 0x1234, a.OFF, 1),
      KM_CASE(kRanged, ValueInt16Set, -3, a.OFF, 0),
      KM_CASE(kRanged, ValueUInt32Set, 0x12345678u, a.OFF, 0),
      KM_CASE(kRanged, ValueInt32Set, -5, a.OFF, 1),
      KM_CASE(kRanged, ValueUInt64Set, 0x0102030405060708ull, a.OFF, 1),
      KM_CASE(kRanged, ValueInt64Set, -7, a.OFF, 0),
      KM_CASE(kRanged, ValueFloatSet, 2.5f, a.OFF, 1),
      KM_CASE(kRanged, ValueDoubleSet, -0.25, a.OFF, 0),
      KM_CASE(kRanged, ValueInt8Set, -1, a.OFF, 3),
      KM_CASE(kRanged, ValueUInt8Set, 9, a.OFF, 1),
  };
}

// Everything a call leaves behind that the two sides must agree on.
struct Outcome {
  // The call's result as an int, so a class member's return value and the C function's can be
  // compared whatever their declared types.
  int lCode;
  // A flat list in the fixed order ValuesOf builds; positions match between the sides only when
  // both were made with the same flags.
  std::vector<unsigned long long> values;  // out-values, arrays, list work fields
  int lStatus;
  Bytes bytes;
  // Only the messages sent during the call itself, in order.
  std::vector<std::string> messages;
  // EXPECT_EQ and ASSERT_EQ use this, so a field added to Outcome is not checked until it is
  // compared here.
  bool operator==(const Outcome& o) const {
    return lCode == o.lCode && values == o.values && lStatus == o.lStatus && bytes == o.bytes &&
           messages == o.messages;
  }
};

// GoogleTest finds this by argument-dependent lookup and prints it when a comparison fails, so it
// must stay in Outcome's namespace. Of the bytes it shows only the count: two outcomes that print
// alike differ in the content of their bytes.
void PrintTo(const Outcome& o, std::ostream* pOut) {
  *pOut << "code " << o.lCode << ", status " << o.lStatus << ", " << o.bytes.size()
        << " bytes, values";
  for (unsigned long long v : o.values) *pOut << ' ' << v;
  for (const std::string& m : o.messages) *pOut << " [" << m << ']';
}

// The out-values as numbers; a work field's pucBlockStart as its offset in the workspace.
template <typename O>
std::vector<unsigned long long> ValuesOf(const O& o, const void* pBase, int lFlags) {
  // Widens everything to one type so that the two sides' vectors compare directly. The result has
  // 3 + 1 + 8 * 3 = 28 numbers, and 9 more from the three list records unless the case has
  // kRebuilds.
  std::vector<unsigned long long> values(o.aull, o.aull + 3);
  values.push_back(o.uc);
  for (size_t i = 0; i < kArray; ++i) {
    values.push_back(o.aullArray[i]);
    values.push_back(o.aullIdxs[i]);
    values.push_back(o.aucArray[i]);
  }
  for (const auto& record : o.aList) {
    // Leaves at the first record, so a kRebuilds case contributes none of the work fields: a
    // pointer into the old block cannot be measured from the new one.
    if (lFlags & kRebuilds) break;
    values.push_back(record.ullBlockMatched);
    values.push_back(static_cast<unsigned long long>(record.lBlockStatus));
    // The two objects own different blocks, so raw addresses could never agree. The distance from
    // the block's start does: a match at the fourth byte gives 3 on both sides. A null pointer has
    // no distance and is stored as kEnd instead.
    values.push_back(record.pucBlockStart == nullptr
                         ? kEnd
                         : static_cast<unsigned long long>(
                               record.pucBlockStart - static_cast<const unsigned char*>(pBase)));
  }
  return values;
}

// The objects every case starts from.
enum class Start { Free, Empty, Text };
// Has repeated and overlapping matches for the cases' patterns, a trailing partial one ("ab" at
// 12) and bytes that no list pattern covers. The workspace gets 14 bytes, because the callers pass
// sizeof minus one to leave out the terminator.
const char kText[] = "abcabcXbca_cab";

// Expects a newly constructed object: for Start::Free it does nothing, so an object already in use
// would keep its contents.
void Prepare(KMemory& kMem, Start eStart) {
  if (eStart == Start::Empty) kMem.Empty();
  if (eStart == Start::Text) kMem.BlockCopyExact(kText, sizeof kText - 1);
}
// Initialises first in every case, since a declared record is only raw storage. The caller then
// owes it a KMemory_Destroy, and must not prepare the same record again before that.
void Prepare(KMemoryRecord* pkMem, Start eStart) {
  KMemory_Init(pkMem);
  if (eStart == Start::Empty) KMemory_Empty(pkMem);
  if (eStart == Start::Text) KMemory_BlockCopyExact(pkMem, kText, sizeof kText - 1);
}

// Runs the class side on an object the caller prepared and leaves it in its new state, which is
// what lets the random test chain calls on one object.
Outcome RunClass(const Case& c, KMemory& kMem, unsigned long long ullOffset,
                 unsigned long long ullSize) {
  ClassOuts o;
  Args<ClassOuts> a{o, ullOffset, ullSize};
  Outcome outcome;
  {
    // The capture lives only for this block, so the queries made below to build the outcome cannot
    // add messages to it. Its messages must be copied out before the block ends.
    DebugCapture capture;
    outcome.lCode = c.fnClass(kMem, a);
    outcome.messages = capture.Messages();
  }
  // The base pointer is read after the call, because the call may have given the object another
  // block.
  outcome.values = ValuesOf(o, kMem.PointerGet(), c.lFlags);
  outcome.lStatus = kMem.ObjectStatusGet();
  // With unspecified bytes, a Bytes built from the size alone stands in for the content, so the
  // comparison covers the length and never reads what the call left unset.
  outcome.bytes = (c.lFlags & kUnsetBytes) ? Bytes(kMem.SizeGet()) : BytesOf(kMem);
  return outcome;
}

// The C counterpart of RunClass, with the same steps in the same order. It neither initialises nor
// destroys the record; both are the caller's task.
Outcome RunC(const Case& c, KMemoryRecord* pkMem, unsigned long long ullOffset,
             unsigned long long ullSize) {
  COuts o;
  Args<COuts> a{o, ullOffset, ullSize};
  Outcome outcome;
  {
    DebugCapture capture;
    outcome.lCode = c.fnC(pkMem, a);
    outcome.messages = capture.Messages();
  }
  outcome.values = ValuesOf(o, KMemory_PointerGet(pkMem), c.lFlags);
  outcome.lStatus = KMemory_ObjectStatusGet(pkMem);
  const unsigned char* puc = static_cast<const unsigned char*>(KMemory_PointerGet(pkMem));
  // A null pointer means there is no block to copy from, so the bytes are built from the size
  // alone, as they are for kUnsetBytes cases.
  outcome.bytes = (c.lFlags & kUnsetBytes) || puc == nullptr
                      ? Bytes(KMemory_SizeGet(pkMem))
                      : Bytes(puc, puc + KMemory_SizeGet(pkMem));
  return outcome;
}

// The ranges every ranged case runs over, for a workspace of ullSize bytes.
std::vector<std::pair<unsigned long long, unsigned long long>> Ranges(unsigned long long ullSize) {
  // For the 14-byte text, {3, 14} overruns by 3 bytes, {13, 1} is the last byte and {15, 0} starts
  // past the end. For a size of 0, ullSize - 1 and ullSize - 2 wrap to the top of the unsigned
  // range and become huge offsets. kEnd - 1 is a huge size without the special meaning of
  // SizeToEnd.
  return {{0, kEnd},        {0, ullSize},  {1, 7},
          {4, 0},           {3, ullSize},  {ullSize, kEnd},
          {ullSize, 0},     {ullSize, 2},  {ullSize + 1, kEnd},
          {ullSize + 1, 0}, {2, kEnd - 1}, {ullSize - 1, 1},
          {kEnd, kEnd},     {kEnd, 1},     {ullSize - 2, kEnd}};
}

// A ranged case runs 3 starts times 15 ranges, 45 times in all; any other case runs 3 times.
TEST(CInterface, EachFunctionAnswersAsItsMember) {
  for (const Case& c : Cases()) {
    for (Start eStart : {Start::Free, Start::Empty, Start::Text}) {
      // Serves only to learn the size that the starting state has, which the ranges are built
      // from; no case runs on it.
      KMemory kMemSize;
      Prepare(kMemSize, eStart);
      // A case without kRanged gets a single dummy range, so the loop below handles both kinds.
      auto ranges = (c.lFlags & kRanged)
                        ? Ranges(kMemSize.SizeGet())
                        : std::vector<std::pair<unsigned long long, unsigned long long>>{{0, 0}};
      for (const auto& range : ranges) {
        SCOPED_TRACE(std::string(c.pszName) + " on a " +
                     (eStart == Start::Free    ? "free"
                      : eStart == Start::Empty ? "empty"
                                               : "text") +
                     " object, offset " + std::to_string(range.first) + ", size " +
                     std::to_string(range.second));
        // Both objects are made anew for each range, so an edit from one range cannot affect the
        // next.
        KMemory kMem;
        Prepare(kMem, eStart);
        KMemoryRecord kMemRecord;
        Prepare(&kMemRecord, eStart);
        const Outcome expected = RunClass(c, kMem, range.first, range.second);
        // EXPECT rather than ASSERT: a mismatch is reported, the record is still destroyed and the
        // remaining combinations still run.
        EXPECT_EQ(RunC(c, &kMemRecord, range.first, range.second), expected);
        // The record is a C struct without a destructor, so what its object owns is released only
        // by this call.
        KMemory_Destroy(&kMemRecord);
      }
    }
  }
}

// One object of each kind through the same seeded random edits: the states must stay equal.
TEST(CInterface, RandomSequencesKeepTheObjectsEqual) {
  const std::vector<Case> cases = Cases();
  // Fixed, and the standard defines the output of std::mt19937 exactly, so each run of the test
  // makes the same draws and a failing step can be repeated.
  const unsigned uSeed = 20261231;
  std::mt19937 random(uSeed);
  SCOPED_TRACE("seed " + std::to_string(uSeed));
  for (int lRun = 0; lRun < 40; ++lRun) {
    KMemory kMem;
    Prepare(kMem, Start::Text);
    KMemoryRecord kMemRecord;
    Prepare(&kMemRecord, Start::Text);
    // The objects are not reset between steps: each edit works on what the earlier ones left,
    // which reaches states the fixed starts do not have.
    for (int lStep = 0; lStep < 30; ++lStep) {
      const Case& c = cases[random() % cases.size()];
      if (c.lFlags & kUnsetBytes) continue;  // the bytes they leave would differ from then on
      // Taken from the class object alone; the record has the same size, because the previous
      // step's assertion compared their bytes.
      const unsigned long long ullSize = kMem.SizeGet();
      // Gives 0 to size + 1: for 14 bytes, offsets 0 to 15, so inside, at the end and one past it.
      // The added 2 also keeps the divisor from being zero on an empty object.
      const unsigned long long ullOffset = random() % (ullSize + 2);
      // About a quarter of the lengths are SizeToEnd. The others need a second draw, from 0 to
      // size + 1, and often overrun when added to the offset.
      const unsigned long long ullLength = random() % 4 == 0 ? kEnd : random() % (ullSize + 2);
      SCOPED_TRACE(std::string("run ") + std::to_string(lRun) + ", step " + std::to_string(lStep) +
                   ": " + c.pszName);
      const Outcome expected = RunClass(c, kMem, ullOffset, ullLength);
      // ASSERT, because once the two states differ every later step would fail as well and hide
      // the step that caused it.
      ASSERT_EQ(RunC(c, &kMemRecord, ullOffset, ullLength), expected);
    }
    KMemory_Destroy(&kMemRecord);
  }
}

// The record is the object: the class's members called on it see what the C functions made.
TEST(CInterface, TheRecordHoldsTheObjectItself) {
  KMemoryRecord kMemRecord;
  KMemory_InitBlock(&kMemRecord, "abc", 3);
  const KMemory& kMem = ObjectIn(kMemRecord);
  // The object starts at the record's first byte, which is what ObjectIn's cast relies on.
  EXPECT_EQ(static_cast<const void*>(&kMem), static_cast<const void*>(&kMemRecord));
  EXPECT_EQ(kMem.PointerGet(), KMemory_PointerGet(&kMemRecord));
  EXPECT_EQ(BytesOf(kMem), kmemory_test::BytesOfText("abc"));
  // The dump names the record's address as the object's.
  std::string text;
  // The class's own text for the same dump, the reference that the C function's messages are
  // checked against.
  ASSERT_EQ(KMemoryTraceExTextGet(&text, kMem, "r", 0, kEnd), KMemory::ErrorCode_None);
  std::vector<std::string> messages;
  KMemory_TraceExToA(
      &kMemRecord,
      [](const char* pszMessage, void* pContext) {
        // A lambda passed as a C function pointer cannot capture, so the vector reaches it through
        // the context argument.
        static_cast<std::vector<std::string>*>(pContext)->push_back(pszMessage);
      },
      &messages, "r", 0, kEnd);
  std::string joined;
  // The receiver may get the dump in several pieces, while the reference is one string, so the
  // pieces are joined in order of arrival before comparing.
  for (const std::string& m : messages) joined += m;
  EXPECT_EQ(joined, text);
  KMemory_Destroy(&kMemRecord);
}

// Every typed pointer is the member's pointer into the same object.
TEST(CInterface, TypedPointersAreTheMembers) {
  KMemoryRecord kMemRecord;
  // With 64 bytes, index 7 is inside the workspace even for 8-byte elements: it would cover bytes
  // 56 to 63.
  KMemory_InitSizeByte(&kMemRecord, 64, 0);
  const KMemory& kMem = ObjectIn(kMemRecord);
  for (unsigned long long i : {0ull, 1ull, 3ull, 7ull}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(KMemory_PointerVoidGet(&kMemRecord, i), kMem.PointerVoidGet(i));
    // EXPECT_EQ on character pointers compares the addresses, which is what is wanted here;
    // EXPECT_STREQ would compare the text and accept two different buffers.
    EXPECT_EQ(KMemory_PointerCharGet(&kMemRecord, i), kMem.PointerCharGet(i));
    EXPECT_EQ(KMemory_PointerUCharGet(&kMemRecord, i), kMem.PointerUCharGet(i));
    // The C interface has its own 2-byte wide unit, so the two pointer types can differ; both are
    // cast to void* to compare only the address.
    EXPECT_EQ(static_cast<void*>(KMemory_PointerWCharGet(&kMemRecord, i)),
              static_cast<void*>(kMem.PointerWCharGet(i)));
    EXPECT_EQ(KMemory_PointerShortGet(&kMemRecord, i), kMem.PointerShortGet(i));
    EXPECT_EQ(KMemory_PointerUShortGet(&kMemRecord, i), kMem.PointerUShortGet(i));
    EXPECT_EQ(KMemory_PointerIntGet(&kMemRecord, i), kMem.PointerIntGet(i));
    EXPECT_EQ(KMemory_PointerUIntGet(&kMemRecord, i), kMem.PointerUIntGet(i));
    EXPECT_EQ(KMemory_PointerLongGet(&kMemRecord, i), kMem.PointerLongGet(i));
    EXPECT_EQ(KMemory_PointerULongGet(&kMemRecord, i), kMem.PointerULongGet(i));
    EXPECT_EQ(KMemory_PointerLongLongGet(&kMemRecord, i), kMem.PointerLongLongGet(i));
    EXPECT_EQ(KMemory_PointerULongLongGet(&kMemRecord, i), kMem.PointerULongLongGet(i));
  }
  // Pins the unit sizes that C callers compile against, whatever the platform's wchar_t and long
  // are: on 64-bit Linux those are 4 and 8 bytes.
  EXPECT_EQ(sizeof(KMemory_WideUnit), 2u);
  EXPECT_EQ(sizeof(KMemory_LongUnit), 4u);
  KMemory_Destroy(&kMemRecord);
}

// The constructors, the whole-object members and the version queries, beside the class's.
TEST(CInterface, ObjectsAsAWholeAsTheClass) {
  struct Row {
    const char* pszName;
    std::function<void(KMemory&, const KMemory&)> fnClass;
    // std::function with a void result drops whatever the wrapped function returns, so
    // KMemory_ObjectAssign and KMemory_ObjectCat can be stored directly. Their effect is judged by
    // the object's state afterwards.
    std::function<void(KMemoryRecord*, KMemoryRecord*)> fnC;
  } rows[] = {
      {"assign", [](KMemory& k, const KMemory& o) { k = o; }, KMemory_ObjectAssign},
      {"cat", [](KMemory& k, const KMemory& o) { k += o; }, KMemory_ObjectCat},
      {"free", [](KMemory& k, const KMemory&) { k.Free(); },
       [](KMemoryRecord* p, KMemoryRecord*) { KMemory_Free(p); }},
  };
  // Null stands for a free object, "" for one given zero bytes and "xyz" for one with content.
  // Each of the 3 operations meets every pairing of them, 27 in all.
  const char* apszBytes[] = {nullptr, "", "xyz"};
  for (const Row& row : rows) {
    for (const char* pszMine : apszBytes) {
      for (const char* pszOther : apszBytes) {
        // The null check is needed for the label too, since appending a null char pointer to a
        // std::string is undefined.
        SCOPED_TRACE(std::string(row.pszName) + " " + (pszMine ? pszMine : "(free)") + " " +
                     (pszOther ? pszOther : "(free)"));
        auto make = [](KMemory& k, const char* psz) {
          if (psz != nullptr) k.BlockCopyExact(psz, std::char_traits<char>::length(psz));
        };
        auto makeC = [](KMemoryRecord* p, const char* psz) {
          // Runs even when psz is null, as the later queries and KMemory_Destroy need an
          // initialised record.
          KMemory_Init(p);
          if (psz != nullptr) KMemory_BlockCopyExact(p, psz, std::char_traits<char>::length(psz));
        };
        KMemory kMem, kMemOther;
        make(kMem, pszMine);
        make(kMemOther, pszOther);
        KMemoryRecord r, rOther;
        makeC(&r, pszMine);
        makeC(&rOther, pszOther);
        // The comparisons come before the operation, while both objects still hold the row's
        // starting contents.
        EXPECT_EQ(KMemory_ObjectEqual(&r, &rOther), kMem == kMemOther ? 1 : 0);
        EXPECT_EQ(KMemory_ObjectCompare(&r, &rOther), kMem.ObjectCompare(kMemOther));
        row.fnClass(kMem, kMemOther);
        row.fnC(&r, &rOther);
        EXPECT_EQ(KMemory_ObjectStatusGet(&r), kMem.ObjectStatusGet());
        EXPECT_EQ(KMemory_SizeGet(&r), kMem.SizeGet());
        // The record is read through ObjectIn so that the same helper extracts the bytes on both
        // sides.
        EXPECT_EQ(BytesOf(ObjectIn(r)), BytesOf(kMem));
        KMemory_Destroy(&r);
        KMemory_Destroy(&rOther);
      }
    }
  }
  KMemory kMem;
  EXPECT_EQ(KMemory_VersionMajorGet(), kMem.VersionMajorGet());
  EXPECT_EQ(KMemory_VersionMinorGet(), kMem.VersionMinorGet());
  EXPECT_EQ(KMemory_VersionRevisionGet(), kMem.VersionRevisionGet());
  EXPECT_EQ(KMemory_VersionDebugGet(), kMem.VersionDebugGet());
  EXPECT_EQ(KMemory_VersionReleaseGet(), kMem.VersionReleaseGet());
  EXPECT_EQ(KMemory_VersionDynamicGet(), kMem.VersionDynamicGet());
  EXPECT_EQ(KMemory_VersionStaticGet(), kMem.VersionStaticGet());
  EXPECT_EQ(KMemory_VersionAsciiGet(), kMem.VersionAsciiGet());
  EXPECT_EQ(KMemory_VersionUnicodeGet(), kMem.VersionUnicodeGet());
  EXPECT_EQ(KMemory_Version32Get(), kMem.Version32Get());
  EXPECT_EQ(KMemory_Version64Get(), kMem.Version64Get());
  EXPECT_EQ(KMemory_CpuLevelGet(), kMem.CpuLevelGet());
  EXPECT_STREQ(KMemory_CpuLevelNameGet(), kMem.CpuLevelNameGet());
  for (int lCode : {0, 100, 200, 201, 202, -1, 7}) {
    // Compares the text, so the two sides need not return the same pointer.
    EXPECT_STREQ(KMemory_ErrorCodeNameGet(lCode), KMemory::ErrorCodeNameGet(lCode));
    EXPECT_STREQ(KMemory_ErrorCodeDescriptionGet(lCode), KMemory::ErrorCodeDescriptionGet(lCode));
  }
}

// The dumps and the version text reach the debug channel as the members' do.
TEST(CInterface, TracesSendTheMembersMessages) {
  KMemoryRecord kMemRecord;
  // Five printable bytes, a control byte and one above 0x7F, so the dumps also have to render
  // bytes that are not plain text.
  KMemory_InitBlock(&kMemRecord, "Hello\x01\xE9", 7);
  const KMemory& kMem = ObjectIn(kMemRecord);
  struct Row {
    const char* pszName;
    // The lambdas hold references to this test's locals, so the rows must not be used beyond it.
    std::function<void()> fnClass, fnC;
  } rows[] = {
      {"TraceA", [&] { kMem.TraceA("n"); }, [&] { KMemory_TraceA(&kMemRecord, "n"); }},
      {"TraceW", [&] { kMem.TraceW(L"w\u00e9"); },
       [&] { KMemory_TraceW(&kMemRecord, L"w\u00e9"); }},
      {"Trace", [&] { kMem.Trace(nullptr); }, [&] { KMemory_Trace(&kMemRecord, nullptr); }},
      {"TraceExA", [&] { kMem.TraceExA("n", 1, 4); },
       [&] { KMemory_TraceExA(&kMemRecord, "n", 1, 4); }},
      {"TraceExW", [&] { kMem.TraceExW(L"n", 2, kEnd); },
       [&] { KMemory_TraceExW(&kMemRecord, L"n", 2, kEnd); }},
      {"TraceEx", [&] { kMem.TraceEx(nullptr, 9, kEnd); },
       [&] { KMemory_TraceEx(&kMemRecord, nullptr, 9, kEnd); }},
      {"VersionTrace", [&] { kMem.VersionTrace(); }, [] { KMemory_VersionTrace(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pszName);
    DebugCapture capture;
    row.fnClass();
    // A copy taken before Clear. Without the clear, the second reading would hold the class's
    // messages followed by the C function's and never match.
    const std::vector<std::string> expected = capture.Messages();
    capture.Clear();
    row.fnC();
    EXPECT_EQ(capture.Messages(), expected);
    // Two silent sides would compare equal, so this makes sure that there was something to
    // compare.
    EXPECT_FALSE(expected.empty());
  }
  // The receiver forms: the same messages delivered to the caller's function.
  auto collect = [](const char* pszMessage, void* pContext) {
    static_cast<std::vector<std::string>*>(pContext)->push_back(pszMessage);
  };
  std::vector<std::string> expected, got;
  kMem.TraceExToW(collect, &expected, L"w", 0, 3);
  KMemory_TraceExToW(&kMemRecord, collect, &got, L"w", 0, 3);
  EXPECT_EQ(got, expected);
  // The receiver only appends, so both vectors must be emptied or the first dump would be counted
  // again.
  expected.clear();
  got.clear();
  // Offset 5 with SizeToEnd leaves just the last two bytes, 0x01 and 0xE9.
  kMem.TraceExTo(collect, &expected, nullptr, 5, kEnd);
  KMemory_TraceExTo(&kMemRecord, collect, &got, nullptr, 5, kEnd);
  EXPECT_EQ(got, expected);
  KMemory_Destroy(&kMemRecord);
}

#if !defined(_WIN32)
// The receiver installed through the C interface is the channel's receiver.
TEST(CInterface, DebugReceiverSetInstallsTheChannelsReceiver) {
  // Must live as long as the receiver is installed, since the channel is handed its address as the
  // context.
  std::vector<std::string> messages;
  KMemory_DebugReceiverSet(
      [](const char* pszMessage, void* pContext) {
        static_cast<std::vector<std::string>*>(pContext)->push_back(pszMessage);
      },
      &messages);
  KMemoryRecord kMemRecord;
  KMemory_InitBlock(&kMemRecord, "abcdef", 6);
  // The two spaces overlap: bytes 0 to 2 and bytes 2 to 3 share byte 2, so the swap is refused
  // with SpaceConflict and sends one message.
  EXPECT_EQ(KMemory_SpaceSwapSizes(&kMemRecord, 0, 3, 2, 2), KMemory_ErrorCode_SpaceConflict);
  // Removed before the checks, so that nothing later in the program writes to this test's vector
  // through the stored address.
  KMemory_DebugReceiverSet(nullptr, nullptr);
  KMemory_Destroy(&kMemRecord);
  // Compares the whole vector, so an extra message would fail the test just as a missing one
  // would.
  EXPECT_EQ(messages, std::vector<std::string>{"Ride\n"});
}
#endif

TEST(CInterface, TheCProgramsChecksPass) {
  // KMemoryCheckFail has no context argument and a lambda given as a function pointer cannot
  // capture, so the vector has to be reached through a static.
  static std::vector<std::string>* pFailures;
  std::vector<std::string> failures;
  // Set anew on each run, before the checks start, because the vector it names is a local that
  // ends with the test.
  pFailures = &failures;
  const int lFailed = KMemoryCChecksRun(
      [](int lLine, const char* pszCondition) {
        pFailures->push_back("c_checks.c:" + std::to_string(lLine) + ": " + pszCondition);
      },
      KMEMORY_UNICODE, KMemory().VersionDynamicGet());
  EXPECT_EQ(lFailed, 0);
  // Reports each failed check separately with its place in c_checks.c, as the count above does not
  // tell which ones failed.
  for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

}  // namespace
