// The fuzz programs' harness: the objects and their model, the checks of a call's result and
// state (with heap refusals), the argument shapes, the model rules many members share, and the
// debug channel's receivers.

#include "fuzz_harness.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <utility>

#include "heap_hook.h"

namespace kmemory_fuzz {

// ------------------------------------------------------------------------------------------
// Failure report
// ------------------------------------------------------------------------------------------

std::string g_operation;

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
// The objects and their model
// ------------------------------------------------------------------------------------------

alignas(KMemory) unsigned char g_aucStorage[kObjects][sizeof(KMemory)];
Model g_model[kObjects];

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
    case KMemory::ObjectStatus_Free:
      return "free";
    case KMemory::ObjectStatus_Empty:
      return "empty";
    case KMemory::ObjectStatus_Enable:
      return "enabled";
    default:
      return "unknown";
  }
}

[[noreturn]] void FailState(int i, const Model& m, const char* pszWhat) {
  const KMemory& k = Obj(i);
  size_t uFirst = 0;
  if (k.SizeGet() == m.Size() && !m.v.empty() && k.PointerGet() != nullptr) {
    const unsigned char* puc = static_cast<const unsigned char*>(k.PointerGet());
    while (uFirst < m.v.size() &&
           (puc[uFirst] == m.v[uFirst] || (!m.unknown.empty() && m.unknown[uFirst] != 0))) {
      ++uFirst;
    }
  }
  Fail(
      "%s: object %d is %s, %llu bytes; the model expects %s, %llu bytes (first differing byte "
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

// Makes caller bytes for an operation on object lTarget. lAvoid: an object whose workspace
// must not hold them (-1: any may).
Block GenBlock(Input& in, int lTarget, int lAvoid) {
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

namespace {

// The records of a list shaped for the start filters of the list searches: 1, 2 to 16, or 17
// to 64 records with prefixes of 1 to 6 bytes, all as long as the shortest or of mixed lengths,
// most of them taken from the target's workspace so that they occur, the others with distinct
// first bytes so that the prefixes differ.
void GenPrefixList(Input& in, int lTarget, std::vector<Block>* pBlocks) {
  const unsigned char ucPlan = in.U8();
  const size_t uCount = ucPlan % 3 == 0   ? 1
                        : ucPlan % 3 == 1 ? 2 + in.U8() % 15
                                          : 17 + in.U8() % 48;
  const size_t uShortest = 1 + (ucPlan >> 2) % 6;
  const bool bMixed = (ucPlan & 0x20) != 0;
  const Bytes& v = g_model[lTarget].v;
  pBlocks->reserve(uCount);
  for (size_t j = 0; j < uCount; ++j) {
    const size_t uLength = uShortest + (bMixed && j != 0 ? in.U8() % 9 : 0);
    Block b;
    if (v.size() >= uLength && in.U8() % 3 != 0) {
      const size_t uAt = in.U32() % (v.size() - uLength + 1);
      b.storage.assign(v.begin() + uAt, v.begin() + uAt + uLength);
    } else {
      b.storage.resize(uLength);
      for (auto& uc : b.storage) uc = GenByte(in);
      b.storage[0] = static_cast<unsigned char>(j * 37 + 11);
    }
    b.p = b.storage.data();
    b.len = uLength;
    b.before = b.storage;
    pBlocks->push_back(std::move(b));
  }
}

}  // namespace

List GenList(Input& in, int lTarget) {
  List l;
  const unsigned char ucShape = in.U8();
  const size_t uCount = (ucShape & 0xC0) == 0xC0 ? 0 : ucShape % 6;
  if ((ucShape & 0xC0) == 0xC0) GenPrefixList(in, lTarget, &l.blocks);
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
  if (ullGot != ullExpected)
    Fail("%s is %llu, the model expects %llu", pszName, ullGot, ullExpected);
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

// Every occurrence of the patterns in [uFrom, uEnd), each search resuming behind the last.
std::vector<Occurrence> Occurrences(const Bytes& v, size_t uFrom, size_t uEnd,
                                    const std::vector<Bytes>& patterns) {
  std::vector<Occurrence> found;
  size_t uAt = uFrom;
  while (uAt < uEnd) {
    const size_t uBest = kmemory_test::ListWinnerAt(v, uAt, uEnd, patterns);
    if (uBest == kmemory_test::kMissed) {
      ++uAt;
      continue;
    }
    found.push_back({uAt, patterns[uBest].size()});
    uAt += patterns[uBest].size();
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

}  // namespace kmemory_fuzz
