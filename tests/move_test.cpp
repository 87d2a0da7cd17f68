// SpaceMove: where the range lands, which bytes shift, the order of the checks, and a seeded
// comparison with a rotation of a plain vector.

#include <gtest/gtest.h>
#include <stdint.h>

#include <algorithm>
#include <random>
#include <string>

#include "k_memory.h"
#include "support/address_space_cap.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;
using kmemory_test::BytesOfText;
using kmemory_test::Load;

const unsigned long long kMax = ~0ull;

// SpaceMove worked out on a vector: the checks in their order, with exact distances, then a
// rotation of the span between the two places.
int ModelMove(Bytes& bytes, unsigned long long ullSize, unsigned long long ullDestination,
              unsigned long long ullSource) {
  if (ullSize == 0 || ullDestination == ullSource) return KMemory::ErrorCode_None;
  const bool bEndWraps = ullSize > kMax - ullSource;
  const unsigned long long ullEnd = ullSource + ullSize;
  if (!bEndWraps && ullEnd == ullDestination) return KMemory::ErrorCode_None;
  if (ullDestination > ullSource && (bEndWraps || ullDestination < ullEnd)) {
    return KMemory::ErrorCode_SpaceConflict;
  }
  const unsigned long long ullCount = bytes.size();
  if (ullSource >= ullCount || bEndWraps || ullEnd > ullCount)
    return KMemory::ErrorCode_OffsetLimit;
  if (ullDestination > ullCount) return KMemory::ErrorCode_OffsetLimit;
  if (ullSource < ullDestination) {
    std::rotate(bytes.begin() + ullSource, bytes.begin() + ullEnd, bytes.begin() + ullDestination);
  } else {
    std::rotate(bytes.begin() + ullDestination, bytes.begin() + ullSource, bytes.begin() + ullEnd);
  }
  return KMemory::ErrorCode_None;
}

TEST(Move, RangeLandsBeforeTheDestinationByte) {
  struct {
    const char* name;
    unsigned long long ullSize, ullDestination, ullSource;
    const char* expected;
  } const cases[] = {
      {"towards the end", 2, 6, 1, "adefbcgh"},
      {"towards the start", 2, 1, 5, "afgbcdeh"},
      {"to the end offset", 2, 8, 0, "cdefghab"},
      {"one byte to the start", 1, 0, 7, "habcdefg"},
      {"one byte to the end", 1, 8, 0, "bcdefgha"},
      {"all but one byte to the start", 7, 0, 1, "bcdefgha"},
      {"all but one byte to the end", 7, 8, 0, "habcdefg"},
      {"one byte over one byte", 1, 2, 0, "bacdefgh"},
      {"middle to the end", 3, 8, 2, "abfghcde"},
      {"tail to the start", 3, 0, 5, "fghabcde"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText("abcdefgh"));
    EXPECT_EQ(kMem.SpaceMove(c.ullSize, c.ullDestination, c.ullSource), KMemory::ErrorCode_None);
    EXPECT_EQ(BytesOf(kMem), BytesOfText(c.expected));
  }
}

TEST(Move, ChecksDecideInTheirOrderAndChangeNothing) {
  struct {
    const char* name;
    unsigned long long ullSize, ullDestination, ullSource;
    int lExpected;
  } const cases[] = {
      {"zero length, any offsets", 0, 100, 3, KMemory::ErrorCode_None},
      {"zero length, top offsets", 0, kMax, kMax - 5, KMemory::ErrorCode_None},
      {"destination at the range's start", 3, 1, 1, KMemory::ErrorCode_None},
      {"destination right after the range", 3, 4, 1, KMemory::ErrorCode_None},
      {"same place beyond the end", 3, 20, 20, KMemory::ErrorCode_None},
      {"right after the range, beyond the end", 2, 12, 10, KMemory::ErrorCode_None},
      {"destination inside the range", 3, 2, 1, KMemory::ErrorCode_SpaceConflict},
      {"destination on the range's last byte", 3, 3, 1, KMemory::ErrorCode_SpaceConflict},
      {"conflict beyond the end wins over bounds", 5, 10, 8, KMemory::ErrorCode_SpaceConflict},
      {"conflict in a range whose end passes the top", 5, kMax, kMax - 2,
       KMemory::ErrorCode_SpaceConflict},
      {"conflict in a range of every length", kMax, 3, 1, KMemory::ErrorCode_SpaceConflict},
      {"destination beyond the end", 2, 9, 0, KMemory::ErrorCode_OffsetLimit},
      {"range runs past the end", 3, 0, 6, KMemory::ErrorCode_OffsetLimit},
      {"range starts at the end", 1, 0, 8, KMemory::ErrorCode_OffsetLimit},
      {"range starts beyond the end", 1, 0, 9, KMemory::ErrorCode_OffsetLimit},
      {"range of every length", kMax, 0, 1, KMemory::ErrorCode_OffsetLimit},
      // 2^64 - 2 + 2 wraps to 0, but the range does not stand right before offset 0: it lies
      // beyond the end.
      {"range end wrapping onto the destination", 2, 0, kMax - 1, KMemory::ErrorCode_OffsetLimit},
      {"range end wrapping past the destination", 4, 1, kMax - 1, KMemory::ErrorCode_OffsetLimit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText("abcdefgh"));
    Bytes model = BytesOfText("abcdefgh");
    EXPECT_EQ(ModelMove(model, c.ullSize, c.ullDestination, c.ullSource), c.lExpected);
    EXPECT_EQ(kMem.SpaceMove(c.ullSize, c.ullDestination, c.ullSource), c.lExpected);
    EXPECT_EQ(BytesOf(kMem), BytesOfText("abcdefgh"));
  }
}

TEST(Move, FreeAndEmptyObjectsHaveNothingToMove) {
  KMemory kFree;
  KMemory kEmpty;
  ASSERT_EQ(kEmpty.SizeSet(0), KMemory::ErrorCode_None);
  for (KMemory* pMem : {&kFree, &kEmpty}) {
    const int lStatus = pMem->ObjectStatusGet();
    SCOPED_TRACE(lStatus);
    EXPECT_EQ(pMem->SpaceMove(1, 0, 0), KMemory::ErrorCode_None);
    EXPECT_EQ(pMem->SpaceMove(1, 1, 0), KMemory::ErrorCode_None);
    EXPECT_EQ(pMem->SpaceMove(1, 2, 0), KMemory::ErrorCode_OffsetLimit);
    EXPECT_EQ(pMem->SpaceMove(1, 0, 1), KMemory::ErrorCode_OffsetLimit);
    EXPECT_EQ(pMem->ObjectStatusGet(), lStatus);
    EXPECT_EQ(pMem->SizeGet(), 0u);
  }
}

TEST(Move, MatchesARotationOfAVector) {
  const unsigned uSeed = 20240607;
  std::mt19937_64 random(uSeed);
  // Offsets and lengths mostly near the workspace, now and then anywhere up to 2^64 - 1.
  auto pick = [&random](unsigned long long ullCount) -> unsigned long long {
    switch (random() % 8) {
      case 0:
        return kMax - random() % 4;
      case 1:
        return random();
      default:
        return random() % (ullCount + 3);
    }
  };
  for (int i = 0; i < 20000; ++i) {
    // Mostly small workspaces; some large enough that the bytes set aside need the heap.
    const unsigned long long ullCount = i % 50 == 0 ? 300 + random() % 3000 : random() % 24;
    Bytes model(ullCount);
    for (unsigned char& uc : model) uc = static_cast<unsigned char>(random());
    KMemory kMem;
    Load(kMem, model);
    const unsigned long long ullSize = pick(ullCount);
    const unsigned long long ullDestination = pick(ullCount);
    const unsigned long long ullSource = pick(ullCount);
    const int lExpected = ModelMove(model, ullSize, ullDestination, ullSource);
    ASSERT_EQ(kMem.SpaceMove(ullSize, ullDestination, ullSource), lExpected)
        << "seed " << uSeed << ", step " << i << ": SpaceMove(" << ullSize << ", " << ullDestination
        << ", " << ullSource << ") on " << ullCount << " bytes";
    ASSERT_EQ(BytesOf(kMem), model) << "seed " << uSeed << ", step " << i;
  }
}

TEST(Move, OppositeMoveRestoresTheWorkspace) {
  const unsigned uSeed = 77;
  std::mt19937_64 random(uSeed);
  for (int i = 0; i < 3000; ++i) {
    const unsigned long long ullCount = 1 + random() % (i % 10 == 0 ? 5000 : 40);
    Bytes original(ullCount);
    for (unsigned char& uc : original) uc = static_cast<unsigned char>(random());
    KMemory kMem;
    Load(kMem, original);
    const unsigned long long ullSource = random() % ullCount;
    const unsigned long long ullSize = 1 + random() % (ullCount - ullSource);
    // Any destination outside the range (the end offset included).
    unsigned long long ullDestination = random() % (ullCount + 1 - ullSize);
    if (ullDestination > ullSource) ullDestination += ullSize;
    SCOPED_TRACE(testing::Message()
                 << "seed " << uSeed << ", step " << i << ": SpaceMove(" << ullSize << ", "
                 << ullDestination << ", " << ullSource << ") on " << ullCount << " bytes");
    ASSERT_EQ(kMem.SpaceMove(ullSize, ullDestination, ullSource), KMemory::ErrorCode_None);
    // Towards the end the range now starts at destination - size and goes back before the
    // byte that followed it; towards the start it now starts at the destination and goes back
    // before the byte that followed it, still at source + size.
    if (ullSource < ullDestination) {
      ASSERT_EQ(kMem.SpaceMove(ullSize, ullSource, ullDestination - ullSize),
                KMemory::ErrorCode_None);
    } else {
      ASSERT_EQ(kMem.SpaceMove(ullSize, ullSource + ullSize, ullDestination),
                KMemory::ErrorCode_None);
    }
    ASSERT_EQ(BytesOf(kMem), original);
  }
}

TEST(Move, SendsNoDebugText) {
  kmemory_test::DebugCapture capture;
  KMemory kMem;
  Load(kMem, BytesOfText("abcdefgh"));
  kMem.SpaceMove(2, 6, 1);
  kMem.SpaceMove(3, 2, 1);
  kMem.SpaceMove(2, 9, 0);
  kMem.SpaceMove(0, 1, 2);
  EXPECT_TRUE(capture.Messages().empty());
}

#if KMEMORY_TEST_ADDRESS_SPACE_CAP
// Run in a child process with a capped address space: a move whose set-aside bytes the heap
// refuses. The exit code says which check failed.
int RefusedMoveChild() {
  const unsigned long long ullCount = 16ull << 20;
  KMemory kMem(ullCount, "move", 4);
  if (kMem.SizeGet() != ullCount) return 1;
  if (!kmemory_test::AddressSpaceCap(1ull << 20)) return 2;
  // 6 MiB of range against 10 MiB of bytes between: 6 MiB would be set aside.
  if (kMem.SpaceMove(6ull << 20, ullCount, 0) != KMemory::ErrorCode_Allocation) return 3;
  if (kMem.SpaceMove(6ull << 20, 0, 10ull << 20) != KMemory::ErrorCode_Allocation) return 4;
  for (unsigned long long i = 0; i < ullCount; ++i) {
    if (kMem[i] != "move"[i % 4]) return 5;
  }
  // A few bytes need no heap and still move.
  if (kMem.SpaceMove(100, ullCount, 0) != KMemory::ErrorCode_None) return 6;
  if (kMem[ullCount - 100] != 'm' || kMem[0] != 'm') return 7;
  return 0;
}

TEST(MoveDeathTest, RefusedCopyReturnsAllocationAndChangesNothing) {
  if (!kmemory_test::AddressSpaceCapAvailable()) {
    GTEST_SKIP() << "the address-space limit does not reach the heap under an emulator";
  }
  EXPECT_EXIT(_exit(RefusedMoveChild()), testing::ExitedWithCode(0), "");
}
#else
TEST(MoveDeathTest, RefusedCopyReturnsAllocationAndChangesNothing) {
  GTEST_SKIP() << "the heap cannot be made to refuse a block in this build";
}
#endif

}  // namespace
