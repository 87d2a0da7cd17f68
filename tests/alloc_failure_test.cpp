// Every member that allocates, run with its 1st, 2nd, 3rd, ... heap request refused in turn.
// This program replaces malloc, calloc and realloc (and free, to count the blocks alive): while
// a member runs, the n-th request it makes gets a null pointer. After each refusal the outcome
// must be one the header allows: the member's full success (a refusal it can do without, such
// as a diagnostic line's buffer), ErrorCode_Allocation with the objects and out-values exactly
// as they were, or the partial outcome the header states for that member. No block may leak.
//
// The replacement forwards to the C library's own allocator (glibc's __libc_ entry points).
// AddressSanitizer brings its own allocator, which a replacement would bypass: there the suite
// is skipped.

#include <gtest/gtest.h>
#include <stddef.h>

#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "k_memory.h"
#include "support/test_support.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KMEMORY_TEST_MALLOC_REPLACED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define KMEMORY_TEST_MALLOC_REPLACED 0
#endif
#endif
#if !defined(KMEMORY_TEST_MALLOC_REPLACED)
#if defined(__GLIBC__) || defined(__linux__)
#define KMEMORY_TEST_MALLOC_REPLACED 1
#else
#define KMEMORY_TEST_MALLOC_REPLACED 0
#endif
#endif

namespace {

// The heap's state while a member runs. Single-threaded: only the member runs in between.
bool g_bArmed = false;
unsigned long g_ulRequests = 0;  // requests made since armed
unsigned long g_ulRefuse = 0;    // the request to refuse, counted from 1; 0: none
long g_lBlocksAlive = 0;         // blocks obtained minus blocks freed, since armed

#if KMEMORY_TEST_MALLOC_REPLACED
bool RefuseThisRequest() {
  if (!g_bArmed) return false;
  ++g_ulRequests;
  return g_ulRequests == g_ulRefuse;
}
#endif

}  // namespace

#if KMEMORY_TEST_MALLOC_REPLACED
extern "C" {
void* __libc_malloc(size_t uSize);
void* __libc_calloc(size_t uCount, size_t uSize);
void* __libc_realloc(void* p, size_t uSize);
void __libc_free(void* p);

void* malloc(size_t uSize) {
  if (RefuseThisRequest()) return nullptr;
  void* p = __libc_malloc(uSize);
  if (g_bArmed && p != nullptr) ++g_lBlocksAlive;
  return p;
}

void* calloc(size_t uCount, size_t uSize) {
  if (RefuseThisRequest()) return nullptr;
  void* p = __libc_calloc(uCount, uSize);
  if (g_bArmed && p != nullptr) ++g_lBlocksAlive;
  return p;
}

void* realloc(void* p, size_t uSize) {
  if (RefuseThisRequest()) return nullptr;
  void* pNew = __libc_realloc(p, uSize);
  if (g_bArmed && p == nullptr && pNew != nullptr) ++g_lBlocksAlive;
  if (g_bArmed && p != nullptr && uSize == 0 && pNew == nullptr) --g_lBlocksAlive;
  return pNew;
}

void free(void* p) {
  if (g_bArmed && p != nullptr) --g_lBlocksAlive;
  __libc_free(p);
}
}  // extern "C"
#endif

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;
using kmemory_test::BytesOfText;
using kmemory_test::Load;

constexpr int kNone = KMemory::ErrorCode_None;
constexpr int kAllocation = KMemory::ErrorCode_Allocation;
constexpr unsigned long long kToEnd = KMemory::SizeToEnd;

// What a member left: its result, an out-value, and both objects.
struct Outcome {
  int lCode = -1;
  unsigned long long ullOut = 0;
  int lStatus = 0, lOtherStatus = 0;
  Bytes bytes, otherBytes;

  bool operator==(const Outcome& other) const {
    return lCode == other.lCode && ullOut == other.ullOut && lStatus == other.lStatus &&
           lOtherStatus == other.lOtherStatus && bytes == other.bytes &&
           otherBytes == other.otherBytes;
  }
};

std::string Describe(const Outcome& outcome) {
  return "code " + std::to_string(outcome.lCode) + ", out " + std::to_string(outcome.ullOut) +
         ", status " + std::to_string(outcome.lStatus) + " \"" +
         std::string(outcome.bytes.begin(), outcome.bytes.end()) + "\", other status " +
         std::to_string(outcome.lOtherStatus) + " \"" +
         std::string(outcome.otherBytes.begin(), outcome.otherBytes.end()) + "\"";
}

// The state an object starts from: free, empty, or holding these bytes.
struct Start {
  enum Kind { Free, Empty, Bytes } kind;
  const char* pszBytes;
};
constexpr Start kFree{Start::Free, nullptr};
constexpr Start kEmpty{Start::Empty, nullptr};
Start Holding(const char* pszBytes) { return Start{Start::Bytes, pszBytes}; }

void Prepare(KMemory& kMem, const Start& start) {
  kMem.Free();
  if (start.kind == Start::Empty) kMem.Empty();
  if (start.kind == Start::Bytes) Load(kMem, BytesOfText(start.pszBytes));
}

// A member call on kMem (kOther is a second object for the members that take one); it
// returns the result code and may store an out-value in *pullOut.
using Call = std::function<int(KMemory& kMem, KMemory& kOther, unsigned long long* pullOut)>;

// A partial outcome the header allows for a refusal: judged from the state before the call,
// the outcome and the outcome without refusal.
using Partial =
    std::function<bool(const Outcome& before, const Outcome& seen, const Outcome& full)>;

// A refused shrink after the bytes were moved: the result code, the out-value the full
// outcome stores, the size unchanged, and the full outcome's bytes in front.
bool ShrinkRefused(const Outcome& before, const Outcome& seen, const Outcome& full) {
  return seen.lCode == kAllocation && seen.ullOut == full.ullOut &&
         seen.lStatus == before.lStatus && seen.bytes.size() == before.bytes.size() &&
         Bytes(seen.bytes.begin(), seen.bytes.begin() + full.bytes.size()) == full.bytes &&
         seen.otherBytes == before.otherBytes;
}

// A refused zero-byte block after the old one went: the object is free, the out-value the
// full outcome stores.
bool LeftFree(const Outcome& before, const Outcome& seen, const Outcome& full) {
  return seen.lCode == kAllocation && seen.ullOut == full.ullOut &&
         seen.lStatus == KMemory::ObjectStatus_Free && seen.otherBytes == before.otherBytes;
}

// The constructors and copies report nothing: a refusal leaves the object free.
bool FreeWithoutCode(const Outcome& before, const Outcome& seen, const Outcome& full) {
  (void)full;
  return seen.lStatus == KMemory::ObjectStatus_Free && seen.otherBytes == before.otherBytes;
}

struct Case {
  const char* name;
  Start start, other;
  Call call;
  Partial partial;  // null: no partial outcome allowed
};

// Constructs a new object in kMem's place, so that the constructors' own requests are the
// only ones made while armed; the result code is 0.
template <typename... Args>
int Reconstruct(KMemory& kMem, Args&&... args) {
  kMem.~KMemory();
  new (&kMem) KMemory(std::forward<Args>(args)...);
  return kNone;
}

KMemory::SC_BLOCK g_aBlocks[] = {{"ab", 2}, {"c", 1}};

// A workspace past the sizes that the move and the swap set aside on the stack.
const std::string g_long = [] {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}();

const Case g_aCases[] = {
    // Sizing, construction and copies.
    {"SizeSet grows", Holding("abc"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.SizeSet(40, 'x'); }, nullptr},
    {"SizeSet grows a free object", kFree, kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.SizeSet(5, "xy", 2); }, nullptr},
    {"SizeSet grows with a pattern from the workspace", Holding("abcdef"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) {
       return k.SizeSet(20, k.PointerUCharGet(1), 3);
     },
     nullptr},
    {"SizeSet shrinks with a fill", Holding("abcdef"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.SizeSet(2, 'z'); },
     [](const Outcome& before, const Outcome& seen, const Outcome&) {
       return seen.lCode == kAllocation && seen.bytes == BytesOfText("abzzzz") &&
              seen.lStatus == before.lStatus;
     }},
    {"SizeSet to zero", Holding("abc"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.SizeSet(0); }, LeftFree},
    {"Empty", Holding("abc"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.Empty(); }, LeftFree},
    {"Empty on a free object", kFree, kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.Empty(); }, nullptr},
    {"constructor with a size and a pattern", Holding("abc"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return Reconstruct(k, 7ull, "xy", 2ull); },
     FreeWithoutCode},
    {"constructor from a block", Holding("abc"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return Reconstruct(k, "hello", 5ull); },
     FreeWithoutCode},
    {"copy constructor", Holding("abc"), Holding("other"),
     [](KMemory& k, KMemory& o, unsigned long long*) {
       const KMemory& kSource = o;
       return Reconstruct(k, kSource);
     },
     FreeWithoutCode},
    {"assignment", Holding("abc"), Holding("other bytes"),
     [](KMemory& k, KMemory& o, unsigned long long*) {
       k = o;
       return kNone;
     },
     // A refused copy of bytes leaves the object as it was: the code is the only difference.
     [](const Outcome& before, const Outcome& seen, const Outcome&) {
       return seen.bytes == before.bytes && seen.lStatus == before.lStatus;
     }},
    {"assignment of an empty object", Holding("abc"), kEmpty,
     [](KMemory& k, KMemory& o, unsigned long long*) {
       k = o;
       return kNone;
     },
     [](const Outcome& before, const Outcome& seen, const Outcome& full) {
       return FreeWithoutCode(before, seen, full) ||
              (seen.bytes == before.bytes && seen.lStatus == before.lStatus);
     }},
    {"append another object", Holding("abc"), Holding("de"),
     [](KMemory& k, KMemory& o, unsigned long long*) {
       k += o;
       return kNone;
     },
     [](const Outcome& before, const Outcome& seen, const Outcome&) {
       return seen.bytes == before.bytes && seen.lStatus == before.lStatus;
     }},
    {"append itself", Holding("abc"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) {
       k += k;
       return kNone;
     },
     [](const Outcome& before, const Outcome& seen, const Outcome&) {
       return seen.bytes == before.bytes && seen.lStatus == before.lStatus;
     }},

    // Copy and fill.
    {"BlockCopy from the workspace", Holding("abcdef"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) {
       return k.BlockCopy(k.PointerUCharGet(0), 4, 2);
     },
     nullptr},
    {"ByteCopyExact", Holding("abcdef"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.ByteCopyExact('q'); }, nullptr},
    {"ByteCopyExact on a free object", kFree, kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.ByteCopyExact('q'); }, nullptr},
    {"BlockCopyExact grows", Holding("ab"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.BlockCopyExact("123456", 6); },
     nullptr},
    {"BlockCopyExact from the workspace", Holding("abcdef"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) {
       return k.BlockCopyExact(k.PointerUCharGet(2), 3);
     },
     nullptr},
    {"BlockFill from the workspace", Holding("abcdefgh"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) {
       return k.BlockFill(k.PointerUCharGet(0), 3, 2, kToEnd);
     },
     nullptr},

    // Substitution and suppression.
    {"BytesSubstitute with the set in the workspace", Holding("abcabc"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) {
       return k.BytesSubstitute(p, 'x', k.PointerUCharGet(0), 2, 0, kToEnd);
     },
     nullptr},
    {"BlockSubstitute grows", Holding("abcabc"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) {
       return k.BlockSubstitute(p, "1234", 4, "b", 1, 0, kToEnd);
     },
     nullptr},
    {"BlockSubstitute with patterns from the workspace", Holding("abcabc"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) {
       return k.BlockSubstitute(p, k.PointerUCharGet(3), 3, k.PointerUCharGet(1), 1, 0, kToEnd);
     },
     nullptr},
    {"BlocksSubstitute", Holding("abcxabc"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) {
       return k.BlocksSubstitute(p, "-", 1, g_aBlocks, 2, 0, kToEnd);
     },
     nullptr},
    {"BlockSubstitute to nothing", Holding("abab"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) {
       return k.BlockSubstitute(p, nullptr, 0, "ab", 2, 0, kToEnd);
     },
     LeftFree},
    {"ByteSuppress in part", Holding("abacada"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) { return k.ByteSuppress(p, 'a', 1, 4); },
     ShrinkRefused},
    // Every byte removed: the object ends empty and the call succeeds, whatever the heap does.
    {"ByteSuppress of the whole workspace", Holding("aaaa"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) {
       return k.ByteSuppress(p, 'a', 0, kToEnd);
     },
     nullptr},
    {"BytesSuppress of the whole workspace", Holding("abab"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) {
       return k.BytesSuppress(p, "ab", 2, 0, kToEnd);
     },
     nullptr},
    {"BytesSuppress with the set in the workspace", Holding("abcabcd"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) {
       return k.BytesSuppress(p, k.PointerUCharGet(1), 2, 0, kToEnd);
     },
     ShrinkRefused},
    {"BytesSuppress of the whole workspace with the set in it", Holding("abba"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) {
       return k.BytesSuppress(p, k.PointerUCharGet(0), 2, 0, kToEnd);
     },
     nullptr},
    {"BlockSuppress", Holding("xabyab"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) {
       return k.BlockSuppress(p, "ab", 2, 0, kToEnd);
     },
     nullptr},
    {"BlocksSuppress of everything", Holding("abcab"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) {
       unsigned long long ullWeight = 0;
       return k.BlocksSuppress(p, &ullWeight, g_aBlocks, 2, 0, kToEnd);
     },
     LeftFree},

    // Insertion.
    {"SpaceInsert", Holding("abcd"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.SpaceInsert(3, 1, '-'); }, nullptr},
    {"BlockInsert from the workspace", Holding("abcd"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) {
       return k.BlockInsert(k.PointerUCharGet(1), 3, 2);
     },
     nullptr},
    {"SpaceInsert with a pattern on a free object", kFree, kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.SpaceInsert(5, 0, "xy", 2); },
     nullptr},
    {"ByteCat", Holding("abc"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.ByteCat('!'); }, nullptr},
    {"SpaceCat from the workspace", Holding("abc"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) {
       return k.SpaceCat(5, k.PointerUCharGet(0), 2);
     },
     nullptr},
    {"BlockCat", Holding("abc"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.BlockCat("defg", 4); }, nullptr},
    {"SpaceInsertEach with a pattern from the workspace", Holding("abcdefghij"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) {
       return k.SpaceInsertEach(p, 2, 3, 1, k.PointerUCharGet(0), 2, 0, kToEnd);
     },
     nullptr},
    {"ByteInsertEach", Holding("abcdefghij"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) {
       return k.ByteInsertEach(p, '-', 2, 0, 1, kToEnd);
     },
     nullptr},
    {"BlockInsertEach", Holding("abcdefghij"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) {
       return k.BlockInsertEach(p, "<>", 2, 4, 1, 0, kToEnd);
     },
     nullptr},

    // Space suppression, move and swap.
    {"SpaceSuppress in part", Holding("abcdefgh"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.SpaceSuppress(2, 3); },
     ShrinkRefused},
    {"SpaceSuppress of the whole workspace", Holding("abcd"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.SpaceSuppress(0, kToEnd); },
     LeftFree},
    {"SpaceSuppressEach", Holding("ab-cd-ef-gh"), kFree,
     [](KMemory& k, KMemory&, unsigned long long* p) {
       return k.SpaceSuppressEach(p, 1, 2, 0, 0, kToEnd);
     },
     ShrinkRefused},
    {"SpaceMove", Holding(g_long.c_str()), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.SpaceMove(900, 2000, 10); },
     nullptr},
    {"SpaceSwap of unequal lengths", Holding(g_long.c_str()), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.SpaceSwap(0, 700, 1000, 300); },
     nullptr},
    {"SpaceSwap of intersecting ranges", Holding("abcdefgh"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) { return k.SpaceSwap(0, 3, 2, 3); }, nullptr},

    // The trace and version text: a refused buffer loses a line, never the object.
    {"TraceExW", Holding("abcdefghijklmnopqrstuvwxyz"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) {
       k.TraceExW(L"label\u00e9", 2, kToEnd);
       return kNone;
     },
     nullptr},
    {"TraceA", Holding("abc"), kFree,
     [](KMemory& k, KMemory&, unsigned long long*) {
       k.TraceA("label");
       return kNone;
     },
     nullptr},
    {"VersionTrace", kEmpty, kFree,
     [](KMemory& k, KMemory&, unsigned long long*) {
       k.VersionTrace();
       return kNone;
     },
     nullptr},
};

// Blocks an object holds: 1 unless it is free.
long BlocksHeld(const KMemory& kMem) { return kMem.ObjectStatusFreeGet() ? 0 : 1; }

// Runs the case with request ulRefuse refused (0: none); answers how many requests it made.
unsigned long RunOnce(const Case& c, unsigned long ulRefuse, Outcome* pBefore, Outcome* pSeen) {
  KMemory kMem, kOther;
  Prepare(kMem, c.start);
  Prepare(kOther, c.other);
  *pBefore = Outcome{
      kNone, 0, kMem.ObjectStatusGet(), kOther.ObjectStatusGet(), BytesOf(kMem), BytesOf(kOther)};
  const long lHeldBefore = BlocksHeld(kMem) + BlocksHeld(kOther);
  unsigned long long ullOut = 0;
  g_ulRequests = 0;
  g_ulRefuse = ulRefuse;
  g_lBlocksAlive = 0;
  g_bArmed = true;
  const int lCode = c.call(kMem, kOther, &ullOut);
  g_bArmed = false;
  *pSeen = Outcome{lCode,         ullOut,         kMem.ObjectStatusGet(), kOther.ObjectStatusGet(),
                   BytesOf(kMem), BytesOf(kOther)};
  EXPECT_EQ(g_lBlocksAlive, BlocksHeld(kMem) + BlocksHeld(kOther) - lHeldBefore)
      << "blocks leaked or freed twice";
  return g_ulRequests;
}

void Silence(const char*, void*) {}

class AllocationFailure : public testing::Test {
 protected:
  void SetUp() override {
    if (!KMEMORY_TEST_MALLOC_REPLACED) {
      GTEST_SKIP() << "the heap functions cannot be replaced in this build (a sanitizer's "
                      "allocator, or not glibc)";
    }
    KMemoryDebugReceiverSet(&Silence, nullptr);
  }
  void TearDown() override { KMemoryDebugReceiverSet(nullptr, nullptr); }
};

TEST_F(AllocationFailure, EveryRequestRefusedInTurn) {
  for (const Case& c : g_aCases) {
    SCOPED_TRACE(c.name);
    Outcome before, full;
    const unsigned long ulRequests = RunOnce(c, 0, &before, &full);
    ASSERT_GT(ulRequests, 0u) << "the member made no heap request: is malloc replaced?";
    for (unsigned long ulRefuse = 1; ulRefuse <= ulRequests; ++ulRefuse) {
      SCOPED_TRACE("request " + std::to_string(ulRefuse) + " of " + std::to_string(ulRequests) +
                   " refused");
      Outcome seen;
      RunOnce(c, ulRefuse, &before, &seen);
      Outcome unchanged = before;
      unchanged.lCode = kAllocation;
      const bool bAllowed = seen == full || seen == unchanged ||
                            (c.partial != nullptr && c.partial(before, seen, full));
      EXPECT_TRUE(bAllowed) << "before: " << Describe(before) << "\n  seen: " << Describe(seen)
                            << "\n  full: " << Describe(full);
    }
  }
}

// The refusal the header names for the suppression of every byte: the fresh zero-byte block
// refused, the object still ends empty, keeps working, and the call succeeds.
TEST_F(AllocationFailure, SuppressionOfEveryByteEndsEmptyWhenTheZeroByteBlockIsRefused) {
  for (bool bSet : {false, true}) {
    SCOPED_TRACE(bSet ? "BytesSuppress" : "ByteSuppress");
    KMemory kMem(bSet ? "abab" : "aaaa", 4);
    unsigned long long ullCount = 0;
    g_ulRequests = 0;
    g_ulRefuse = 1;
    g_bArmed = true;
    const int lCode = bSet ? kMem.BytesSuppress(&ullCount, "ab", 2, 0, kToEnd)
                           : kMem.ByteSuppress(&ullCount, 'a', 0, kToEnd);
    g_bArmed = false;
    EXPECT_EQ(g_ulRequests, 1u);
    EXPECT_EQ(lCode, kNone);
    EXPECT_EQ(ullCount, 4u);
    EXPECT_EQ(kMem.ObjectStatusGet(), KMemory::ObjectStatus_Empty);
    EXPECT_EQ(kMem.SizeGet(), 0u);
    EXPECT_EQ(kMem.BlockCat("xy", 2), kNone);
    EXPECT_EQ(BytesOf(kMem), BytesOfText("xy"));
  }
}

}  // namespace
