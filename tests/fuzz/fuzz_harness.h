// The fuzz programs' harness, shared by the operation families: the three objects and their
// model (a byte vector and a flag for "holds a block"), the settling of a call's result and
// state against the model (with heap requests refused, when built so), the argument shapes a
// hostile caller gives (caller bytes, lists of records, out-parameters, some of them in the
// workspaces), the model rules many members share, and the debug channel's receivers. The
// list rule itself is tests/support/list_rule.h, the one model the suites use too.

#ifndef K_MEMORY_TESTS_FUZZ_FUZZ_HARNESS_H_
#define K_MEMORY_TESTS_FUZZ_FUZZ_HARNESS_H_

#include <stddef.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "k_memory.h"
#include "support/list_rule.h"

#ifndef KMEMORY_FUZZ_HEAP_REFUSALS
#define KMEMORY_FUZZ_HEAP_REFUSALS 0
#endif

namespace kmemory_fuzz {

using Bytes = kmemory_test::Bytes;

constexpr int kNone = KMemory::ErrorCode_None;
constexpr int kParameter = KMemory::ErrorCode_Parameter;
constexpr int kAllocation = KMemory::ErrorCode_Allocation;
constexpr int kOffsetLimit = KMemory::ErrorCode_OffsetLimit;
constexpr int kSpaceConflict = KMemory::ErrorCode_SpaceConflict;
constexpr bool kHeapRefusals = KMEMORY_FUZZ_HEAP_REFUSALS != 0;

constexpr int kObjects = 3;
// Objects that grow past this are freed between operations, to keep the model quick.
constexpr ull kTrimSize = 20000;
constexpr int kMaxOperations = 256;

// ---- Failure report ----------------------------------------------------------------------

extern std::string g_operation;  // what is being checked, for the report

// Prints the mismatch with the call being checked and aborts, which libFuzzer and the replay
// program report as a failure.
[[noreturn]] void Fail(const char* pszFormat, ...);
// Names the call being checked, with its arguments, for the report.
void Describe(const char* pszFormat, ...);
void Expect(bool bCondition, const char* pszWhat);

// ---- The objects and their model ---------------------------------------------------------

struct Model {
  bool bBlock = false;  // free when false (and then v is empty)
  Bytes v;
  Bytes unknown;  // in an expectation: 1 for each byte the contract leaves unspecified

  int Status() const {
    if (!bBlock) return KMemory::ObjectStatus_Free;
    return v.empty() ? KMemory::ObjectStatus_Empty : KMemory::ObjectStatus_Enable;
  }
  ull Size() const { return v.size(); }
  void MarkUnknown(size_t uFrom, size_t uCount) {
    if (unknown.size() != v.size()) unknown.assign(v.size(), 0);
    for (size_t i = 0; i < uCount; ++i) unknown[uFrom + i] = 1;
  }
  void SetEmpty() {
    bBlock = true;
    v.clear();
    unknown.clear();
  }
  void SetFree() {
    bBlock = false;
    v.clear();
    unknown.clear();
  }
};

extern unsigned char g_aucStorage[kObjects][sizeof(KMemory)];
extern Model g_model[kObjects];

inline KMemory& Obj(int i) { return *reinterpret_cast<KMemory*>(g_aucStorage[i]); }

// True when object i is in the state the model expects (unspecified bytes aside).
bool Matches(int i, const Model& m);
// Takes m as object i's model, with its unspecified bytes read from the object.
void Adopt(int i, const Model& m);
[[noreturn]] void FailState(int i, const Model& m, const char* pszWhat);

// ---- Heap refusals around one call -------------------------------------------------------

extern bool g_bRefusedInCall;  // the last call had a heap request refused

// Plans the refusal of one of the next call's heap requests (in the heap program), and ends it.
void Arm(Input& in);
void Disarm();
// Settles a call on object i that returned lResult, where the model expected lExpected and
// the state expected. When the heap refused a request and the call returned Allocation, the
// object must instead be one of the failure states (the caller lists the snapshot among them).
// Returns true when the call took the expected path.
bool Settle(int i, int lResult, int lExpected, const Model& expected,
            std::initializer_list<const Model*> failures);
// As Settle for members that return nothing: any state in failures is accepted after a refusal.
void SettleSilent(int i, const Model& expected, std::initializer_list<const Model*> failures);
void CheckUnchanged(int i, const char* pszWhat);

// ---- Argument shapes ---------------------------------------------------------------------

// Caller bytes: a pattern, a set or a replacement. They may lie in one of the objects.
struct Block {
  const void* p = nullptr;
  ull len = 0;
  int lObject = -1;    // the object whose workspace holds them, else -1
  size_t uOffset = 0;  // their offset there
  Bytes before;        // their bytes before the call (when p is real)
  Bytes storage;       // caller-owned bytes

  bool Real() const { return p != nullptr && len != 0; }
};

// Makes caller bytes for an operation on object lTarget. lAvoid: an object whose workspace
// must not hold them (-1: any may).
Block GenBlock(Input& in, int lTarget, int lAvoid = -1);

// A list of SC_BLOCK records: patterns (some in the workspaces), inert, invalid and duplicate
// records. The records themselves are the caller's.
struct List {
  std::vector<KMemory::SC_BLOCK> records;
  std::vector<Block> blocks;
  KMemory::SC_BLOCK* p = nullptr;
  ull count = 0;
  bool bValid = true;

  // The patterns as they were before the call; inert records have none.
  std::vector<Bytes> Patterns() const {
    std::vector<Bytes> patterns;
    for (const Block& b : blocks) patterns.push_back(b.len != 0 ? b.before : Bytes());
    return patterns;
  }
};

// A list for an operation on object lTarget: 0 to 5 records of any kind, or (one shape in
// four) a long list of distinct prefixes, for the prefix filters of the list searches.
List GenList(Input& in, int lTarget);

// An out-parameter: absent, the caller's own, or (for members that keep the block) a slot in
// the target's workspace.
struct Out {
  int lKind = 0;  // 0 null, 1 caller's, 2 in the workspace
  size_t uOffset = 0;
  ull ullOwn = 0;
  unsigned char ucOwn = 0;
  size_t uWidth = 8;

  bool Overlaps(size_t uOffset2, size_t uLength) const {
    return lKind == 2 && uOffset < uOffset2 + uLength && uOffset2 < uOffset + uWidth;
  }
};

// Moves out into the caller's storage when its slot would overlap caller bytes in the same
// workspace, so that every byte an operation reads has one meaning.
void Separate(Out& out, int lTarget, const Block& b);
void Separate(Out& out, const Out& other);
Out GenOut(Input& in, int lTarget, bool bInWorkspace, size_t uWidth);
ull* UllPointer(Out& o, int lTarget);
unsigned char* UcPointer(Out& o, int lTarget);
// Stores a value where the out-parameter points, in the model's expectation.
void ModelStore(const Out& o, Model& m, ull ullValue);
// The value the library left in the out-parameter (after the call).
ull LibraryValue(const Out& o, int lTarget);
void ExpectOut(const Out& o, int lTarget, ull ullExpected, const char* pszName);

// ---- Model rules shared by many members --------------------------------------------------

// SizeToEnd resolution: OffsetLimit for an offset beyond the end.
int Resolve(ull ullSize, ull ullOffset, ull* pullLength);
// A range whose OffsetStatus is Inside.
bool Inside(ull ullSize, ull ullOffset, ull ullLength);
// Whether a block of ullSize bytes can be had at all.
bool Holdable(ull ullSize);
void FillPattern(Bytes& v, size_t uFrom, size_t uCount, const Bytes& pattern);

struct Occurrence {
  size_t uAt;
  size_t uLength;
};

// Every occurrence of the patterns in [uFrom, uEnd), each search resuming behind the last.
std::vector<Occurrence> Occurrences(const Bytes& v, size_t uFrom, size_t uEnd,
                                    const std::vector<Bytes>& patterns);
// The workspace with every occurrence replaced by replacement.
Bytes Replaced(const Bytes& v, const std::vector<Occurrence>& found, const Bytes& replacement);
// The expected state of SizeSet(ullNewSize, fill) on m, or its result code; *pRefused gets the
// state a refused heap may leave beside the snapshot, *pbRefusedAlt whether there is one.
int ModelSizeSet(const Model& m, ull ullNewSize, const Block& fill, Model* pOut, Model* pRefused,
                 bool* pbRefusedAlt);
// The checks every find, count, substitution and suppression shares after "nothing to do";
// *pbRuns tells whether the operation runs.
int RangeChecks(ull S, ull ullOffset, ull* pullLength, bool bPointerBad, bool* pbRuns);
bool InSet(const Bytes& set, unsigned char ucByte);

// ---- Debug channel -----------------------------------------------------------------------

extern int g_lContextA;
extern int g_lContextB;
extern unsigned long long g_ullMessages;

// Reads every message whole, so AddressSanitizer sees any unterminated or freed text.
void Receive(const char* pszMessage, void* pContext);
void Silent(const char*, void*);

}  // namespace kmemory_fuzz

#endif  // K_MEMORY_TESTS_FUZZ_FUZZ_HARNESS_H_
