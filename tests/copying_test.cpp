// Objects made from a caller's block or from another object, assignment and appending: deep
// copies, the statuses left behind, and self-assignment and self-appending.

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

#include "k_memory.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;
using kmemory_test::Load;

// Puts KMemory objects into a few starting states, copies, moves, swaps or appends them, and
// compares status, bytes and block address with values recorded beforehand. Make brings a fresh
// object into a Start state, Name labels that state in failure traces, and kStarts drives the
// loops, nested where an operation has both a target and a source. The address tells the
// operations apart: a deep copy must have a different one, while a move or swap must carry the old
// one over. Expected values are therefore read before the operation runs.
enum Start { kFree, kEmpty, kThree, kFive };

// An object in one of the starting states the tables use.
void Make(KMemory& kMem, Start start) {
  switch (start) {
    case kFree:
      kMem.Free();
      break;
    // Free and empty objects both read back as no bytes, so only ObjectStatusGet tells these two
    // states apart.
    case kEmpty:
      // ASSERT_EQ needs a function returning void, and on failure it leaves Make alone; the
      // calling test carries on.
      ASSERT_EQ(kMem.Empty(), KMemory::ErrorCode_None);
      break;
    case kThree:
      Load(kMem, {7, 8, 9});
      break;
    case kFive:
      Load(kMem, {1, 2, 3, 4, 5});
      break;
  }
}

const char* Name(Start start) {
  switch (start) {
    case kFree:
      return "free";
    case kEmpty:
      return "empty";
    case kThree:
      return "3 bytes";
    // Stands for kFive and gives every path a return value. A state added to Start needs its own
    // case, or it is traced as 5 bytes.
    default:
      return "5 bytes";
  }
}

// CopyConstructorMakesADeepCopy indexes bytes 0 and 1, so a state that holds bytes needs at least
// two.
const Start kStarts[] = {kFree, kEmpty, kThree, kFive};

TEST(Copying, ConstructorFromABlock) {
  const unsigned char block[] = {4, 5, 6};
  struct {
    const char* name;
    const void* pBlock;
    // The length is judged before the pointer: a null block gives an empty object with length 0
    // but a free one with length 3.
    unsigned long long ullBlockSize;
    int lStatus;
    Bytes bytes;
  } const cases[] = {
      {"length 0 with a null block", nullptr, 0, KMemory::ObjectStatus_Empty, {}},
      {"length 0 with a block", block, 0, KMemory::ObjectStatus_Empty, {}},
      {"null block with a length", nullptr, 3, KMemory::ObjectStatus_Free, {}},
      {"a block", block, 3, KMemory::ObjectStatus_Enable, {4, 5, 6}},
      {"a block the heap refuses", block, 1ull << 62, KMemory::ObjectStatus_Free, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // In the last row the block has 3 bytes but the length is 1ull << 62, so the constructor has
    // to give up before it copies anything.
    KMemory kMem(c.pBlock, c.ullBlockSize);
    EXPECT_EQ(kMem.ObjectStatusGet(), c.lStatus);
    EXPECT_EQ(BytesOf(kMem), c.bytes);
    // Rows without bytes may have null on both sides, which would fail the inequality although
    // nothing is shared.
    if (c.lStatus == KMemory::ObjectStatus_Enable) {
      EXPECT_NE(kMem.PointerGet(), c.pBlock);
    }
  }
}

TEST(Copying, CopyConstructorMakesADeepCopy) {
  for (Start start : kStarts) {
    SCOPED_TRACE(Name(start));
    KMemory kSource;
    Make(kSource, start);
    const Bytes before = BytesOf(kSource);
    KMemory kCopy(kSource);
    EXPECT_EQ(kCopy.ObjectStatusGet(), kSource.ObjectStatusGet());
    EXPECT_EQ(BytesOf(kCopy), before);
    if (kSource.PointerGet() != nullptr) {
      EXPECT_NE(kCopy.PointerGet(), kSource.PointerGet());
    }
    if (kCopy.SizeGet() > 0) {
      // Neither 0xAA nor 0xBB occurs in the starting bytes, so a shared block would show. The copy
      // is written at index 0 and the source at index 1, which keeps the two directions
      // independent.
      kCopy[0] = 0xAA;
      EXPECT_EQ(BytesOf(kSource), before);
      kSource[1] = 0xBB;
      EXPECT_NE(kCopy[1], 0xBB);
    }
  }
}

TEST(Copying, AssignmentTakesTheSourceStatusAndBytes) {
  // Every starting state against every source state.
  for (Start target : kStarts) {
    for (Start source : kStarts) {
      SCOPED_TRACE(testing::Message() << Name(source) << " assigned to " << Name(target));
      // Both objects are built anew for each of the 16 pairs, because the assignment overwrites
      // the target's state.
      KMemory kTarget;
      Make(kTarget, target);
      KMemory kSource;
      Make(kSource, source);
      const Bytes before = BytesOf(kSource);
      KMemory& kResult = (kTarget = kSource);
      EXPECT_EQ(&kResult, &kTarget);
      EXPECT_EQ(kTarget.ObjectStatusGet(), kSource.ObjectStatusGet());
      EXPECT_EQ(BytesOf(kTarget), before);
      EXPECT_EQ(BytesOf(kSource), before);
      if (kSource.PointerGet() != nullptr) {
        EXPECT_NE(kTarget.PointerGet(), kSource.PointerGet());
      }
    }
  }
}

TEST(Copying, AssigningAnObjectToItselfChangesNothing) {
  for (Start start : kStarts) {
    SCOPED_TRACE(Name(start));
    KMemory kMem;
    Make(kMem, start);
    const void* pBefore = kMem.PointerGet();
    const Bytes before = BytesOf(kMem);
    const int lStatus = kMem.ObjectStatusGet();
    // Assigning through a reference is still self-assignment, without the warning some compilers
    // give for the plain form.
    KMemory& kAlias = kMem;
    EXPECT_EQ(&(kMem = kAlias), &kMem);
    // The same address shows that the block was kept, not released and allocated again.
    EXPECT_EQ(kMem.PointerGet(), pBefore);
    EXPECT_EQ(kMem.ObjectStatusGet(), lStatus);
    EXPECT_EQ(BytesOf(kMem), before);
  }
}

TEST(Copying, RvaluesAreMovedAndLeaveTheSourceFree) {
  // Every target state takes every source state's block as it is; the source is left free.
  for (Start target : kStarts) {
    for (Start source : kStarts) {
      SCOPED_TRACE(testing::Message() << Name(source) << " moved into " << Name(target));
      KMemory kSource;
      Make(kSource, source);
      KMemory kTarget;
      Make(kTarget, target);
      // Recorded before the move, since kSource no longer has the block afterwards.
      const void* pBlock = kSource.PointerGet();
      const int lStatus = kSource.ObjectStatusGet();
      const Bytes bytes = BytesOf(kSource);
      kTarget = std::move(kSource);
      EXPECT_EQ(kTarget.PointerGet(), pBlock);
      EXPECT_EQ(kTarget.ObjectStatusGet(), lStatus);
      EXPECT_EQ(BytesOf(kTarget), bytes);
      EXPECT_EQ(kSource.ObjectStatusGet(), KMemory::ObjectStatus_Free);  // NOLINT

      // The second move covers the move constructor: one block passes from kSource through kTarget
      // to kBuilt at an unchanged address.
      KMemory kBuilt(std::move(kTarget));
      EXPECT_EQ(kBuilt.PointerGet(), pBlock);
      EXPECT_EQ(kTarget.ObjectStatusGet(), KMemory::ObjectStatus_Free);  // NOLINT
    }
  }
  // std::vector copies elements on growth when their move constructor may throw and a copy is
  // available. Copies would have new addresses and break the loop at the end of this test.
  static_assert(std::is_nothrow_move_constructible<KMemory>::value, "noexcept moves");
  static_assert(std::is_nothrow_move_assignable<KMemory>::value, "noexcept moves");

  // A container that grows moves its elements into new storage: the blocks stay.
  std::vector<KMemory> objects;
  std::vector<const void*> blocks;
  // No reserve is made, so 20 insertions force the vector to reallocate along the way.
  for (unsigned char uc = 0; uc < 20; ++uc) {
    // The block is the loop variable itself. Each object must copy the byte, or the later check
    // would not find its own value.
    objects.emplace_back(&uc, 1ull);
    blocks.push_back(objects.back().PointerGet());
  }
  for (unsigned char uc = 0; uc < 20; ++uc) {
    EXPECT_EQ(BytesOf(objects[uc]), Bytes{uc});
    EXPECT_EQ(objects[uc].PointerGet(), blocks[uc]);
  }
}

TEST(Copying, SelfMoveAndSelfExchangeChangeNothing) {
  for (Start start : kStarts) {
    SCOPED_TRACE(Name(start));
    KMemory kMem;
    Make(kMem, start);
    const void* pBlock = kMem.PointerGet();
    const Bytes bytes = BytesOf(kMem);
    KMemory& kAlias = kMem;
    // std::move is only a cast, so source and target are one object here; a move that released the
    // target first would lose the block.
    kMem = std::move(kAlias);
    EXPECT_EQ(kMem.PointerGet(), pBlock);
    EXPECT_EQ(BytesOf(kMem), bytes);
    kMem.ObjectSwap(kMem);
    EXPECT_EQ(kMem.PointerGet(), pBlock);
    EXPECT_EQ(BytesOf(kMem), bytes);
  }
}

TEST(Copying, ExchangeSwapsBlocksAndSizes) {
  for (Start first : kStarts) {
    for (Start other : kStarts) {
      SCOPED_TRACE(testing::Message() << Name(first) << " with " << Name(other));
      KMemory kFirst, kOther;
      Make(kFirst, first);
      Make(kOther, other);
      const void* pFirst = kFirst.PointerGet();
      const void* pOther = kOther.PointerGet();
      const Bytes first_bytes = BytesOf(kFirst), other_bytes = BytesOf(kOther);
      kFirst.ObjectSwap(kOther);
      EXPECT_EQ(kFirst.PointerGet(), pOther);
      EXPECT_EQ(kOther.PointerGet(), pFirst);
      EXPECT_EQ(BytesOf(kFirst), other_bytes);
      EXPECT_EQ(BytesOf(kOther), first_bytes);
      using std::swap;
      swap(kFirst, kOther);  // the generic spelling, found by argument-dependent lookup
      // The second swap undoes the first, so the values recorded at the start apply again.
      EXPECT_EQ(kFirst.PointerGet(), pFirst);
      EXPECT_EQ(BytesOf(kFirst), first_bytes);
    }
  }
  // declval supplies references without building objects, and noexcept does not evaluate the call.
  static_assert(noexcept(std::declval<KMemory&>().ObjectSwap(std::declval<KMemory&>())),
                "the exchange throws nothing");
}

TEST(Copying, AppendingAnObject) {
  // Every starting state with every source state: only a source holding bytes changes the
  // target.
  for (Start target : kStarts) {
    for (Start source : kStarts) {
      SCOPED_TRACE(testing::Message() << Name(source) << " appended to " << Name(target));
      KMemory kTarget;
      Make(kTarget, target);
      KMemory kSource;
      Make(kSource, source);
      // The target's bytes come first: 3 bytes += 5 bytes must give 7, 8, 9, 1, 2, 3, 4, 5.
      Bytes expected = BytesOf(kTarget);
      const Bytes sourceBytes = BytesOf(kSource);
      expected.insert(expected.end(), sourceBytes.begin(), sourceBytes.end());
      // Read before the append. Free += empty stays free, while free += 3 bytes becomes enabled. A
      // new state that holds bytes must be added to this condition.
      const int lStatus = source == kThree || source == kFive ? KMemory::ObjectStatus_Enable
                                                              : kTarget.ObjectStatusGet();
      EXPECT_EQ(&(kTarget += kSource), &kTarget);
      EXPECT_EQ(kTarget.ObjectStatusGet(), lStatus);
      EXPECT_EQ(BytesOf(kTarget), expected);
      EXPECT_EQ(BytesOf(kSource), sourceBytes);
    }
  }
}

TEST(Copying, AppendingAnObjectToItselfDoublesIt) {
  KMemory kMem;
  Load(kMem, {7, 8, 9});
  kMem += kMem;
  EXPECT_EQ(BytesOf(kMem), (Bytes{7, 8, 9, 7, 8, 9}));

  // Large enough that the growth moves the block out from under the source.
  KMemory kLarge;
  Bytes bytes(1 << 16);
  // The cast keeps the low 8 bits, so index 37 gives 259 - 256 = 3. As 7 is odd, the pattern
  // repeats only after 256 bytes, which exposes most misplaced copies.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  Load(kLarge, bytes);
  kLarge += kLarge;
  Bytes doubled = bytes;
  doubled.insert(doubled.end(), bytes.begin(), bytes.end());
  EXPECT_EQ(BytesOf(kLarge), doubled);

  for (Start start : {kFree, kEmpty}) {
    SCOPED_TRACE(Name(start));
    KMemory kNothing;
    Make(kNothing, start);
    // Free and empty must each survive the append, so the status is compared with its own earlier
    // value and not with a constant.
    const int lStatus = kNothing.ObjectStatusGet();
    kNothing += kNothing;
    EXPECT_EQ(kNothing.ObjectStatusGet(), lStatus);
  }
}

}  // namespace
