// Operation sequences on three KMemory objects, each call compared with a plain model: a
// std::vector of bytes and a flag for "holds a block", edited as the header's contracts say.
// Arguments take every shape a careless or hostile caller can give: patterns, sets and lists
// that lie in the object's own workspace (or another object's), SizeToEnd, sizes and offsets
// near 2^64, lists with invalid, inert and duplicate records, out-parameters inside the
// workspace, ranges long enough to cross the library's inner thresholds. A few operations are
// checked as properties too: a repeated insertion undone by the matching suppression, swaps
// applied twice, a move and its opposite, a substitution's count against the count member's.
//
// Built with KMEMORY_FUZZ_HEAP_REFUSALS=1, each call may have its Nth heap request refused
// (heap_hook.h); a call that fails that way must leave the object exactly as it was, or as the
// header says for that member.
//
// Any mismatch prints what was called and aborts, which libFuzzer and the replay program
// report as a failure.

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "heap_hook.h"
#include "k_memory.h"

#ifndef KMEMORY_FUZZ_HEAP_REFUSALS
#define KMEMORY_FUZZ_HEAP_REFUSALS 0
#endif

namespace {

using ull = unsigned long long;
using Bytes = std::vector<unsigned char>;

constexpr ull kEnd = KMemory::SizeToEnd;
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

// ------------------------------------------------------------------------------------------
// Failure report
// ------------------------------------------------------------------------------------------

std::string g_operation;  // what is being checked, for the report

[[noreturn]] void Fail(const char* pszFormat, ...) {
  fprintf(stderr, "k_memory fuzz mismatch in %s: ", g_operation.c_str());
  va_list args;
  va_start(args, pszFormat);
  vfprintf(stderr, pszFormat, args);
  va_end(args);
  fputc('\n', stderr);
  abort();
}

// Names the call being checked, with its arguments, for the report.
void Describe(const char* pszFormat, ...) {
  char szText[512];
  va_list args;
  va_start(args, pszFormat);
  vsnprintf(szText, sizeof szText, pszFormat, args);
  va_end(args);
  g_operation = szText;
}

void Expect(bool bCondition, const char* pszWhat) {
  if (!bCondition) Fail("%s", pszWhat);
}

// ------------------------------------------------------------------------------------------
// Input
// ------------------------------------------------------------------------------------------

// Reads the fuzz input front to back; past its end every read gives 0.
class Input {
 public:
  Input(const unsigned char* pucData, size_t uSize) : m_pucData(pucData), m_uLeft(uSize) {}
  bool Empty() const { return m_uLeft == 0; }
  unsigned char U8() {
    if (m_uLeft == 0) return 0;
    --m_uLeft;
    return *m_pucData++;
  }
  // Multi-byte values are little-endian; each read is its own statement, so that every
  // compiler consumes the input in the same order.
  unsigned U16() {
    const unsigned uLow = U8();
    return uLow | (unsigned{U8()} << 8);
  }
  unsigned U32() {
    const unsigned uLow = U16();
    return uLow | (U16() << 16);
  }
  bool Bit() { return (U8() & 1) != 0; }

 private:
  const unsigned char* m_pucData;
  size_t m_uLeft;
};

// Sizes near the limits: 2^64 - 1 and its neighbours, the 32-bit boundary, 2^63.
ull HugeValue(Input& in) {
  static const ull kHuge[] = {kEnd,        kEnd - 1,           kEnd - 7,        kEnd - 63,
                              1ull << 63,  (1ull << 32) - 1,   1ull << 32,      (1ull << 32) + 1,
                              1ull << 31,  kEnd - 0xFFFF,      (1ull << 63) - 1, 1ull << 40};
  return kHuge[in.U8() % (sizeof kHuge / sizeof kHuge[0])];
}

// An offset for a workspace of ullSize bytes: the edges, inside, just past, or far past.
ull GenOffset(Input& in, ull ullSize) {
  switch (in.U8() % 8) {
    case 0: return 0;
    case 1: return ullSize;
    case 2: return ullSize != 0 ? ullSize - 1 : 0;
    case 3:
    case 4: return in.U32() % (ullSize + 1);
    case 5: return ullSize + 1 + in.U8() % 4;
    case 6: return HugeValue(in);
    default: return in.U16() % (ullSize + 80);
  }
}

// A range length from ullOffset in a workspace of ullSize bytes, SizeToEnd included.
ull GenLength(Input& in, ull ullSize, ull ullOffset) {
  const ull ullRest = ullOffset <= ullSize ? ullSize - ullOffset : 0;
  switch (in.U8() % 10) {
    case 0: return 0;
    case 1: return 1;
    case 2:
    case 3: return kEnd;
    case 4: return ullRest;
    case 5: return in.U8() % 17;
    case 6: return in.U32() % (ullRest + 1);
    case 7: return HugeValue(in);
    case 8: return ullRest + 1;
    default: return in.U16() % 5000;
  }
}

// A new workspace size: small, around the thresholds, or beyond any heap.
ull GenNewSize(Input& in, ull ullSize) {
  switch (in.U8() % 8) {
    case 0: return 0;
    case 1: return ullSize;
    case 2: return ullSize + 1;
    case 3: return ullSize != 0 ? ullSize - 1 : 0;
    case 4: return in.U8();
    case 5: return HugeValue(in);
    default: return in.U16() % 4200;
  }
}

// A byte of content: often from a small alphabet, so that patterns recur.
unsigned char GenByte(Input& in) {
  const unsigned char ucRaw = in.U8();
  return (ucRaw & 0x80) != 0 ? static_cast<unsigned char>('a' + (ucRaw & 0x7F) % 3) : ucRaw;
}

// ------------------------------------------------------------------------------------------
// The objects and their model
// ------------------------------------------------------------------------------------------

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

alignas(KMemory) unsigned char g_aucStorage[kObjects][sizeof(KMemory)];
Model g_model[kObjects];

KMemory& Obj(int i) { return *reinterpret_cast<KMemory*>(g_aucStorage[i]); }

// True when object i is in the state the model expects (unspecified bytes aside).
bool Matches(int i, const Model& m) {
  const KMemory& k = Obj(i);
  if (k.ObjectStatusGet() != m.Status()) return false;
  if (k.SizeGet() != m.Size()) return false;
  if (m.v.empty()) return true;
  const unsigned char* puc = static_cast<const unsigned char*>(k.PointerGet());
  if (m.unknown.empty()) return memcmp(puc, m.v.data(), m.v.size()) == 0;
  for (size_t j = 0; j < m.v.size(); ++j) {
    if (m.unknown[j] == 0 && puc[j] != m.v[j]) return false;
  }
  return true;
}

// Takes m as object i's model, with its unspecified bytes read from the object.
void Adopt(int i, const Model& m) {
  g_model[i] = m;
  Model& model = g_model[i];
  if (!model.unknown.empty()) {
    const unsigned char* puc = static_cast<const unsigned char*>(Obj(i).PointerGet());
    for (size_t j = 0; j < model.v.size(); ++j) {
      if (model.unknown[j] != 0) model.v[j] = puc[j];
    }
    model.unknown.clear();
  }
}

const char* StatusName(int lStatus) {
  switch (lStatus) {
    case KMemory::ObjectStatus_Free: return "free";
    case KMemory::ObjectStatus_Empty: return "empty";
    case KMemory::ObjectStatus_Enable: return "enabled";
    default: return "unknown";
  }
}

[[noreturn]] void FailState(int i, const Model& m, const char* pszWhat) {
  const KMemory& k = Obj(i);
  size_t uFirst = 0;
  if (k.SizeGet() == m.Size() && !m.v.empty() && k.PointerGet() != nullptr) {
    const unsigned char* puc = static_cast<const unsigned char*>(k.PointerGet());
    while (uFirst < m.v.size() && (puc[uFirst] == m.v[uFirst] ||
                                   (!m.unknown.empty() && m.unknown[uFirst] != 0))) {
      ++uFirst;
    }
  }
  Fail("%s: object %d is %s, %llu bytes; the model expects %s, %llu bytes (first differing byte "
       "%zu)",
       pszWhat, i, StatusName(k.ObjectStatusGet()), k.SizeGet(), StatusName(m.Status()), m.Size(),
       uFirst);
}

// ------------------------------------------------------------------------------------------
// Heap refusals around one call
// ------------------------------------------------------------------------------------------

bool g_bRefusedInCall = false;  // the last call had a heap request refused

void Arm(Input& in) {
  if (!kHeapRefusals) return;
  const unsigned char ucPlan = in.U8();
  // One plan in four leaves the heap alone.
  if ((ucPlan & 3) == 0) {
    kmemory_fuzz::HeapRefusalArm(0, false);
  } else {
    kmemory_fuzz::HeapRefusalArm(1 + (ucPlan >> 2) % 4, (ucPlan & 0x40) != 0);
  }
}

void Disarm() {
  if (!kHeapRefusals) return;
  g_bRefusedInCall = kmemory_fuzz::HeapRefusedGet() != 0;
  kmemory_fuzz::HeapRefusalArm(0, false);
}

// Settles a call on object i that returned lResult, where the model expected lExpected and
// the state expected. When the heap refused a request and the call returned Allocation, the
// object must instead be one of the failure states (the caller lists the snapshot among them).
// Returns true when the call took the expected path.
bool Settle(int i, int lResult, int lExpected, const Model& expected,
            std::initializer_list<const Model*> failures) {
  if (lResult == lExpected && Matches(i, expected)) {
    Adopt(i, expected);
    return true;
  }
  if (g_bRefusedInCall && lResult == kAllocation) {
    for (const Model* pFailure : failures) {
      if (Matches(i, *pFailure)) {
        Adopt(i, *pFailure);
        return false;
      }
    }
    FailState(i, failures.size() != 0 ? **failures.begin() : expected,
              "refused call left a state its contract does not allow");
  }
  if (lResult != lExpected) Fail("result %d, the model expects %d", lResult, lExpected);
  FailState(i, expected, "wrong state");
}

// As Settle for members that return nothing: any state in failures is accepted after a refusal.
void SettleSilent(int i, const Model& expected, std::initializer_list<const Model*> failures) {
  Settle(i, g_bRefusedInCall && !Matches(i, expected) ? kAllocation : kNone, kNone, expected,
         failures);
}

void CheckUnchanged(int i, const char* pszWhat) {
  if (!Matches(i, g_model[i])) FailState(i, g_model[i], pszWhat);
}

// ------------------------------------------------------------------------------------------
// Argument shapes
// ------------------------------------------------------------------------------------------

// Caller bytes: a pattern, a set or a replacement. They may lie in one of the objects.
struct Block {
  const void* p = nullptr;
  ull len = 0;
  int lObject = -1;  // the object whose workspace holds them, else -1
  size_t uOffset = 0;  // their offset there
  Bytes before;  // their bytes before the call (when p is real)
  Bytes storage;  // caller-owned bytes

  bool Real() const { return p != nullptr && len != 0; }
};

// Makes caller bytes for an operation on object lTarget. lAvoid: an object whose workspace
// must not hold them (-1: any may).
Block GenBlock(Input& in, int lTarget, int lAvoid = -1) {
  Block b;
  switch (in.U8() % 10) {
    case 0:  // null and empty
      break;
    case 1:  // null with a length: always refused before it is read
      b.len = in.Bit() ? HugeValue(in) : 1 + in.U8() % 8;
      break;
    case 2: {  // caller bytes, any length up to a few hundred, from a short repeated seed
      const size_t uSeed = 1 + in.U8() % 6;
      Bytes seed(uSeed);
      for (auto& uc : seed) uc = GenByte(in);
      const size_t uLength = in.U16() % 700;
      b.storage.resize(uLength);
      for (size_t j = 0; j < uLength; ++j) b.storage[j] = seed[j % uSeed];
      b.p = b.storage.data();
      b.len = uLength;
      if (uLength == 0) b.p = &b.storage;  // non-null, empty
      break;
    }
    case 3:  // non-null and empty
      b.p = &b.storage;
      break;
    case 4:
    case 5:
    case 6: {  // bytes in the target's workspace, or another object's
      int lObject = lTarget;
      if (in.U8() % 4 == 0) lObject = in.U8() % kObjects;
      const ull ullSize = g_model[lObject].Size();
      if (lObject != lAvoid && ullSize != 0) {
        b.lObject = lObject;
        b.uOffset = in.U32() % ullSize;
        const ull ullRest = ullSize - b.uOffset;
        b.len = in.Bit() ? 1 + in.U8() % (ullRest < 8 ? ullRest : 8) : 1 + in.U32() % ullRest;
        b.p = Obj(lObject).PointerUCharGet(b.uOffset);
        break;
      }
      [[fallthrough]];
    }
    case 7:
      if (in.Bit()) {  // many values, as large sets are
        const size_t uLength = 9 + in.U8();
        b.storage.resize(uLength);
        for (auto& uc : b.storage) uc = in.U8();
        b.p = b.storage.data();
        b.len = uLength;
        break;
      }
      [[fallthrough]];
    default: {  // a few caller bytes
      const size_t uLength = 1 + in.U8() % 5;
      b.storage.resize(uLength);
      for (auto& uc : b.storage) uc = GenByte(in);
      b.p = b.storage.data();
      b.len = uLength;
      break;
    }
  }
  if (b.Real()) {
    const unsigned char* puc = static_cast<const unsigned char*>(b.p);
    b.before.assign(puc, puc + b.len);
  }
  return b;
}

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

List GenList(Input& in, int lTarget) {
  List l;
  const unsigned char ucShape = in.U8();
  const size_t uCount = ucShape % 6;
  l.blocks.reserve(uCount);
  for (size_t j = 0; j < uCount; ++j) {
    const unsigned char ucKind = in.U8() % 12;
    Block b;
    if (ucKind == 0 && j != 0) {
      b = l.blocks[in.U8() % j];  // a duplicate record
      if (b.lObject < 0 && b.p != nullptr) b.p = b.storage.data();
      if (b.lObject < 0 && b.p != nullptr && b.storage.empty()) b.p = &b.storage;
    } else if (ucKind == 1) {  // inert, null
    } else if (ucKind == 2) {  // inert, non-null
      b.storage.push_back('a');
      b.p = b.storage.data();
    } else if (ucKind == 3 && (ucShape & 0x40) != 0) {  // invalid: a length and no pattern
      b.len = 1 + in.U8() % 4;
    } else {
      b = GenBlock(in, lTarget);
      if (b.p == nullptr) {  // keep most lists valid
        b = Block();
      }
    }
    l.blocks.push_back(std::move(b));
  }
  for (Block& b : l.blocks) {
    if (b.lObject < 0 && b.p != nullptr) {
      b.p = b.storage.empty() ? static_cast<const void*>(&b.storage) : b.storage.data();
    }
    if (b.len != 0 && b.p == nullptr) l.bValid = false;
    KMemory::SC_BLOCK record = {b.p, b.len};
    record.ullBlockMatched = in.U8();  // work fields hold anything on entry
    l.records.push_back(record);
  }
  l.count = l.records.size();
  l.p = l.records.empty() ? nullptr : l.records.data();
  switch ((ucShape >> 3) & 7) {
    case 0:  // a count and no list
      if (l.count == 0) l.count = 1 + in.U8() % 3;
      l.p = nullptr;
      break;
    case 1:  // a list passed with no count
      l.count = 0;
      break;
    default:
      break;
  }
  return l;
}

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
void Separate(Out& out, int lTarget, const Block& b) {
  if (b.lObject == lTarget && out.Overlaps(b.uOffset, b.len)) out.lKind = 1;
}
void Separate(Out& out, const Out& other) {
  if (other.lKind == 2 && out.Overlaps(other.uOffset, other.uWidth)) out.lKind = 1;
}

Out GenOut(Input& in, int lTarget, bool bInWorkspace, size_t uWidth) {
  Out o;
  o.uWidth = uWidth;
  const unsigned char ucKind = in.U8() % 4;
  o.lKind = ucKind == 0 ? 0 : 1;
  const ull ullSize = g_model[lTarget].Size();
  if (ucKind == 3 && bInWorkspace && ullSize >= uWidth) {
    // Slots keep the alignment of their type: the block itself is aligned for any.
    const size_t uSlots = static_cast<size_t>((ullSize - uWidth) / uWidth) + 1;
    o.lKind = 2;
    o.uOffset = (in.U16() % uSlots) * uWidth;
  }
  return o;
}

ull* UllPointer(Out& o, int lTarget) {
  if (o.lKind == 0) return nullptr;
  if (o.lKind == 1) return &o.ullOwn;
  return reinterpret_cast<ull*>(Obj(lTarget).PointerUCharGet(o.uOffset));
}
unsigned char* UcPointer(Out& o, int lTarget) {
  if (o.lKind == 0) return nullptr;
  if (o.lKind == 1) return &o.ucOwn;
  return Obj(lTarget).PointerUCharGet(o.uOffset);
}

// Stores a value where the out-parameter points, in the model's expectation.
void ModelStore(const Out& o, Model& m, ull ullValue) {
  if (o.lKind != 2) return;
  if (o.uWidth == 8) {
    memcpy(&m.v[o.uOffset], &ullValue, 8);
  } else {
    m.v[o.uOffset] = static_cast<unsigned char>(ullValue);
  }
}

// The value the library left in the out-parameter (after the call).
ull LibraryValue(const Out& o, int lTarget) {
  if (o.lKind == 1) return o.uWidth == 8 ? o.ullOwn : o.ucOwn;
  if (o.lKind == 2) {
    if (o.uWidth == 1) return *Obj(lTarget).PointerUCharGet(o.uOffset);
    ull ullValue;
    memcpy(&ullValue, Obj(lTarget).PointerUCharGet(o.uOffset), 8);
    return ullValue;
  }
  return 0;
}

void ExpectOut(const Out& o, int lTarget, ull ullExpected, const char* pszName) {
  if (o.lKind == 0) return;
  const ull ullGot = LibraryValue(o, lTarget);
  if (ullGot != ullExpected) Fail("%s is %llu, the model expects %llu", pszName, ullGot, ullExpected);
}

// ------------------------------------------------------------------------------------------
// Model rules shared by many members
// ------------------------------------------------------------------------------------------

// SizeToEnd resolution: OffsetLimit for an offset beyond the end.
int Resolve(ull ullSize, ull ullOffset, ull* pullLength) {
  if (*pullLength != kEnd) return kNone;
  if (ullOffset > ullSize) return kOffsetLimit;
  *pullLength = ullSize - ullOffset;
  return kNone;
}

// A range whose OffsetStatus is Inside: it starts before the end (an empty range at the end
// offset is End, not Inside) and ends at or before it.
bool Inside(ull ullSize, ull ullOffset, ull ullLength) {
  return ullOffset < ullSize && ullLength <= ullSize - ullOffset;
}

// Whether a block of ullSize bytes can be had at all (the wrapped heap's ceiling, or the
// platform's address width).
bool Holdable(ull ullSize) { return ullSize <= kmemory_fuzz::kHeapCeiling; }

void FillPattern(Bytes& v, size_t uFrom, size_t uCount, const Bytes& pattern) {
  for (size_t j = 0; j < uCount; ++j) v[uFrom + j] = pattern[j % pattern.size()];
}

bool MatchAt(const Bytes& v, size_t uAt, size_t uEnd, const Bytes& pattern) {
  if (pattern.empty() || pattern.size() > uEnd - uAt) return false;
  return memcmp(&v[uAt], pattern.data(), pattern.size()) == 0;
}

// The record of the list that wins at uAt: the longest match, of equal lengths the lowest
// index; -1 when none matches.
long BestAt(const Bytes& v, size_t uAt, size_t uEnd, const std::vector<Bytes>& patterns) {
  long lBest = -1;
  for (size_t j = 0; j < patterns.size(); ++j) {
    if (!MatchAt(v, uAt, uEnd, patterns[j])) continue;
    if (lBest < 0 || patterns[j].size() > patterns[lBest].size()) lBest = static_cast<long>(j);
  }
  return lBest;
}

struct Occurrence {
  size_t uAt;
  size_t uLength;
};

// Every occurrence of the patterns in [uFrom, uEnd), each search resuming behind the last.
std::vector<Occurrence> Occurrences(const Bytes& v, size_t uFrom, size_t uEnd,
                                    const std::vector<Bytes>& patterns) {
  std::vector<Occurrence> found;
  size_t uAt = uFrom;
  while (uAt < uEnd) {
    const long lBest = BestAt(v, uAt, uEnd, patterns);
    if (lBest < 0) {
      ++uAt;
      continue;
    }
    found.push_back({uAt, patterns[lBest].size()});
    uAt += patterns[lBest].size();
  }
  return found;
}

// The workspace with every occurrence replaced by replacement.
Bytes Replaced(const Bytes& v, const std::vector<Occurrence>& found, const Bytes& replacement) {
  Bytes out;
  size_t uAt = 0;
  for (const Occurrence& o : found) {
    out.insert(out.end(), v.begin() + uAt, v.begin() + o.uAt);
    out.insert(out.end(), replacement.begin(), replacement.end());
    uAt = o.uAt + o.uLength;
  }
  out.insert(out.end(), v.begin() + uAt, v.end());
  return out;
}

// The expected state of SizeSet(ullNewSize, fill) on m, or its result code; *pRefused gets the
// state a refused heap may leave beside the snapshot, *pbRefusedAlt whether there is one.
int ModelSizeSet(const Model& m, ull ullNewSize, const Block& fill, Model* pOut, Model* pRefused,
                 bool* pbRefusedAlt) {
  *pOut = m;
  *pbRefusedAlt = false;
  if (m.bBlock && ullNewSize == m.Size()) return kNone;
  if (fill.len != 0 && fill.p == nullptr) return kParameter;
  if (!Holdable(ullNewSize)) return kAllocation;
  const size_t uOld = m.v.size();
  const size_t uNew = static_cast<size_t>(ullNewSize);
  pOut->bBlock = true;
  pOut->v.resize(uNew);
  pOut->unknown.clear();
  if (uNew > uOld) {
    if (fill.len != 0) {
      FillPattern(pOut->v, uOld, uNew - uOld, fill.before);
    } else {
      pOut->MarkUnknown(uOld, uNew - uOld);
    }
  }
  if (uNew == 0 && m.bBlock) {
    *pRefused = Model();  // the block released, the fresh one refused: free
    *pbRefusedAlt = true;
  } else if (uNew < uOld && fill.len != 0) {
    *pRefused = m;  // the cut-off bytes overwritten, the shrink refused
    FillPattern(pRefused->v, uNew, uOld - uNew, fill.before);
    *pbRefusedAlt = true;
  }
  return kNone;
}

// ------------------------------------------------------------------------------------------
// Debug channel
// ------------------------------------------------------------------------------------------

int g_lContextA = 0;
int g_lContextB = 0;
unsigned long long g_ullMessages = 0;

// Reads every message whole, so AddressSanitizer sees any unterminated or freed text.
void Receive(const char* pszMessage, void* pContext) {
  if (pContext != &g_lContextA && pContext != &g_lContextB) {
    fprintf(stderr, "k_memory fuzz: a debug message reached a context never installed\n");
    abort();
  }
  if (pszMessage == nullptr) {
    fprintf(stderr, "k_memory fuzz: a null debug message\n");
    abort();
  }
  g_ullMessages += strlen(pszMessage) != 0 ? 1 : 0;
  ++*static_cast<int*>(pContext);
}

void Silent(const char*, void*) {}

// ------------------------------------------------------------------------------------------
// The operations
// ------------------------------------------------------------------------------------------

enum Operation {
  kOpStatus,
  kOpSizeSet,
  kOpConstruct,
  kOpAssign,
  kOpAppend,
  kOpByteCopy,
  kOpBlockCopy,
  kOpCopyExact,
  kOpBlockCopyTo,
  kOpFill,
  kOpBlockFill,
  kOpByteFind,
  kOpBytesFind,
  kOpBlockFind,
  kOpBlocksFind,
  kOpByteCount,
  kOpBytesCount,
  kOpBlockCount,
  kOpBlocksCount,
  kOpByteSubstitute,
  kOpBytesSubstitute,
  kOpBlockSubstitute,
  kOpBlocksSubstitute,
  kOpByteSuppress,
  kOpBytesSuppress,
  kOpBlockSuppress,
  kOpBlocksSuppress,
  kOpInsert,
  kOpInsertEach,
  kOpSpaceSuppress,
  kOpSpaceSuppressEach,
  kOpMove,
  kOpSwap,
  kOpSwapUnits,
  kOpTrace,
  kOpVersion,
  kOpTypedAccess,
  kOpReceiver,
  kOpInsertEachUndone,
  kOpSwapTwice,
  kOpMoveBack,
  kOpBytesFindEach,
  kOpBlockFindEach,
  kOpBlocksFindEach,
  kOpByteFindLast,
  kOpBytesFindLast,
  kOpBlockFindLast,
  kOpBlocksFindLast,
  kOpBlockSubstituteFirst,
  kOpBlocksSubstituteFirst,
  kOpBlockSuppressFirst,
  kOpBlocksSuppressFirst,
  kOpValue,
  kOpHandover,
  kOpObjects,
  kOpCount
};

// ---- Statuses and sizes ------------------------------------------------------------------

void OpStatus(Input& in, int i) {
  g_operation = "status queries";
  const KMemory& k = Obj(i);
  const Model& m = g_model[i];
  const int lStatus = m.Status();
  Expect(k.ObjectStatusGet() == lStatus, "ObjectStatusGet");
  Expect(k.ObjectStatusFreeGet() == (lStatus == KMemory::ObjectStatus_Free), "ObjectStatusFreeGet");
  Expect(k.ObjectStatusEmptyGet() == (lStatus == KMemory::ObjectStatus_Empty),
         "ObjectStatusEmptyGet");
  Expect(k.ObjectStatusEnableGet() == (lStatus == KMemory::ObjectStatus_Enable),
         "ObjectStatusEnableGet");
  Expect(k.ObjectStatusUnknownGet() == 0, "ObjectStatusUnknownGet");
  const ull S = m.Size();
  Expect(k.SizeGet() == S, "SizeGet");

  const ull ullOffset = GenOffset(in, S);
  const int lOffset = ullOffset < S    ? KMemory::OffsetStatus_Inside
                      : ullOffset == S ? KMemory::OffsetStatus_End
                                       : KMemory::OffsetStatus_Outside;
  Expect(k.OffsetStatusGet(ullOffset) == lOffset, "OffsetStatusGet");

  const ull ullLength = GenLength(in, S, ullOffset);
  int lRange;
  if (ullOffset == S) {
    lRange = KMemory::OffsetStatus_End;
  } else if (ullOffset > S || ullLength > kEnd - ullOffset) {
    lRange = KMemory::OffsetStatus_Outside;
  } else {
    lRange = ullOffset + ullLength <= S ? KMemory::OffsetStatus_Inside
                                        : KMemory::OffsetStatus_Overrun;
  }
  Expect(k.OffsetStatusSizeGet(ullOffset, ullLength) == lRange, "OffsetStatusSizeGet");

  // SizeGet with its out-parameter, which may lie in the workspace.
  g_operation = "SizeGet(pullSize, ullOffset)";
  Out out = GenOut(in, i, true, 8);
  Model expected = m;
  ModelStore(out, expected, 0);
  const int lExpected = ullOffset <= S ? kNone : kOffsetLimit;
  const ull ullValue = ullOffset <= S ? S - ullOffset : 0;
  ModelStore(out, expected, ullValue);
  const int lResult = k.SizeGet(UllPointer(out, i), ullOffset);
  Settle(i, lResult, lExpected, expected, {});
  ExpectOut(out, i, ullValue, "*pullSize");
}

// ---- Sizing and lifecycle ----------------------------------------------------------------

void OpSizeSet(Input& in, int i) {
  KMemory& k = Obj(i);
  const Model snapshot = g_model[i];
  const unsigned char ucForm = in.U8() % 5;
  const ull ullNewSize = ucForm == 4 ? 0 : GenNewSize(in, snapshot.Size());
  Block fill;
  unsigned char ucByte = 0;
  if (ucForm == 1) {
    ucByte = GenByte(in);
    fill.storage.assign(1, ucByte);
    fill.p = fill.storage.data();
    fill.len = 1;
    fill.before = fill.storage;
  } else if (ucForm == 2) {
    fill = GenBlock(in, i);
  }
  Model expected, refused;
  bool bRefusedAlt;
  const int lExpected = ModelSizeSet(snapshot, ullNewSize, fill, &expected, &refused, &bRefusedAlt);
  Arm(in);
  int lResult;
  switch (ucForm) {
    case 0:
      g_operation = "SizeSet(n)";
      lResult = k.SizeSet(ullNewSize);
      break;
    case 1:
      g_operation = "SizeSet(n, byte)";
      lResult = k.SizeSet(ullNewSize, ucByte);
      break;
    case 2:
      g_operation = "SizeSet(n, pattern)";
      lResult = k.SizeSet(ullNewSize, fill.p, fill.len);
      break;
    case 3:
      g_operation = "Free";
      k.Free();
      Disarm();
      expected = Model();
      Settle(i, kNone, kNone, expected, {});
      return;
    default:
      g_operation = "Empty";
      lResult = k.Empty();
      break;
  }
  Disarm();
  if (bRefusedAlt) {
    Settle(i, lResult, lExpected, expected, {&snapshot, &refused});
  } else {
    Settle(i, lResult, lExpected, expected, {&snapshot});
  }
}

// The constructors: the object is destroyed and built again in place.
void OpConstruct(Input& in, int i) {
  const Model snapshot = g_model[i];
  const unsigned char ucForm = in.U8() % 5;
  int lSource = in.U8() % kObjects;
  if (lSource == i) lSource = (i + 1) % kObjects;
  const ull ullNewSize = GenNewSize(in, snapshot.Size());
  Block fill;
  unsigned char ucByte = 0;
  if (ucForm == 1) {
    ucByte = GenByte(in);
    fill.storage.assign(1, ucByte);
    fill.p = fill.storage.data();
    fill.len = 1;
    fill.before = fill.storage;
  } else if (ucForm == 2 || ucForm == 3) {
    fill = GenBlock(in, i, i);
  }
  Model expected;
  const Model freeModel;
  switch (ucForm) {
    case 0:
    case 1:
    case 2: {
      Model refused;
      bool bRefusedAlt;
      if (ModelSizeSet(freeModel, ullNewSize, fill, &expected, &refused, &bRefusedAlt) != kNone) {
        expected = freeModel;
      }
      break;
    }
    case 3:
      if (fill.len == 0) {
        expected.SetEmpty();
      } else if (fill.p != nullptr && Holdable(fill.len)) {
        expected.bBlock = true;
        expected.v = fill.before;
      }
      break;
    default:
      expected = g_model[lSource];
      break;
  }
  Obj(i).~KMemory();
  g_model[i] = Model();
  Arm(in);
  switch (ucForm) {
    case 0:
      g_operation = "KMemory(n)";
      new (g_aucStorage[i]) KMemory(ullNewSize);
      break;
    case 1:
      g_operation = "KMemory(n, byte)";
      new (g_aucStorage[i]) KMemory(ullNewSize, ucByte);
      break;
    case 2:
      g_operation = "KMemory(n, pattern)";
      new (g_aucStorage[i]) KMemory(ullNewSize, fill.p, fill.len);
      break;
    case 3:
      g_operation = "KMemory(pBlock, ullBlockSize)";
      new (g_aucStorage[i]) KMemory(fill.p, fill.len);
      break;
    default:
      g_operation = "KMemory(const KMemory&)";
      new (g_aucStorage[i]) KMemory(Obj(lSource));
      CheckUnchanged(lSource, "the source of a copy changed");
      break;
  }
  Disarm();
  SettleSilent(i, expected, {&freeModel});
}

void OpAssign(Input& in, int i) {
  g_operation = "operator=";
  const int lSource = in.U8() % kObjects;
  const Model snapshot = g_model[i];
  const Model& source = g_model[lSource];
  Model expected = source;
  Model freeModel;
  if (lSource == i) expected = snapshot;
  // An empty source is taken as SizeSet(0): a target that is already empty keeps its block.
  Arm(in);
  Obj(i) = Obj(lSource);
  Disarm();
  if (source.Status() == KMemory::ObjectStatus_Empty && lSource != i) {
    SettleSilent(i, expected, {&snapshot, &freeModel});
  } else {
    SettleSilent(i, expected, {&snapshot});
  }
  if (lSource != i) CheckUnchanged(lSource, "the source of an assignment changed");
}

void OpAppend(Input& in, int i) {
  g_operation = "operator+=";
  const int lSource = in.U8() % kObjects;
  const Model snapshot = g_model[i];
  Model expected = snapshot;
  const Bytes added = g_model[lSource].v;
  if (!added.empty()) {
    if (Holdable(snapshot.Size() + added.size())) {
      expected.bBlock = true;
      expected.v.insert(expected.v.end(), added.begin(), added.end());
    }
  }
  Arm(in);
  Obj(i) += Obj(lSource);
  Disarm();
  SettleSilent(i, expected, {&snapshot});
  if (lSource != i) CheckUnchanged(lSource, "the source of += changed");
}

// ---- Copy and fill -----------------------------------------------------------------------

void OpByteCopy(Input& in, int i) {
  g_operation = "ByteCopy";
  const Model snapshot = g_model[i];
  const unsigned char ucByte = GenByte(in);
  const ull ullOffset = GenOffset(in, snapshot.Size());
  Model expected = snapshot;
  int lExpected = kOffsetLimit;
  if (ullOffset < snapshot.Size()) {
    expected.v[ullOffset] = ucByte;
    lExpected = kNone;
  }
  Arm(in);
  const int lResult = Obj(i).ByteCopy(ucByte, ullOffset);
  Disarm();
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

void OpBlockCopy(Input& in, int i) {
  g_operation = "BlockCopy";
  const Model snapshot = g_model[i];
  Block b = GenBlock(in, i);
  const ull ullOffset = GenOffset(in, snapshot.Size());
  Model expected = snapshot;
  int lExpected = kNone;
  if (b.len == 0) {
  } else if (b.p == nullptr) {
    lExpected = kParameter;
  } else if (!Inside(snapshot.Size(), ullOffset, b.len)) {
    lExpected = kOffsetLimit;
  } else {
    std::copy(b.before.begin(), b.before.end(), expected.v.begin() + ullOffset);
  }
  Arm(in);
  const int lResult = Obj(i).BlockCopy(b.p, b.len, ullOffset);
  Disarm();
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

void OpCopyExact(Input& in, int i) {
  const Model snapshot = g_model[i];
  Model expected = snapshot;
  int lExpected = kNone;
  if (in.Bit()) {
    g_operation = "ByteCopyExact";
    const unsigned char ucByte = GenByte(in);
    expected.bBlock = true;
    expected.v.assign(1, ucByte);
    expected.unknown.clear();
    Arm(in);
    const int lResult = Obj(i).ByteCopyExact(ucByte);
    Disarm();
    Settle(i, lResult, lExpected, expected, {&snapshot});
    return;
  }
  g_operation = "BlockCopyExact";
  Block b = GenBlock(in, i);
  Model refused;
  bool bRefusedAlt = false;
  if (b.len == 0) {
    lExpected = ModelSizeSet(snapshot, 0, Block(), &expected, &refused, &bRefusedAlt);
  } else if (b.p == nullptr) {
    lExpected = kParameter;
  } else {
    expected.bBlock = true;
    expected.v = b.before;
  }
  Arm(in);
  const int lResult = Obj(i).BlockCopyExact(b.p, b.len);
  Disarm();
  if (bRefusedAlt) {
    Settle(i, lResult, lExpected, expected, {&snapshot, &refused});
  } else {
    Settle(i, lResult, lExpected, expected, {&snapshot});
  }
}

void OpBlockCopyTo(Input& in, int i) {
  g_operation = "BlockCopyTo";
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const ull ullOffset = GenOffset(in, S);
  ull ullLength = GenLength(in, S, ullOffset);
  ull ullResolved = ullLength;
  int lExpected = Resolve(S, ullOffset, &ullResolved);
  bool bCopies = false;
  if (lExpected == kNone && ullResolved != 0) {
    bCopies = Inside(S, ullOffset, ullResolved);
  }
  // The destination: null, the caller's buffer, or a place in the workspace itself.
  const unsigned char ucWhere = in.U8() % 4;
  Bytes destination(bCopies ? static_cast<size_t>(ullResolved) : 4, 0xEE);
  void* pDestination = destination.data();
  size_t uDestinationOffset = 0;
  bool bInWorkspace = false;
  if (ucWhere == 0) {
    pDestination = nullptr;
  } else if (ucWhere == 3 && bCopies) {
    uDestinationOffset = static_cast<size_t>(in.U32() % (S - ullResolved + 1));
    pDestination = Obj(i).PointerUCharGet(uDestinationOffset);
    bInWorkspace = true;
  }
  Model expected = snapshot;
  Bytes expectedDestination = destination;
  if (lExpected == kNone && ullResolved != 0) {
    if (pDestination == nullptr) {
      lExpected = kParameter;
    } else if (!bCopies) {
      lExpected = kOffsetLimit;
    } else if (bInWorkspace) {
      // Lowest address first, byte by byte.
      for (size_t j = 0; j < ullResolved; ++j) {
        expected.v[uDestinationOffset + j] = expected.v[ullOffset + j];
      }
    } else {
      memcpy(expectedDestination.data(), &snapshot.v[ullOffset], static_cast<size_t>(ullResolved));
    }
  }
  Arm(in);
  const int lResult = Obj(i).BlockCopyTo(pDestination, ullOffset, ullLength);
  Disarm();
  Settle(i, lResult, lExpected, expected, {});
  Expect(destination == expectedDestination, "bytes copied out");
}

void OpFill(Input& in, int i) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  Model expected = snapshot;
  int lExpected = kNone;
  int lResult;
  if (in.U8() % 4 == 0) {
    g_operation = "ZeroFill";
    for (auto& uc : expected.v) uc = 0;
    Arm(in);
    lResult = Obj(i).ZeroFill();
  } else {
    g_operation = "ByteFill";
    const unsigned char ucByte = GenByte(in);
    const ull ullOffset = GenOffset(in, S);
    const ull ullLength = GenLength(in, S, ullOffset);
    ull ullResolved = ullLength;
    lExpected = Resolve(S, ullOffset, &ullResolved);
    if (lExpected == kNone && ullResolved != 0) {
      if (!Inside(S, ullOffset, ullResolved)) {
        lExpected = kOffsetLimit;
      } else {
        memset(&expected.v[ullOffset], ucByte, static_cast<size_t>(ullResolved));
      }
    }
    Arm(in);
    lResult = Obj(i).ByteFill(ucByte, ullOffset, ullLength);
  }
  Disarm();
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

void OpBlockFill(Input& in, int i) {
  g_operation = "BlockFill";
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  Block b = GenBlock(in, i);
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  ull ullResolved = ullLength;
  Model expected = snapshot;
  int lExpected = kNone;
  if (b.len != 0) {
    lExpected = Resolve(S, ullOffset, &ullResolved);
    if (lExpected == kNone && ullResolved != 0) {
      if (b.p == nullptr) {
        lExpected = kParameter;
      } else if (!Inside(S, ullOffset, ullResolved)) {
        lExpected = kOffsetLimit;
      } else {
        FillPattern(expected.v, static_cast<size_t>(ullOffset), static_cast<size_t>(ullResolved),
                    b.before);
      }
    }
  }
  Arm(in);
  const int lResult = Obj(i).BlockFill(b.p, b.len, ullOffset, ullLength);
  Disarm();
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

// ---- Search and counting -----------------------------------------------------------------

// The checks every find, count, substitution and suppression shares, after "nothing to do":
// SizeToEnd past the end, a zero length, a null pointer or invalid list, a range not inside.
// Returns the code, or -1 when the operation runs; *pbRuns tells the two apart.
int RangeChecks(ull S, ull ullOffset, ull* pullLength, bool bPointerBad, bool* pbRuns) {
  *pbRuns = false;
  const int lResolved = Resolve(S, ullOffset, pullLength);
  if (lResolved != kNone) return lResolved;
  if (*pullLength == 0) return kNone;
  if (bPointerBad) return kParameter;
  if (!Inside(S, ullOffset, *pullLength)) return kOffsetLimit;
  *pbRuns = true;
  return kNone;
}

bool InSet(const Bytes& set, unsigned char ucByte) {
  return memchr(set.data(), ucByte, set.size()) != nullptr;
}

// ByteFind, BytesFind, BlockFind and BlocksFind, and their ...FindLast forms (bLast), on one
// shape of arguments: the first or the last position where the list rules find a winner.
void OpFind(Input& in, int i, Operation op, bool bLast) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  Block b;
  List l;
  unsigned char ucByte = 0;
  if (op == kOpByteFind) {
    ucByte = GenByte(in);
  } else if (op == kOpBlocksFind) {
    l = GenList(in, i);
  } else {
    b = GenBlock(in, i);
  }
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  Out outOffset = GenOut(in, i, true, 8);
  Out outOther = GenOut(in, i, true, op == kOpBytesFind ? 1 : 8);
  if (op != kOpBytesFind && op != kOpBlocksFind) outOther.lKind = 0;
  Separate(outOther, outOffset);
  Separate(outOffset, i, b);
  Separate(outOther, i, b);
  for (const Block& record : l.blocks) {
    Separate(outOffset, i, record);
    Separate(outOther, i, record);
  }

  // Presets first; the scan then reads the workspace as they left it.
  Model expected = snapshot;
  ModelStore(outOffset, expected, kEnd);
  ModelStore(outOther, expected, 0);
  ull ullFound = kEnd, ullOther = 0;
  int lExpected = kNone;
  bool bRuns = false;
  ull ullResolved = ullLength;
  std::vector<Bytes> patterns;
  switch (op) {
    case kOpByteFind:
      lExpected = RangeChecks(S, ullOffset, &ullResolved, false, &bRuns);
      patterns.push_back(Bytes(1, ucByte));
      break;
    case kOpBytesFind:
      if (b.len != 0) lExpected = RangeChecks(S, ullOffset, &ullResolved, b.p == nullptr, &bRuns);
      for (unsigned char uc : b.before) patterns.push_back(Bytes(1, uc));
      break;
    case kOpBlockFind:
      if (b.len != 0) lExpected = RangeChecks(S, ullOffset, &ullResolved, b.p == nullptr, &bRuns);
      patterns.push_back(b.before);
      break;
    default:
      if (l.count != 0) {
        lExpected = RangeChecks(S, ullOffset, &ullResolved, l.p == nullptr || !l.bValid, &bRuns);
      }
      patterns = l.Patterns();
      break;
  }
  if (bRuns && (outOffset.lKind != 0 || outOther.lKind != 0)) {
    const size_t uBegin = static_cast<size_t>(ullOffset);
    const size_t uEnd = static_cast<size_t>(ullOffset + ullResolved);
    for (size_t k = 0; k < uEnd - uBegin; ++k) {
      const size_t uAt = bLast ? uEnd - 1 - k : uBegin + k;
      const long lBest = BestAt(expected.v, uAt, uEnd, patterns);
      if (lBest < 0) continue;
      ullFound = uAt;
      ullOther = op == kOpBytesFind ? expected.v[uAt] : static_cast<ull>(lBest);
      ModelStore(outOffset, expected, ullFound);
      ModelStore(outOther, expected, ullOther);
      break;
    }
  }
  Arm(in);
  int lResult;
  const KMemory& k = Obj(i);
  switch (op) {
    case kOpByteFind:
      g_operation = bLast ? "ByteFindLast" : "ByteFind";
      lResult = (k.*(bLast ? &KMemory::ByteFindLast : &KMemory::ByteFind))(
          UllPointer(outOffset, i), ucByte, ullOffset, ullLength);
      break;
    case kOpBytesFind:
      g_operation = bLast ? "BytesFindLast" : "BytesFind";
      lResult = (k.*(bLast ? &KMemory::BytesFindLast : &KMemory::BytesFind))(
          UllPointer(outOffset, i), UcPointer(outOther, i), b.p, b.len, ullOffset, ullLength);
      break;
    case kOpBlockFind:
      g_operation = bLast ? "BlockFindLast" : "BlockFind";
      lResult = (k.*(bLast ? &KMemory::BlockFindLast : &KMemory::BlockFind))(
          UllPointer(outOffset, i), b.p, b.len, ullOffset, ullLength);
      break;
    default:
      g_operation = bLast ? "BlocksFindLast" : "BlocksFind";
      lResult = (k.*(bLast ? &KMemory::BlocksFindLast : &KMemory::BlocksFind))(
          UllPointer(outOffset, i), UllPointer(outOther, i), l.p, l.count, ullOffset,
          ullLength);
      break;
  }
  Disarm();
  Settle(i, lResult, lExpected, expected, {});
  ExpectOut(outOffset, i, ullFound, "the offset found");
  ExpectOut(outOther, i, ullOther, op == kOpBytesFind ? "the byte found" : "the index found");
}

// BytesFindEach, BlockFindEach and BlocksFindEach into the caller's arrays (never in a
// workspace), with a maximum from 0 up and sometimes no offsets array; the number found may
// lie in the workspace.
void OpFindEach(Input& in, int i, Operation op) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  Block b;
  List l;
  if (op == kOpBlocksFindEach) {
    l = GenList(in, i);
  } else {
    b = GenBlock(in, i);
  }
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  const ull ullMax = in.U8() % 5 == 0 ? 0 : 1 + in.U8() % 40;
  const bool bOffsetsNull = in.U8() % 16 == 0;
  const bool bSecond = in.Bit();  // the bytes or indexes array is given
  Out outFound = GenOut(in, i, true, 8);
  Separate(outFound, i, b);
  for (const Block& record : l.blocks) Separate(outFound, i, record);

  Model expected = snapshot;
  ModelStore(outFound, expected, 0);
  const bool bNothing = ullMax == 0 || (op == kOpBlocksFindEach ? l.count == 0 : b.len == 0);
  const bool bPointerBad =
      bOffsetsNull || (op == kOpBlocksFindEach ? l.p == nullptr || !l.bValid : b.p == nullptr);
  int lExpected = kNone;
  bool bRuns = false;
  ull ullResolved = ullLength;
  if (!bNothing) lExpected = RangeChecks(S, ullOffset, &ullResolved, bPointerBad, &bRuns);
  std::vector<Bytes> patterns;
  if (op == kOpBytesFindEach) {
    for (unsigned char uc : b.before) patterns.push_back(Bytes(1, uc));
  } else if (op == kOpBlockFindEach) {
    patterns.push_back(b.before);
  } else {
    patterns = l.Patterns();
  }
  // The occurrences as the counts meet them, on the workspace as the presets left it.
  std::vector<ull> want, wantSecond;
  if (bRuns) {
    const size_t uEnd = static_cast<size_t>(ullOffset + ullResolved);
    for (size_t uAt = static_cast<size_t>(ullOffset); uAt < uEnd && want.size() < ullMax;) {
      const long lBest = BestAt(expected.v, uAt, uEnd, patterns);
      if (lBest < 0) {
        ++uAt;
        continue;
      }
      want.push_back(uAt);
      wantSecond.push_back(op == kOpBytesFindEach ? expected.v[uAt] : static_cast<ull>(lBest));
      uAt += patterns[static_cast<size_t>(lBest)].size();
    }
    ModelStore(outFound, expected, want.size());
  }

  constexpr ull kUntouched = 0xA5A5A5A5A5A5A5A5ull;
  const size_t uRoom = static_cast<size_t>(ullMax) + 2;
  std::vector<ull> offsets(uRoom, kUntouched), indexes(uRoom, kUntouched);
  std::vector<unsigned char> bytes(uRoom, 0xA5);
  ull* const pullOffsets = bOffsetsNull ? nullptr : offsets.data();
  Arm(in);
  int lResult;
  switch (op) {
    case kOpBytesFindEach:
      g_operation = "BytesFindEach";
      lResult = Obj(i).BytesFindEach(UllPointer(outFound, i), pullOffsets,
                                     bSecond ? bytes.data() : nullptr, ullMax, b.p, b.len,
                                     ullOffset, ullLength);
      break;
    case kOpBlockFindEach:
      g_operation = "BlockFindEach";
      lResult = Obj(i).BlockFindEach(UllPointer(outFound, i), pullOffsets, ullMax, b.p, b.len,
                                     ullOffset, ullLength);
      break;
    default:
      g_operation = "BlocksFindEach";
      lResult = Obj(i).BlocksFindEach(UllPointer(outFound, i), pullOffsets,
                                      bSecond ? indexes.data() : nullptr, ullMax, l.p, l.count,
                                      ullOffset, ullLength);
      break;
  }
  Disarm();
  Settle(i, lResult, lExpected, expected, {});
  ExpectOut(outFound, i, want.size(), "the number found");
  // The arrays hold the occurrences and nothing past them; nothing on a failure.
  const bool bStored = lResult == kNone;
  for (size_t k = 0; k < uRoom; ++k) {
    const bool bHit = bStored && k < want.size();
    Expect(offsets[k] == (bHit ? want[k] : kUntouched), "an offset found");
    if (bSecond && op == kOpBytesFindEach) {
      Expect(bytes[k] == (bHit ? wantSecond[k] : 0xA5), "a byte found");
    }
    if (bSecond && op == kOpBlocksFindEach) {
      Expect(indexes[k] == (bHit ? wantSecond[k] : kUntouched), "an index found");
    }
  }
}

// The count of a counting member, computed on v after its presets: occurrences and weight.
void ModelCount(const Bytes& v, Operation op, size_t uFrom, size_t uEnd,
                const std::vector<Bytes>& patterns, ull* pullCount, ull* pullWeight) {
  *pullCount = 0;
  *pullWeight = 0;
  if (op == kOpByteCount || op == kOpBytesCount) {
    for (size_t j = uFrom; j < uEnd; ++j) {
      for (const Bytes& p : patterns) {
        if (v[j] == p[0]) {
          ++*pullCount;
          break;
        }
      }
    }
    return;
  }
  for (const Occurrence& o : Occurrences(v, uFrom, uEnd, patterns)) {
    ++*pullCount;
    *pullWeight += o.uLength;
  }
}

void OpCount(Input& in, int i, Operation op) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  Block b;
  List l;
  unsigned char ucByte = 0;
  if (op == kOpByteCount) {
    ucByte = GenByte(in);
  } else if (op == kOpBlocksCount) {
    l = GenList(in, i);
  } else {
    b = GenBlock(in, i);
  }
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  Out outCount = GenOut(in, i, true, 8);
  Out outWeight = GenOut(in, i, true, 8);
  if (op != kOpBlocksCount) outWeight.lKind = 0;
  Separate(outWeight, outCount);
  Separate(outCount, i, b);
  for (const Block& record : l.blocks) {
    Separate(outCount, i, record);
    Separate(outWeight, i, record);
  }
  Model expected = snapshot;
  ModelStore(outCount, expected, 0);
  ModelStore(outWeight, expected, 0);
  int lExpected = kNone;
  bool bRuns = false;
  ull ullResolved = ullLength;
  std::vector<Bytes> patterns;
  switch (op) {
    case kOpByteCount:
      lExpected = RangeChecks(S, ullOffset, &ullResolved, false, &bRuns);
      patterns.push_back(Bytes(1, ucByte));
      break;
    case kOpBytesCount:
    case kOpBlockCount:
      if (b.len != 0) lExpected = RangeChecks(S, ullOffset, &ullResolved, b.p == nullptr, &bRuns);
      if (op == kOpBlockCount) {
        patterns.push_back(b.before);
      } else {
        for (unsigned char uc : b.before) patterns.push_back(Bytes(1, uc));
      }
      break;
    default:
      if (l.count != 0) {
        lExpected = RangeChecks(S, ullOffset, &ullResolved, l.p == nullptr || !l.bValid, &bRuns);
      }
      patterns = l.Patterns();
      break;
  }
  ull ullCount = 0, ullWeight = 0;
  if (bRuns) {
    ModelCount(expected.v, op, static_cast<size_t>(ullOffset),
               static_cast<size_t>(ullOffset + ullResolved), patterns, &ullCount, &ullWeight);
    ModelStore(outCount, expected, ullCount);
    ModelStore(outWeight, expected, ullWeight);
  }
  Arm(in);
  int lResult;
  switch (op) {
    case kOpByteCount:
      g_operation = "ByteCountGet";
      lResult = Obj(i).ByteCountGet(UllPointer(outCount, i), ucByte, ullOffset, ullLength);
      break;
    case kOpBytesCount:
      g_operation = "BytesCountGet";
      lResult = Obj(i).BytesCountGet(UllPointer(outCount, i), b.p, b.len, ullOffset, ullLength);
      break;
    case kOpBlockCount:
      g_operation = "BlockCountGet";
      lResult = Obj(i).BlockCountGet(UllPointer(outCount, i), b.p, b.len, ullOffset, ullLength);
      break;
    default:
      g_operation = "BlocksCountGet";
      lResult = Obj(i).BlocksCountGet(UllPointer(outCount, i), UllPointer(outWeight, i), l.p,
                                      l.count, ullOffset, ullLength);
      break;
  }
  Disarm();
  Settle(i, lResult, lExpected, expected, {});
  ExpectOut(outCount, i, ullCount, "the count");
  ExpectOut(outWeight, i, ullWeight, "the weight");
}

// ---- Substitution and suppression --------------------------------------------------------

// ByteSubstitute and BytesSubstitute: in place; the count may lie in the workspace.
void OpBytesSubstitute(Input& in, int i, Operation op) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const unsigned char ucNew = GenByte(in);
  unsigned char ucOld = 0;
  Block b;
  if (op == kOpByteSubstitute) {
    ucOld = in.Bit() ? ucNew : GenByte(in);
  } else {
    b = GenBlock(in, i);
  }
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  Out outCount = GenOut(in, i, true, 8);
  Separate(outCount, i, b);

  Model expected = snapshot;
  ModelStore(outCount, expected, 0);
  int lExpected = kNone;
  bool bRuns = false;
  ull ullResolved = ullLength;
  Bytes set = op == kOpByteSubstitute ? Bytes(1, ucOld) : b.before;
  if (op == kOpByteSubstitute ? ucNew != ucOld : b.len != 0) {
    lExpected = RangeChecks(S, ullOffset, &ullResolved, op == kOpBytesSubstitute && b.p == nullptr,
                            &bRuns);
  }
  ull ullCount = 0;
  if (bRuns) {
    for (size_t j = static_cast<size_t>(ullOffset); j < ullOffset + ullResolved; ++j) {
      if (InSet(set, expected.v[j])) {
        expected.v[j] = ucNew;
        ++ullCount;
      }
    }
    ModelStore(outCount, expected, ullCount);
  }
  // The count member's answer, on the same bytes, before the substitution.
  ull ullCounted = 0;
  if (bRuns && outCount.lKind != 2) {
    g_operation = "count before a substitution";
    const int lCounted =
        op == kOpByteSubstitute
            ? Obj(i).ByteCountGet(&ullCounted, ucOld, ullOffset, ullLength)
            : Obj(i).BytesCountGet(&ullCounted, b.p, b.len, ullOffset, ullLength);
    Expect(lCounted == kNone, "the count member fails where the substitution runs");
  }
  Arm(in);
  int lResult;
  if (op == kOpByteSubstitute) {
    g_operation = "ByteSubstitute";
    lResult = Obj(i).ByteSubstitute(UllPointer(outCount, i), ucNew, ucOld, ullOffset, ullLength);
  } else {
    g_operation = "BytesSubstitute";
    lResult = Obj(i).BytesSubstitute(UllPointer(outCount, i), ucNew, b.p, b.len, ullOffset,
                                     ullLength);
  }
  Disarm();
  // A failure leaves the object unchanged and the count 0, wherever the count lies.
  Model failed = snapshot;
  ModelStore(outCount, failed, 0);
  if (Settle(i, lResult, lExpected, expected, {&failed})) {
    ExpectOut(outCount, i, ullCount, "the count");
    if (bRuns && outCount.lKind == 1) {
      Expect(outCount.ullOwn == ullCounted, "a substitution's count differs from the count member's");
    }
  }
}

// BlockSubstitute, BlocksSubstitute, BlockSuppress and BlocksSuppress: rebuilt in a new block.
void OpBlockReplace(Input& in, int i, Operation op, bool bFirst) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  // The ...First forms: only the first ullCountMax occurrences (0: nothing to do).
  ull ullCountMax = kEnd;
  if (bFirst) {
    const unsigned char ucPick = in.U8();
    ullCountMax = ucPick % 6 == 0 ? 0 : ucPick % 6 == 1 ? HugeValue(in) : ucPick % 7;
  }
  const bool bList = op == kOpBlocksSubstitute || op == kOpBlocksSuppress;
  const bool bSuppress = op == kOpBlockSuppress || op == kOpBlocksSuppress;
  Block replacement;
  if (!bSuppress) replacement = GenBlock(in, i);
  Block b;
  List l;
  if (bList) {
    l = GenList(in, i);
  } else {
    b = GenBlock(in, i);
  }
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  Out outCount = GenOut(in, i, false, 8);
  Out outWeight = GenOut(in, i, false, 8);

  const bool bNothing = ullCountMax == 0 || (bList ? l.count == 0 : b.len == 0);
  const bool bPointerBad = bList ? (l.p == nullptr || !l.bValid)
                                 : (b.p == nullptr ||
                                    (replacement.p == nullptr && replacement.len != 0));
  const bool bListPointerBad =
      bList && replacement.p == nullptr && replacement.len != 0;
  Model expected = snapshot;
  int lExpected = kNone;
  bool bRuns = false;
  ull ullResolved = ullLength;
  if (!bNothing) {
    lExpected = RangeChecks(S, ullOffset, &ullResolved, bPointerBad || bListPointerBad, &bRuns);
  }
  ull ullCount = 0, ullWeight = 0;
  Model refused;
  bool bRefusedAlt = false;
  if (bRuns) {
    std::vector<Bytes> patterns = bList ? l.Patterns() : std::vector<Bytes>{b.before};
    std::vector<Occurrence> found =
        Occurrences(snapshot.v, static_cast<size_t>(ullOffset),
                    static_cast<size_t>(ullOffset + ullResolved), patterns);
    if (found.size() > ullCountMax) found.resize(static_cast<size_t>(ullCountMax));
    ullCount = found.size();
    for (const Occurrence& o : found) ullWeight += o.uLength;
    if (ullCount != 0) {
      // The final size, refused when it cannot be held.
      const ull ullKept = S - ullWeight;
      const ull ullAdded = replacement.len;
      if (ullAdded != 0 && ullCount > (kEnd - ullKept) / ullAdded) {
        lExpected = kAllocation;
        ullCount = ullWeight = 0;
      } else if (!Holdable(ullKept + ullCount * ullAdded)) {
        lExpected = kAllocation;
        ullCount = ullWeight = 0;
      } else {
        expected.v = Replaced(snapshot.v, found, replacement.before);
        if (expected.v.empty()) {
          refused = Model();  // stored the count, then Empty() refused its fresh block
          bRefusedAlt = true;
        }
      }
    }
  }
  // The count member's answer on the same arguments.
  ull ullCounted = 0, ullCountedWeight = 0;
  if (bRuns) {
    g_operation = "count before a replacement";
    const int lCounted = bList ? Obj(i).BlocksCountGet(&ullCounted, &ullCountedWeight, l.p,
                                                       l.count, ullOffset, ullLength)
                               : Obj(i).BlockCountGet(&ullCounted, b.p, b.len, ullOffset,
                                                      ullLength);
    Expect(lCounted == kNone, "the count member fails where the replacement runs");
  }
  Arm(in);
  int lResult;
  ull* pullCount = UllPointer(outCount, i);
  switch (op) {
    case kOpBlockSubstitute:
      g_operation = bFirst ? "BlockSubstituteFirst" : "BlockSubstitute";
      lResult = bFirst ? Obj(i).BlockSubstituteFirst(pullCount, ullCountMax, replacement.p,
                                                     replacement.len, b.p, b.len, ullOffset,
                                                     ullLength)
                       : Obj(i).BlockSubstitute(pullCount, replacement.p, replacement.len, b.p,
                                                b.len, ullOffset, ullLength);
      break;
    case kOpBlocksSubstitute:
      g_operation = bFirst ? "BlocksSubstituteFirst" : "BlocksSubstitute";
      lResult = bFirst ? Obj(i).BlocksSubstituteFirst(pullCount, ullCountMax, replacement.p,
                                                      replacement.len, l.p, l.count, ullOffset,
                                                      ullLength)
                       : Obj(i).BlocksSubstitute(pullCount, replacement.p, replacement.len, l.p,
                                                 l.count, ullOffset, ullLength);
      break;
    case kOpBlockSuppress:
      g_operation = bFirst ? "BlockSuppressFirst" : "BlockSuppress";
      lResult = bFirst ? Obj(i).BlockSuppressFirst(pullCount, ullCountMax, b.p, b.len, ullOffset,
                                                   ullLength)
                       : Obj(i).BlockSuppress(pullCount, b.p, b.len, ullOffset, ullLength);
      break;
    default:
      g_operation = bFirst ? "BlocksSuppressFirst" : "BlocksSuppress";
      lResult = bFirst ? Obj(i).BlocksSuppressFirst(pullCount, UllPointer(outWeight, i),
                                                    ullCountMax, l.p, l.count, ullOffset,
                                                    ullLength)
                       : Obj(i).BlocksSuppress(pullCount, UllPointer(outWeight, i), l.p, l.count,
                                               ullOffset, ullLength);
      break;
  }
  Disarm();
  const bool bExpectedPath = bRefusedAlt ? Settle(i, lResult, lExpected, expected, {&snapshot, &refused})
                                         : Settle(i, lResult, lExpected, expected, {&snapshot});
  if (bExpectedPath) {
    ExpectOut(outCount, i, ullCount, "the count");
    if (op == kOpBlocksSuppress) ExpectOut(outWeight, i, ullWeight, "the bytes removed");
    if (lExpected == kNone && bRuns) {
      Expect(ullCount == (ullCounted < ullCountMax ? ullCounted : ullCountMax),
             "a replacement's count differs from the count member's");
    }
  } else if (Matches(i, snapshot) && outCount.lKind != 0) {
    ExpectOut(outCount, i, 0, "the count after a refused call");
  }
}

// ByteSuppress and BytesSuppress: in place, one shrink.
void OpBytesSuppress(Input& in, int i, Operation op) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  unsigned char ucByte = 0;
  Block b;
  if (op == kOpByteSuppress) {
    ucByte = GenByte(in);
  } else {
    b = GenBlock(in, i);
  }
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  Out outCount = GenOut(in, i, false, 8);
  Model expected = snapshot;
  int lExpected = kNone;
  bool bRuns = false;
  ull ullResolved = ullLength;
  const Bytes set = op == kOpByteSuppress ? Bytes(1, ucByte) : b.before;
  if (op == kOpByteSuppress || b.len != 0) {
    lExpected = RangeChecks(S, ullOffset, &ullResolved, op == kOpBytesSuppress && b.p == nullptr,
                            &bRuns);
  }
  ull ullCount = 0;
  Model refused;
  bool bRefusedAlt = false;
  if (bRuns) {
    Bytes kept(snapshot.v.begin(), snapshot.v.begin() + static_cast<size_t>(ullOffset));
    for (size_t j = static_cast<size_t>(ullOffset); j < ullOffset + ullResolved; ++j) {
      if (InSet(set, snapshot.v[j])) {
        ++ullCount;
      } else {
        kept.push_back(snapshot.v[j]);
      }
    }
    kept.insert(kept.end(), snapshot.v.begin() + static_cast<size_t>(ullOffset + ullResolved),
                snapshot.v.end());
    expected.v = kept;
    if (ullCount != 0) {
      // A refused shrink: the bytes already moved, the last ones left over.
      refused = snapshot;
      std::copy(kept.begin(), kept.end(), refused.v.begin());
      refused.MarkUnknown(kept.size(), static_cast<size_t>(ullCount));
      bRefusedAlt = true;
    }
  }
  Arm(in);
  int lResult;
  if (op == kOpByteSuppress) {
    g_operation = "ByteSuppress";
    lResult = Obj(i).ByteSuppress(UllPointer(outCount, i), ucByte, ullOffset, ullLength);
  } else {
    g_operation = "BytesSuppress";
    lResult = Obj(i).BytesSuppress(UllPointer(outCount, i), b.p, b.len, ullOffset, ullLength);
  }
  Disarm();
  const bool bExpectedPath = bRefusedAlt ? Settle(i, lResult, lExpected, expected, {&snapshot, &refused})
                                         : Settle(i, lResult, lExpected, expected, {&snapshot});
  if (bExpectedPath) ExpectOut(outCount, i, ullCount, "the count");
}

// ---- Insertion ---------------------------------------------------------------------------

void OpInsert(Input& in, int i) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const unsigned char ucForm = in.U8() % 10;
  const bool bCat = ucForm >= 5;
  const ull ullOffset = bCat ? S : GenOffset(in, S);
  ull ullGap = in.U8() % 3 == 0 ? HugeValue(in) : GenNewSize(in, S) % 2048;
  unsigned char ucByte = GenByte(in);
  Block fill;
  switch (ucForm % 5) {
    case 0:  // a gap left unwritten
      break;
    case 1:  // a gap filled with a byte
      fill.storage.assign(1, ucByte);
      break;
    case 2:  // a gap filled with a pattern
      fill = GenBlock(in, i);
      break;
    case 3:  // one byte
      ullGap = 1;
      fill.storage.assign(1, ucByte);
      break;
    default:  // a block
      fill = GenBlock(in, i);
      ullGap = fill.len;
      break;
  }
  if (ucForm % 5 == 1 || ucForm % 5 == 3) {
    fill.p = fill.storage.data();
    fill.len = 1;
    fill.before = fill.storage;
  }
  Model expected = snapshot;
  int lExpected = kNone;
  if (ullGap == 0) {
  } else if (fill.p == nullptr && fill.len != 0) {
    lExpected = kParameter;
  } else if (ullOffset > S) {
    lExpected = kOffsetLimit;
  } else if (ullGap > kEnd - S || !Holdable(S + ullGap)) {
    lExpected = kAllocation;
  } else {
    const size_t uOffset = static_cast<size_t>(ullOffset);
    const size_t uGap = static_cast<size_t>(ullGap);
    expected.bBlock = true;
    expected.v.insert(expected.v.begin() + uOffset, uGap, 0);
    if (fill.len != 0) {
      FillPattern(expected.v, uOffset, uGap, fill.before);
    } else {
      // Unwritten: below the old size each gap byte keeps what stood there.
      for (size_t j = 0; j < uGap; ++j) {
        if (uOffset + j < S) {
          expected.v[uOffset + j] = snapshot.v[uOffset + j];
        } else {
          expected.MarkUnknown(uOffset + j, 1);
        }
      }
    }
  }
  Arm(in);
  int lResult;
  switch (ucForm) {
    case 0:
      g_operation = "SpaceInsert(n, offset)";
      lResult = Obj(i).SpaceInsert(ullGap, ullOffset);
      break;
    case 1:
      g_operation = "SpaceInsert(n, offset, byte)";
      lResult = Obj(i).SpaceInsert(ullGap, ullOffset, ucByte);
      break;
    case 2:
      g_operation = "SpaceInsert(n, offset, pattern)";
      lResult = Obj(i).SpaceInsert(ullGap, ullOffset, fill.p, fill.len);
      break;
    case 3:
      g_operation = "ByteInsert";
      lResult = Obj(i).ByteInsert(ucByte, ullOffset);
      break;
    case 4:
      g_operation = "BlockInsert";
      lResult = Obj(i).BlockInsert(fill.p, fill.len, ullOffset);
      break;
    case 5:
      g_operation = "SpaceCat(n)";
      lResult = Obj(i).SpaceCat(ullGap);
      break;
    case 6:
      g_operation = "SpaceCat(n, byte)";
      lResult = Obj(i).SpaceCat(ullGap, ucByte);
      break;
    case 7:
      g_operation = "SpaceCat(n, pattern)";
      lResult = Obj(i).SpaceCat(ullGap, fill.p, fill.len);
      break;
    case 8:
      g_operation = "ByteCat";
      lResult = Obj(i).ByteCat(ucByte);
      break;
    default:
      g_operation = "BlockCat";
      lResult = Obj(i).BlockCat(fill.p, fill.len);
      break;
  }
  Disarm();
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

// The expected result of a repeated insertion; returns its code and stores the count.
int ModelInsertEach(const Model& m, ull ullSpace, ull ullInterval, bool bFirst, const Block& fill,
                    ull ullOffset, ull ullLength, Model* pOut, ull* pullCount) {
  *pOut = m;
  *pullCount = 0;
  const ull S = m.Size();
  if (ullInterval == 0 || ullSpace == 0) return kNone;
  ull ullResolved = ullLength;
  const int lResolved = Resolve(S, ullOffset, &ullResolved);
  if (lResolved != kNone) return lResolved;
  if (ullResolved == 0) return kNone;
  ull ullCount = ullResolved / ullInterval;
  if (ullCount == 0) return kNone;
  if (bFirst) ++ullCount;
  if (fill.p == nullptr && fill.len != 0) return kParameter;
  if (!Inside(S, ullOffset, ullResolved)) return kOffsetLimit;
  if (ullSpace > (kEnd - S) / ullCount || !Holdable(S + ullCount * ullSpace)) return kAllocation;
  const size_t uSpace = static_cast<size_t>(ullSpace);
  const size_t uInterval = static_cast<size_t>(ullInterval);
  Bytes v(m.v.begin(), m.v.begin() + static_cast<size_t>(ullOffset));
  Bytes unknown(v.size(), 0);
  auto AddSpace = [&]() {
    const size_t uAt = v.size();
    v.resize(uAt + uSpace);
    unknown.resize(uAt + uSpace, fill.len == 0 ? 1 : 0);
    if (fill.len != 0) FillPattern(v, uAt, uSpace, fill.before);
  };
  if (bFirst) AddSpace();
  size_t uAt = static_cast<size_t>(ullOffset);
  const size_t uEnd = static_cast<size_t>(ullOffset + ullResolved);
  while (uEnd - uAt >= uInterval) {
    v.insert(v.end(), m.v.begin() + uAt, m.v.begin() + uAt + uInterval);
    unknown.resize(v.size(), 0);
    AddSpace();
    uAt += uInterval;
  }
  v.insert(v.end(), m.v.begin() + uAt, m.v.end());
  unknown.resize(v.size(), 0);
  pOut->bBlock = true;
  pOut->v = v;
  pOut->unknown = fill.len == 0 ? unknown : Bytes();
  *pullCount = ullCount;
  return kNone;
}

ull GenSpaceLength(Input& in) {
  switch (in.U8() % 6) {
    case 0: return 0;
    case 1: return HugeValue(in);
    case 2: return 1 + in.U8() % 80;
    default: return 1 + in.U8() % 4;
  }
}

ull GenInterval(Input& in) {
  switch (in.U8() % 6) {
    case 0: return 0;
    case 1: return HugeValue(in);
    case 2: return 1 + in.U16() % 300;
    default: return 1 + in.U8() % 8;
  }
}

void OpInsertEach(Input& in, int i) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const unsigned char ucForm = in.U8() % 5;
  ull ullSpace = GenSpaceLength(in);
  const ull ullInterval = GenInterval(in);
  const int bFirst = in.U8() % 3 == 0 ? 1 : 0;
  const unsigned char ucByte = GenByte(in);
  Block fill;
  if (ucForm == 1 || ucForm == 3) {
    fill.storage.assign(1, ucByte);
    fill.p = fill.storage.data();
    fill.len = 1;
    fill.before = fill.storage;
  } else if (ucForm == 2 || ucForm == 4) {
    fill = GenBlock(in, i);
  }
  if (ucForm == 3) ullSpace = 1;
  if (ucForm == 4) ullSpace = fill.len;
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  Out outCount = GenOut(in, i, false, 8);
  Model expected;
  ull ullCount;
  const int lExpected = ModelInsertEach(snapshot, ullSpace, ullInterval, bFirst != 0, fill,
                                        ullOffset, ullLength, &expected, &ullCount);
  Arm(in);
  int lResult;
  ull* pullCount = UllPointer(outCount, i);
  switch (ucForm) {
    case 0:
      g_operation = "SpaceInsertEach";
      lResult = Obj(i).SpaceInsertEach(pullCount, ullSpace, ullInterval, bFirst, ullOffset,
                                       ullLength);
      break;
    case 1:
      g_operation = "SpaceInsertEach(byte)";
      lResult = Obj(i).SpaceInsertEach(pullCount, ullSpace, ullInterval, bFirst, ucByte, ullOffset,
                                       ullLength);
      break;
    case 2:
      g_operation = "SpaceInsertEach(pattern)";
      lResult = Obj(i).SpaceInsertEach(pullCount, ullSpace, ullInterval, bFirst, fill.p, fill.len,
                                       ullOffset, ullLength);
      break;
    case 3:
      g_operation = "ByteInsertEach";
      lResult = Obj(i).ByteInsertEach(pullCount, ucByte, ullInterval, bFirst, ullOffset, ullLength);
      break;
    default:
      g_operation = "BlockInsertEach";
      lResult = Obj(i).BlockInsertEach(pullCount, fill.p, fill.len, ullInterval, bFirst, ullOffset,
                                       ullLength);
      break;
  }
  Disarm();
  if (Settle(i, lResult, lExpected, expected, {&snapshot})) {
    ExpectOut(outCount, i, lExpected == kNone ? ullCount : 0, "the spaces inserted");
  }
}

// ---- Space suppression -------------------------------------------------------------------

void OpSpaceSuppress(Input& in, int i) {
  g_operation = "SpaceSuppress";
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  ull ullResolved = ullLength;
  Model expected = snapshot;
  Model refused;
  bool bRefusedAlt = false;
  int lExpected = Resolve(S, ullOffset, &ullResolved);
  if (lExpected == kNone && ullResolved != 0) {
    if (!Inside(S, ullOffset, ullResolved)) {
      lExpected = kOffsetLimit;
    } else {
      const size_t uOffset = static_cast<size_t>(ullOffset);
      const size_t uLength = static_cast<size_t>(ullResolved);
      expected.v.erase(expected.v.begin() + uOffset, expected.v.begin() + uOffset + uLength);
      bRefusedAlt = true;
      if (expected.v.empty()) {
        refused = Model();  // as Empty: free
      } else {
        refused = snapshot;
        std::copy(expected.v.begin(), expected.v.end(), refused.v.begin());
        refused.MarkUnknown(expected.v.size(), uLength);
      }
    }
  }
  Arm(in);
  const int lResult = Obj(i).SpaceSuppress(ullOffset, ullLength);
  Disarm();
  if (bRefusedAlt) {
    Settle(i, lResult, lExpected, expected, {&snapshot, &refused});
  } else {
    Settle(i, lResult, lExpected, expected, {&snapshot});
  }
}

// The expected result of a repeated suppression; returns its code, stores the count and the
// state a refused shrink leaves.
int ModelSuppressEach(const Model& m, ull ullSpace, ull ullInterval, bool bFirst, ull ullOffset,
                      ull ullLength, Model* pOut, ull* pullCount, Model* pRefused) {
  *pOut = m;
  *pRefused = m;
  *pullCount = 0;
  const ull S = m.Size();
  if (ullInterval == 0 || ullSpace == 0) return kNone;
  ull ullResolved = ullLength;
  const int lResolved = Resolve(S, ullOffset, &ullResolved);
  if (lResolved != kNone) return lResolved;
  if (ullResolved == 0) return kNone;
  if (ullInterval > kEnd - ullSpace || ullInterval + ullSpace > ullResolved) return kNone;
  if (!Inside(S, ullOffset, ullResolved)) return kOffsetLimit;
  const size_t uSpace = static_cast<size_t>(ullSpace);
  const size_t uInterval = static_cast<size_t>(ullInterval);
  size_t uAt = static_cast<size_t>(ullOffset);
  const size_t uEnd = static_cast<size_t>(ullOffset + ullResolved);
  Bytes v(m.v.begin(), m.v.begin() + uAt);
  ull ullCount = 0;
  if (bFirst) {
    uAt += uSpace;  // a whole period fits, so the first space does too
    ++ullCount;
  }
  // Each period: the kept interval, then a whole space.
  while (uEnd - uAt >= uInterval + uSpace) {
    v.insert(v.end(), m.v.begin() + uAt, m.v.begin() + uAt + uInterval);
    uAt += uInterval + uSpace;
    ++ullCount;
  }
  v.insert(v.end(), m.v.begin() + uAt, m.v.end());
  pOut->v = v;
  *pullCount = ullCount;
  *pRefused = m;
  std::copy(v.begin(), v.end(), pRefused->v.begin());
  pRefused->MarkUnknown(v.size(), m.v.size() - v.size());
  return kNone;
}

void OpSpaceSuppressEach(Input& in, int i) {
  g_operation = "SpaceSuppressEach";
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const ull ullSpace = GenSpaceLength(in);
  const ull ullInterval = GenInterval(in);
  const int bFirst = in.U8() % 3 == 0 ? 1 : 0;
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  Out outCount = GenOut(in, i, false, 8);
  Model expected, refused;
  ull ullCount;
  const int lExpected = ModelSuppressEach(snapshot, ullSpace, ullInterval, bFirst != 0, ullOffset,
                                          ullLength, &expected, &ullCount, &refused);
  Arm(in);
  const int lResult = Obj(i).SpaceSuppressEach(UllPointer(outCount, i), ullSpace, ullInterval,
                                               bFirst, ullOffset, ullLength);
  Disarm();
  if (Settle(i, lResult, lExpected, expected, {&snapshot, &refused})) {
    ExpectOut(outCount, i, ullCount, "the spaces removed");
  }
}

// ---- Move and swap -----------------------------------------------------------------------

int ModelMove(const Model& m, ull ullSize, ull ullDestination, ull ullSource, Model* pOut) {
  *pOut = m;
  const ull S = m.Size();
  if (ullSize == 0 || ullDestination == ullSource) return kNone;
  if (ullDestination > ullSource && ullDestination - ullSource == ullSize) return kNone;
  if (ullDestination > ullSource && ullDestination - ullSource < ullSize) return kSpaceConflict;
  if (!Inside(S, ullSource, ullSize) || ullDestination > S) return kOffsetLimit;
  const size_t uSource = static_cast<size_t>(ullSource);
  const size_t uSize = static_cast<size_t>(ullSize);
  const size_t uDestination = static_cast<size_t>(ullDestination);
  const Bytes moved(m.v.begin() + uSource, m.v.begin() + uSource + uSize);
  Bytes& v = pOut->v;
  v.erase(v.begin() + uSource, v.begin() + uSource + uSize);
  const size_t uAt = uDestination > uSource ? uDestination - uSize : uDestination;
  v.insert(v.begin() + uAt, moved.begin(), moved.end());
  return kNone;
}

void OpMove(Input& in, int i) {
  g_operation = "SpaceMove";
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const ull ullSource = GenOffset(in, S);
  const ull ullSize = GenLength(in, S, ullSource);
  const ull ullDestination = GenOffset(in, S);
  Model expected;
  const int lExpected = ModelMove(snapshot, ullSize, ullDestination, ullSource, &expected);
  Arm(in);
  const int lResult = Obj(i).SpaceMove(ullSize, ullDestination, ullSource);
  Disarm();
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

int ModelSwap(const Model& m, ull ullFirst, ull ullFirstSize, ull ullSecond, ull ullSecondSize,
              Model* pOut) {
  *pOut = m;
  const ull S = m.Size();
  if (ullFirstSize == 0 && ullSecondSize == 0) return kNone;
  if (ullFirst == ullSecond) return ullFirstSize == ullSecondSize ? kNone : kSpaceConflict;
  if (ullFirst > ullSecond) {
    std::swap(ullFirst, ullSecond);
    std::swap(ullFirstSize, ullSecondSize);
  }
  if (!Inside(S, ullFirst, ullFirstSize) || !Inside(S, ullSecond, ullSecondSize)) {
    return kOffsetLimit;
  }
  // The upper range begins inside the lower one.
  if (ullSecond - ullFirst < ullFirstSize) return kSpaceConflict;
  const size_t uLow = static_cast<size_t>(ullFirst), uLowSize = static_cast<size_t>(ullFirstSize);
  const size_t uHigh = static_cast<size_t>(ullSecond);
  const size_t uHighSize = static_cast<size_t>(ullSecondSize);
  Bytes span(m.v.begin() + uHigh, m.v.begin() + uHigh + uHighSize);
  span.insert(span.end(), m.v.begin() + uLow + uLowSize, m.v.begin() + uHigh);
  span.insert(span.end(), m.v.begin() + uLow, m.v.begin() + uLow + uLowSize);
  std::copy(span.begin(), span.end(), pOut->v.begin() + uLow);
  return kNone;
}

void OpSwap(Input& in, int i) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const unsigned char ucForm = in.U8() % 3;
  const ull ullFirst = GenOffset(in, S);
  const ull ullSecond = in.U8() % 4 == 0 ? ullFirst : GenOffset(in, S);
  ull ullFirstSize = 1, ullSecondSize = 1;
  if (ucForm == 1) {
    ullFirstSize = ullSecondSize = GenLength(in, S, ullFirst) % 1200;
  } else if (ucForm == 2) {
    ullFirstSize = in.U8() % 5 == 0 ? HugeValue(in) : GenLength(in, S, ullFirst) % 1200;
    ullSecondSize = in.U8() % 4 == 0 ? ullFirstSize : GenLength(in, S, ullSecond) % 1200;
  }
  Model expected;
  int lExpected = ModelSwap(snapshot, ullFirst, ullFirstSize, ullSecond, ullSecondSize, &expected);
  if (ucForm == 0 && ullFirst != ullSecond && lExpected == kNone &&
      (ullFirst >= S || ullSecond >= S)) {
    lExpected = kOffsetLimit;
  }
  Arm(in);
  int lResult;
  if (ucForm == 0) {
    g_operation = "SpaceSwap(a, b)";
    lResult = Obj(i).SpaceSwap(ullFirst, ullSecond);
  } else if (ucForm == 1) {
    g_operation = "SpaceSwap(a, b, n)";
    lResult = Obj(i).SpaceSwap(ullFirst, ullSecond, ullFirstSize);
  } else {
    Describe("SpaceSwap(%llu, %llu, %llu, %llu) on %llu bytes", ullFirst, ullFirstSize, ullSecond,
             ullSecondSize, S);
    lResult = Obj(i).SpaceSwap(ullFirst, ullFirstSize, ullSecond, ullSecondSize);
  }
  Disarm();
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

int ModelSwapUnits(const Model& m, bool bSymetric, ull ullUnit, ull ullOffset, ull ullLength,
                   Model* pOut) {
  *pOut = m;
  const ull S = m.Size();
  if (ullUnit == 0) return kNone;
  ull ullResolved = ullLength;
  const int lResolved = Resolve(S, ullOffset, &ullResolved);
  if (lResolved != kNone) return lResolved;
  const ull ullPairs = ullResolved / ullUnit / 2;
  if (ullPairs == 0) return kSpaceConflict;
  if (!Inside(S, ullOffset, ullResolved)) return kOffsetLimit;
  const size_t uUnit = static_cast<size_t>(ullUnit);
  const size_t uUnits = static_cast<size_t>(ullResolved / ullUnit);
  // Symetric counts units from both ends of the range (the leftover stays in the middle);
  // Adjacent from its start (the leftover stays at its end).
  unsigned char* puc = pOut->v.data() + ullOffset;
  const size_t uLength = static_cast<size_t>(ullResolved);
  for (size_t j = 0; j < uUnits / 2; ++j) {
    const size_t uA = bSymetric ? j * uUnit : 2 * j * uUnit;
    const size_t uB = bSymetric ? uLength - (j + 1) * uUnit : (2 * j + 1) * uUnit;
    for (size_t t = 0; t < uUnit; ++t) std::swap(puc[uA + t], puc[uB + t]);
  }
  return kNone;
}

void OpSwapUnits(Input& in, int i) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const bool bSymetric = in.Bit();
  ull ullUnit;
  switch (in.U8() % 5) {
    case 0: ullUnit = 0; break;
    case 1: ullUnit = HugeValue(in); break;
    case 2: ullUnit = 1 + in.U16() % 600; break;
    default: ullUnit = 1 + in.U8() % 9; break;
  }
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  Model expected;
  const int lExpected = ModelSwapUnits(snapshot, bSymetric, ullUnit, ullOffset, ullLength,
                                       &expected);
  Arm(in);
  int lResult;
  if (bSymetric) {
    g_operation = "SpaceSwapSymetric";
    lResult = Obj(i).SpaceSwapSymetric(ullUnit, ullOffset, ullLength);
  } else {
    g_operation = "SpaceSwapAdjacent";
    lResult = Obj(i).SpaceSwapAdjacent(ullUnit, ullOffset, ullLength);
  }
  Disarm();
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

// ---- Trace, version, typed access, receiver ----------------------------------------------

void OpTrace(Input& in, int i) {
  const KMemory& k = Obj(i);
  const ull S = g_model[i].Size();
  std::string narrow;
  std::wstring wide;
  const size_t uLabel = in.U8() % 12;
  for (size_t j = 0; j < uLabel; ++j) {
    const unsigned char uc = in.U8();
    narrow.push_back(static_cast<char>(uc != 0 ? uc : '?'));
    // Any value a wchar_t can hold, surrogates and values past U+10FFFF included.
    const unsigned uWide = (uc & 0x80) != 0 ? in.U32() : uc;
    wide.push_back(static_cast<wchar_t>(uWide != 0 ? uWide : L'?'));
  }
  const bool bNull = in.U8() % 5 == 0;
  const char* pszNarrow = bNull ? nullptr : narrow.c_str();
  const wchar_t* pszWide = bNull ? nullptr : wide.c_str();
  const ull ullOffset = GenOffset(in, S);
  ull ullLength = GenLength(in, S, ullOffset);
  if (in.Bit() && ullLength != kEnd) ullLength %= 300;
  Arm(in);
  switch (in.U8() % 7) {
    case 0:
      g_operation = "TraceA";
      k.TraceA(pszNarrow);
      break;
    case 1:
      g_operation = "TraceW";
      k.TraceW(pszWide);
      break;
    case 2:
      g_operation = "Trace";
#if KMEMORY_UNICODE
      k.Trace(pszWide);
#else
      k.Trace(pszNarrow);
#endif
      break;
    case 3:
      g_operation = "TraceExA";
      k.TraceExA(pszNarrow, ullOffset, ullLength);
      break;
    case 4:
      g_operation = "TraceExW";
      k.TraceExW(pszWide, ullOffset, ullLength);
      break;
    case 5:
      g_operation = "TraceEx";
#if KMEMORY_UNICODE
      k.TraceEx(pszWide, ullOffset, ullLength);
#else
      k.TraceEx(pszNarrow, ullOffset, ullLength);
#endif
      break;
    default:
      g_operation = "VersionTrace";
      k.VersionTrace();
      break;
  }
  Disarm();
  CheckUnchanged(i, "a trace changed the object");
}

void OpVersion(int i) {
  g_operation = "version queries";
  const KMemory& k = Obj(i);
  Expect(k.VersionMajorGet() == 1 && k.VersionMinorGet() >= 0 && k.VersionRevisionGet() >= 0,
         "version numbers");
  Expect(k.VersionDebugGet() + k.VersionReleaseGet() == 1, "Debug and Release flags");
  Expect(k.VersionDynamicGet() + k.VersionStaticGet() == 1, "Dynamic and Static flags");
  Expect(k.VersionUnicodeGet() + k.VersionAsciiGet() == 1, "Unicode and Ascii flags");
  Expect(k.VersionUnicodeGet() == (KMEMORY_UNICODE ? 1 : 0), "Unicode flag");
  Expect(k.Version32Get() == (sizeof(void*) == 4 ? 1 : 0), "32 bits flag");
  Expect(k.Version64Get() == (sizeof(void*) == 8 ? 1 : 0), "64 bits flag");
  // The kernel level: one of the four, named as such, and never above a cap in KMEMORY_CPU.
  static const char* const kLevelNames[] = {"generic", "sse4.2", "avx2", "avx512", "neon"};
  const int lLevel = k.CpuLevelGet();
  Expect(lLevel >= KMemory::CpuLevel_Generic && lLevel <= KMemory::CpuLevel_Neon, "CpuLevelGet");
  Expect(k.CpuLevelNameGet() != nullptr && strcmp(k.CpuLevelNameGet(), kLevelNames[lLevel]) == 0,
         "CpuLevelNameGet");
  if (const char* pszCap = getenv("KMEMORY_CPU")) {
    for (int lCap = 0; lCap < 5; ++lCap) {
      if (strcmp(pszCap, kLevelNames[lCap]) == 0) Expect(lLevel <= lCap, "a level above its cap");
    }
  }
  CheckUnchanged(i, "a version query changed the object");
}

void OpTypedAccess(Input& in, int i) {
  g_operation = "typed access";
  KMemory& k = Obj(i);
  const ull S = g_model[i].Size();
  // Addresses are compared as integers: nothing here is dereferenced.
  const uintptr_t uBase = reinterpret_cast<uintptr_t>(k.PointerGet());
  const ull ullIndex = in.Bit() ? HugeValue(in) : in.U16() % (S + 16);
  auto At = [&](uintptr_t uWidth) { return uBase + static_cast<uintptr_t>(ullIndex) * uWidth; };
  auto Address = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
  Expect(Address(k.PointerVoidGet(ullIndex)) == At(1), "PointerVoidGet");
  Expect(Address(k.PointerCharGet(ullIndex)) == At(1), "PointerCharGet");
  Expect(Address(k.PointerUCharGet(ullIndex)) == At(1), "PointerUCharGet");
  Expect(Address(k.PointerWCharGet(ullIndex)) == At(2), "PointerWCharGet");
  Expect(Address(k.PointerShortGet(ullIndex)) == At(2), "PointerShortGet");
  Expect(Address(k.PointerUShortGet(ullIndex)) == At(2), "PointerUShortGet");
  Expect(Address(k.PointerIntGet(ullIndex)) == At(sizeof(int)), "PointerIntGet");
  Expect(Address(k.PointerUIntGet(ullIndex)) == At(sizeof(unsigned)), "PointerUIntGet");
  Expect(Address(k.PointerLongGet(ullIndex)) == At(4), "PointerLongGet");
  Expect(Address(k.PointerULongGet(ullIndex)) == At(4), "PointerULongGet");
  Expect(Address(k.PointerLongLongGet(ullIndex)) == At(8), "PointerLongLongGet");
  Expect(Address(k.PointerULongLongGet(ullIndex)) == At(8), "PointerULongLongGet");
  Expect(Address(k(ullIndex)) == At(1), "operator()");
  if (ullIndex < S) {
    // A byte written through operator[] and one element read back through its typed pointer.
    const unsigned char ucByte = GenByte(in);
    k[ullIndex] = ucByte;
    g_model[i].v[ullIndex] = ucByte;
    Expect(*k.PointerUCharGet(ullIndex) == ucByte, "operator[] and PointerUCharGet");
    if (ullIndex % 8 == 0 && ullIndex + 8 <= S) {
      ull ullValue;
      memcpy(&ullValue, &g_model[i].v[ullIndex], 8);
      Expect(*k.PointerULongLongGet(ullIndex / 8) == ullValue, "PointerULongLongGet's element");
    }
  }
  CheckUnchanged(i, "typed access");
}

// The unsigned integer of a value's width, to hold its bits.
template <size_t N>
struct BitsOf;
template <>
struct BitsOf<1> {
  typedef uint8_t Type;
};
template <>
struct BitsOf<2> {
  typedef uint16_t Type;
};
template <>
struct BitsOf<4> {
  typedef uint32_t Type;
};
template <>
struct BitsOf<8> {
  typedef uint64_t Type;
};

// One checked value of type T: a Get (sometimes with nowhere to store) or a Set, at an offset
// near the end, at any offset or past the end, in either byte order or in one that is neither.
template <typename T>
void OpValueOf(Input& in, int i, int (KMemory::*pGet)(T*, ull, int) const,
               int (KMemory::*pSet)(T, ull, int), const char* pszGet, const char* pszSet) {
  typedef typename BitsOf<sizeof(T)>::Type Bits;
  constexpr size_t N = sizeof(T);
  const ull S = g_model[i].Size();
  const ull ullOffset = in.Bit() ? GenOffset(in, S) : (S >= N ? S - N : 0) + in.U8() % 3;
  const unsigned char ucOrder = in.U8() % 8;
  const int lOrder = ucOrder < 3    ? KMemory::ByteOrder_Little
                     : ucOrder < 6  ? KMemory::ByteOrder_Big
                     : ucOrder == 6 ? 2
                                    : -1;
  const bool bOrderKnown = lOrder == KMemory::ByteOrder_Little || lOrder == KMemory::ByteOrder_Big;
  const bool bFits = ullOffset <= S && N <= S - ullOffset;
  // The byte of the value's k-th lowest eight bits is at ullOffset + At(k).
  auto At = [&](size_t k) {
    return static_cast<size_t>(ullOffset) + (lOrder == 1 ? N - 1 - k : k);
  };
  if (in.Bit()) {
    const bool bNull = in.U8() % 16 == 0;
    T value;
    memset(&value, 0xA5, sizeof(value));
    g_operation = pszGet;
    const int lResult = (Obj(i).*pGet)(bNull ? nullptr : &value, ullOffset, lOrder);
    const int lExpected = bNull || !bOrderKnown ? kParameter : bFits ? kNone : kOffsetLimit;
    Expect(lResult == lExpected, "the result of a checked Get");
    if (!bNull) {
      Bits want = 0;
      if (lExpected == kNone) {
        for (size_t k = 0; k < N; ++k)
          want |= static_cast<Bits>(Bits{g_model[i].v[At(k)]} << (8 * k));
      }
      Bits got;
      memcpy(&got, &value, N);
      Expect(got == want, "the value a checked Get stored");
    }
  } else {
    Bits bits = 0;
    for (size_t k = 0; k < N; ++k) bits |= static_cast<Bits>(Bits{in.U8()} << (8 * k));
#if defined(__i386__) && !defined(__SSE2_MATH__)
    // A float or double passed by value goes through the x87 unit here, which quiets a
    // signaling NaN before the member sees it: only quiet NaNs are passed.
    if (std::is_floating_point<T>::value) {
      const int kMantissaBits = N == 4 ? 23 : 52;
      const Bits kExponent = static_cast<Bits>(((Bits{1} << (8 * N - 1 - kMantissaBits)) - 1)
                                               << kMantissaBits);
      const Bits kQuiet = static_cast<Bits>(Bits{1} << (kMantissaBits - 1));
      if ((bits & kExponent) == kExponent && (bits & (kQuiet - 1 + kQuiet)) != 0) bits |= kQuiet;
    }
#endif
    T value;
    memcpy(&value, &bits, N);
    g_operation = pszSet;
    const int lResult = (Obj(i).*pSet)(value, ullOffset, lOrder);
    const int lExpected = !bOrderKnown ? kParameter : bFits ? kNone : kOffsetLimit;
    Expect(lResult == lExpected, "the result of a checked Set");
    if (lExpected == kNone) {
      for (size_t k = 0; k < N; ++k)
        g_model[i].v[At(k)] = static_cast<unsigned char>(bits >> (8 * k));
    }
  }
  CheckUnchanged(i, "the bytes after a checked value");
}

// One checked-value operation of type T, named Value<Name>Get and Value<Name>Set.
#define KMEMORY_FUZZ_VALUE(T, Name)                                              \
  OpValueOf<T>(in, i, &KMemory::Value##Name##Get, &KMemory::Value##Name##Set, \
               "Value" #Name "Get", "Value" #Name "Set")

void OpValue(Input& in, int i) {
  switch (in.U8() % 10) {
    case 0: KMEMORY_FUZZ_VALUE(uint8_t, UInt8); break;
    case 1: KMEMORY_FUZZ_VALUE(int8_t, Int8); break;
    case 2: KMEMORY_FUZZ_VALUE(uint16_t, UInt16); break;
    case 3: KMEMORY_FUZZ_VALUE(int16_t, Int16); break;
    case 4: KMEMORY_FUZZ_VALUE(uint32_t, UInt32); break;
    case 5: KMEMORY_FUZZ_VALUE(int32_t, Int32); break;
    case 6: KMEMORY_FUZZ_VALUE(uint64_t, UInt64); break;
    case 7: KMEMORY_FUZZ_VALUE(int64_t, Int64); break;
    case 8: KMEMORY_FUZZ_VALUE(float, Float); break;
    default: KMEMORY_FUZZ_VALUE(double, Double); break;
  }
}

#undef KMEMORY_FUZZ_VALUE

// Blocks handed over without a copy: released by one object and adopted by another (or the
// same one), a fresh block from BlockAllocate adopted, or an object offered its own block.
void OpHandover(Input& in, int i) {
  const int j = in.U8() % kObjects;
  switch (in.U8() % 3) {
    case 0: {
      g_operation = "BlockRelease";
      const Model released = g_model[i];
      const bool bSizeWanted = in.Bit();
      ull ullSize = 99;
      void* p = Obj(i).BlockRelease(bSizeWanted ? &ullSize : nullptr);
      if (bSizeWanted) Expect(ullSize == released.Size(), "the size released");
      Expect((p != nullptr) == released.bBlock, "a block released by a free object, or none");
      if (p != nullptr && released.Size() != 0 && released.unknown.empty()) {
        Expect(memcmp(p, released.v.data(), released.v.size()) == 0, "the bytes released");
      }
      g_model[i].SetFree();
      CheckUnchanged(i, "the object after BlockRelease");
      g_operation = "BlockAdopt";
      if (p == nullptr) {
        Expect(Obj(j).BlockAdopt(nullptr, 0) == kParameter, "BlockAdopt of no block");
        CheckUnchanged(j, "the object after BlockAdopt of no block");
        return;
      }
      Expect(Obj(j).BlockAdopt(p, released.Size()) == kNone, "BlockAdopt of a released block");
      g_model[j] = released;
      CheckUnchanged(j, "the object after BlockAdopt of a released block");
      return;
    }
    case 1: {
      g_operation = "BlockAllocate and BlockAdopt";
      Bytes bytes(in.U8() % 40);
      for (auto& uc : bytes) uc = GenByte(in);
      void* p = KMemory::BlockAllocate(bytes.size());
      Expect(p != nullptr, "BlockAllocate refused a small block");
      if (!bytes.empty()) memcpy(p, bytes.data(), bytes.size());
      Expect(Obj(j).BlockAdopt(p, bytes.size()) == kNone, "BlockAdopt of a fresh block");
      g_model[j].SetEmpty();
      g_model[j].v = bytes;
      CheckUnchanged(j, "the object after BlockAdopt of a fresh block");
      return;
    }
    default: {
      g_operation = "BlockAdopt of the object's own block";
      if (!g_model[j].bBlock) return;
      Expect(Obj(j).BlockAdopt(Obj(j).PointerGet(), g_model[j].Size()) == kSpaceConflict,
             "BlockAdopt of the object's own block");
      CheckUnchanged(j, "the object after BlockAdopt of its own block");
      return;
    }
  }
}

// Whole objects: move assignment (into itself too) and construction, ObjectSwap and swap, and
// the comparisons of the workspaces.
void OpObjects(Input& in, int i) {
  const int j = in.U8() % kObjects;
  switch (in.U8() % 4) {
    case 0: {
      g_operation = "move assignment";
      KMemory& kTarget = Obj(j);
      kTarget = std::move(Obj(i));
      if (i != j) {
        g_model[j] = g_model[i];
        g_model[i].SetFree();
      }
      break;
    }
    case 1: {
      g_operation = "move construction";
      const Model moved = g_model[i];
      KMemory kMoved(std::move(Obj(i)));
      g_model[i].SetFree();
      CheckUnchanged(i, "the source of a move construction");
      Expect(kMoved.ObjectStatusGet() == moved.Status() && kMoved.SizeGet() == moved.Size(),
             "the object moved into");
      Obj(i) = std::move(kMoved);
      g_model[i] = moved;
      break;
    }
    case 2: {
      g_operation = "ObjectSwap";
      if (in.Bit()) {
        Obj(i).ObjectSwap(Obj(j));
      } else {
        swap(Obj(i), Obj(j));
      }
      std::swap(g_model[i], g_model[j]);
      break;
    }
    default: {
      g_operation = "comparisons";
      const Model& a = g_model[i];
      const Model& b = g_model[j];
      if (!a.unknown.empty() || !b.unknown.empty()) break;
      const int lWant = a.v < b.v ? -1 : a.v == b.v ? 0 : 1;
      Expect(Obj(i).ObjectCompare(Obj(j)) == lWant, "ObjectCompare");
      Expect((Obj(i) == Obj(j)) == (lWant == 0), "operator==");
      Expect((Obj(i) != Obj(j)) == (lWant != 0), "operator!=");
      break;
    }
  }
  CheckUnchanged(i, "an object after a move, swap or comparison");
  CheckUnchanged(j, "an object after a move, swap or comparison");
}

void OpReceiver(Input& in) {
  switch (in.U8() % 3) {
    case 0: KMemoryDebugReceiverSet(&Receive, &g_lContextA); break;
    case 1: KMemoryDebugReceiverSet(&Receive, &g_lContextB); break;
    default: KMemoryDebugReceiverSet(&Silent, nullptr); break;
  }
}

// ---- Properties --------------------------------------------------------------------------

// A repeated insertion, then the suppression with the same arguments over the grown range.
void OpInsertEachUndone(Input& in, int i) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const ull ullSpace = 1 + in.U8() % 70;
  const ull ullInterval = 1 + (in.Bit() ? in.U16() % 300 : in.U8() % 9);
  const int bFirst = in.Bit() ? 1 : 0;
  const ull ullOffset = S != 0 ? in.U32() % (S + 1) : 0;
  const bool bToEnd = in.Bit();
  const ull ullLength = bToEnd ? kEnd : in.U32() % (S - ullOffset + 1);
  const unsigned char ucByte = GenByte(in);
  ull ullInserted = 0, ullRemoved = 0;
  g_operation = "SpaceInsertEach, then SpaceSuppressEach (property)";
  const int lInserted = Obj(i).SpaceInsertEach(&ullInserted, ullSpace, ullInterval, bFirst, ucByte,
                                               ullOffset, ullLength);
  if (lInserted != kNone) {
    Expect(lInserted == kAllocation, "a repeated insertion failed on a range inside");
    CheckUnchanged(i, "a refused repeated insertion changed the object");
    return;
  }
  const ull ullGrown = bToEnd ? kEnd : ullLength + ullInserted * ullSpace;
  const int lRemoved = Obj(i).SpaceSuppressEach(&ullRemoved, ullSpace, ullInterval, bFirst,
                                                ullOffset, ullGrown);
  Expect(lRemoved == kNone, "the matching suppression failed");
  Expect(ullRemoved == ullInserted, "the suppression removed another number of spaces");
  CheckUnchanged(i, "the suppression did not undo the insertion");
}

// A swap, then the swap that puts every byte back.
void OpSwapTwice(Input& in, int i) {
  g_operation = "swap applied twice (property)";
  const ull S = g_model[i].Size();
  const ull ullFirst = GenOffset(in, S);
  const ull ullSecond = GenOffset(in, S);
  const ull ullFirstSize = GenLength(in, S, ullFirst) % 700;
  const ull ullSecondSize = in.Bit() ? ullFirstSize : GenLength(in, S, ullSecond) % 700;
  const unsigned char ucForm = in.U8() % 3;
  Describe("swap applied twice (property): form %d, %llu, %llu, %llu, %llu on %llu bytes",
           ucForm, ullFirst, ullFirstSize, ullSecond, ullSecondSize, S);
  if (ucForm == 0) {
    const ull ullUnit = 1 + in.U8() % 9;
    const bool bSymetric = in.Bit();
    for (int lPass = 0; lPass < 2; ++lPass) {
      const int lResult = bSymetric ? Obj(i).SpaceSwapSymetric(ullUnit, ullFirst, ullFirstSize)
                                    : Obj(i).SpaceSwapAdjacent(ullUnit, ullFirst, ullFirstSize);
      if (lResult != kNone) break;
    }
  } else if (ucForm == 1) {
    for (int lPass = 0; lPass < 2; ++lPass) {
      if (Obj(i).SpaceSwap(ullFirst, ullSecond, ullFirstSize) != kNone) break;
    }
  } else if (Obj(i).SpaceSwap(ullFirst, ullFirstSize, ullSecond, ullSecondSize) == kNone &&
             ullFirst != ullSecond) {
    // The ranges now sit with their lengths exchanged: the lower span holds the upper range.
    const ull ullLow = ullFirst < ullSecond ? ullFirst : ullSecond;
    const ull ullLowSize = ullFirst < ullSecond ? ullFirstSize : ullSecondSize;
    const ull ullHigh = ullFirst < ullSecond ? ullSecond : ullFirst;
    const ull ullHighSize = ullFirst < ullSecond ? ullSecondSize : ullFirstSize;
    const ull ullNewHigh = ullLow + ullHighSize + (ullHigh - ullLow - ullLowSize);
    // Skipped where the inverse has no range to name: an empty range now right behind the
    // other (the swap moved nothing) or at the end offset (End, not Inside).
    if (ullNewHigh != ullLow && ullNewHigh < S) {
      Expect(Obj(i).SpaceSwap(ullLow, ullHighSize, ullNewHigh, ullLowSize) == kNone,
             "the second swap failed");
    } else {
      Model swapped;
      ModelSwap(g_model[i], ullFirst, ullFirstSize, ullSecond, ullSecondSize, &swapped);
      if (!Matches(i, swapped)) FailState(i, swapped, "wrong state after the first swap");
      Adopt(i, swapped);
    }
  }
  CheckUnchanged(i, "the second swap did not restore the bytes");
}

// A move, then the move that puts the range back.
void OpMoveBack(Input& in, int i) {
  g_operation = "move and its opposite (property)";
  const ull S = g_model[i].Size();
  const ull ullSource = GenOffset(in, S);
  const ull ullSize = GenLength(in, S, ullSource) % 1500;
  const ull ullDestination = GenOffset(in, S);
  if (Obj(i).SpaceMove(ullSize, ullDestination, ullSource) == kNone && ullSize != 0 &&
      ullDestination != ullSource && ullDestination != ullSource + ullSize) {
    const int lBack = ullDestination > ullSource
                          ? Obj(i).SpaceMove(ullSize, ullSource, ullDestination - ullSize)
                          : Obj(i).SpaceMove(ullSize, ullSource + ullSize, ullDestination);
    Expect(lBack == kNone, "the opposite move failed");
  }
  CheckUnchanged(i, "the opposite move did not restore the bytes");
}

// ------------------------------------------------------------------------------------------

void RunOne(Input& in) {
  const int i = in.U8() % kObjects;
  const Operation op = static_cast<Operation>(in.U8() % kOpCount);
  switch (op) {
    case kOpStatus: OpStatus(in, i); break;
    case kOpSizeSet: OpSizeSet(in, i); break;
    case kOpConstruct: OpConstruct(in, i); break;
    case kOpAssign: OpAssign(in, i); break;
    case kOpAppend: OpAppend(in, i); break;
    case kOpByteCopy: OpByteCopy(in, i); break;
    case kOpBlockCopy: OpBlockCopy(in, i); break;
    case kOpCopyExact: OpCopyExact(in, i); break;
    case kOpBlockCopyTo: OpBlockCopyTo(in, i); break;
    case kOpFill: OpFill(in, i); break;
    case kOpBlockFill: OpBlockFill(in, i); break;
    case kOpByteFind:
    case kOpBytesFind:
    case kOpBlockFind:
    case kOpBlocksFind: OpFind(in, i, op, false); break;
    case kOpByteFindLast: OpFind(in, i, kOpByteFind, true); break;
    case kOpBytesFindLast: OpFind(in, i, kOpBytesFind, true); break;
    case kOpBlockFindLast: OpFind(in, i, kOpBlockFind, true); break;
    case kOpBlocksFindLast: OpFind(in, i, kOpBlocksFind, true); break;
    case kOpByteCount:
    case kOpBytesCount:
    case kOpBlockCount:
    case kOpBlocksCount: OpCount(in, i, op); break;
    case kOpByteSubstitute:
    case kOpBytesSubstitute: OpBytesSubstitute(in, i, op); break;
    case kOpBlockSubstitute:
    case kOpBlocksSubstitute:
    case kOpBlockSuppress:
    case kOpBlocksSuppress: OpBlockReplace(in, i, op, false); break;
    case kOpBlockSubstituteFirst: OpBlockReplace(in, i, kOpBlockSubstitute, true); break;
    case kOpBlocksSubstituteFirst: OpBlockReplace(in, i, kOpBlocksSubstitute, true); break;
    case kOpBlockSuppressFirst: OpBlockReplace(in, i, kOpBlockSuppress, true); break;
    case kOpBlocksSuppressFirst: OpBlockReplace(in, i, kOpBlocksSuppress, true); break;
    case kOpValue: OpValue(in, i); break;
    case kOpHandover: OpHandover(in, i); break;
    case kOpObjects: OpObjects(in, i); break;
    case kOpByteSuppress:
    case kOpBytesSuppress: OpBytesSuppress(in, i, op); break;
    case kOpInsert: OpInsert(in, i); break;
    case kOpInsertEach: OpInsertEach(in, i); break;
    case kOpSpaceSuppress: OpSpaceSuppress(in, i); break;
    case kOpSpaceSuppressEach: OpSpaceSuppressEach(in, i); break;
    case kOpMove: OpMove(in, i); break;
    case kOpSwap: OpSwap(in, i); break;
    case kOpSwapUnits: OpSwapUnits(in, i); break;
    case kOpTrace: OpTrace(in, i); break;
    case kOpVersion: OpVersion(i); break;
    case kOpTypedAccess: OpTypedAccess(in, i); break;
    case kOpReceiver: OpReceiver(in); break;
    case kOpInsertEachUndone: OpInsertEachUndone(in, i); break;
    case kOpSwapTwice: OpSwapTwice(in, i); break;
    case kOpBytesFindEach:
    case kOpBlockFindEach:
    case kOpBlocksFindEach: OpFindEach(in, i, op); break;
    default: OpMoveBack(in, i); break;
  }
  g_operation = "after an operation";
  for (int j = 0; j < kObjects; ++j) {
    CheckUnchanged(j, "an object changed outside its operation");
    if (g_model[j].Size() > kTrimSize) {
      Obj(j).Free();
      g_model[j] = Model();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* pucData, size_t uSize) {
  static const bool bReceiverSet = [] {
    KMemoryDebugReceiverSet(&Receive, &g_lContextA);
    return true;
  }();
  (void)bReceiverSet;
  KMemoryDebugReceiverSet(&Receive, &g_lContextA);

  Input in(pucData, uSize);
  for (int i = 0; i < kObjects; ++i) {
    new (g_aucStorage[i]) KMemory();
    g_model[i] = Model();
  }
  // Each object starts with a few hundred bytes from a short seed, so that patterns recur.
  for (int i = 0; i < kObjects; ++i) {
    const size_t uLength = in.U16() % 1100;
    Bytes seed(1 + in.U8() % 7);
    for (auto& uc : seed) uc = GenByte(in);
    Bytes content(uLength);
    for (size_t j = 0; j < uLength; ++j) content[j] = seed[j % seed.size()];
    if (uLength != 0 && Obj(i).BlockCopyExact(content.data(), uLength) == kNone) {
      g_model[i].bBlock = true;
      g_model[i].v = content;
    }
    g_operation = "setup";
    CheckUnchanged(i, "setup");
  }
  for (int lOperations = 0; lOperations < kMaxOperations && !in.Empty(); ++lOperations) {
    RunOne(in);
  }
  for (int i = 0; i < kObjects; ++i) Obj(i).~KMemory();
  return 0;
}
