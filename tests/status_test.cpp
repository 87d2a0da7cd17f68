// Object statuses, offset and range statuses, SizeGet and the resolution of SizeToEnd.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "k_memory.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;

// Checks what a KMemory object reports about itself: its status, where an offset or a range falls
// in its workspace, and how many bytes are left from an offset. A free object, an empty one and
// one holding bytes are three different states, yet both of the first two have size 0. The offset
// just behind the last byte is a position of its own, End, and counts neither as inside nor as
// outside. Each test builds the objects it needs, so the tests share no state and can run in any
// order.
constexpr unsigned long long kToEnd = KMemory::SizeToEnd;

// Exactly one flag answers 1, and ObjectStatusGet agrees with it.
void ExpectOneFlag(const KMemory& kMem, int lExpected) {
  // The index is compared with lExpected, so the order here must follow the numeric values of the
  // statuses: Free has to be 1, Empty 2 and Enable 3 for the tests below to pass.
  const int lFlags[4] = {kMem.ObjectStatusUnknownGet(), kMem.ObjectStatusFreeGet(),
                         kMem.ObjectStatusEmptyGet(), kMem.ObjectStatusEnableGet()};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lFlags[i], i == lExpected ? 1 : 0) << "flag " << i;
  EXPECT_EQ(kMem.ObjectStatusGet(), lExpected);
}

TEST(Status, FreeEmptyEnableThroughTheLifecycle) {
  KMemory kMem;
  ExpectOneFlag(kMem, KMemory::ObjectStatus_Free);
  // Size 0 is a state of its own: the object leaves Free without holding any byte.
  ASSERT_EQ(kMem.SizeSet(0), KMemory::ErrorCode_None);
  ExpectOneFlag(kMem, KMemory::ObjectStatus_Empty);
  ASSERT_EQ(kMem.SizeSet(5), KMemory::ErrorCode_None);
  ExpectOneFlag(kMem, KMemory::ObjectStatus_Enable);
  kMem.Free();
  ExpectOneFlag(kMem, KMemory::ObjectStatus_Free);
}

TEST(Status, OffsetStatusOfOneOffset) {
  KMemory kFree;
  KMemory kEmpty(0);
  // Without bytes the end is at offset 0, for a free object as for an empty one.
  EXPECT_EQ(kFree.OffsetStatusGet(0), KMemory::OffsetStatus_End);
  EXPECT_EQ(kEmpty.OffsetStatusGet(0), KMemory::OffsetStatus_End);
  EXPECT_EQ(kEmpty.OffsetStatusGet(1), KMemory::OffsetStatus_Outside);

  KMemory kMem(10);
  EXPECT_EQ(kMem.OffsetStatusGet(0), KMemory::OffsetStatus_Inside);
  EXPECT_EQ(kMem.OffsetStatusGet(9), KMemory::OffsetStatus_Inside);
  EXPECT_EQ(kMem.OffsetStatusGet(10), KMemory::OffsetStatus_End);
  EXPECT_EQ(kMem.OffsetStatusGet(11), KMemory::OffsetStatus_Outside);
  // Given as an offset, SizeToEnd has no special meaning; it is just a number far past the end.
  EXPECT_EQ(kMem.OffsetStatusGet(kToEnd), KMemory::OffsetStatus_Outside);
}

TEST(Status, OffsetStatusOfARange) {
  KMemory kMem(10);
  // The rows show which rule wins. A start at 10 is End whatever the size, even where the sum
  // would overflow. Otherwise a start past 10, or an end that does not fit in 64 bits, is Outside.
  // What remains is Inside up to 3 + 7 = 10 and Overrun from 3 + 8 = 11.
  struct {
    unsigned long long ullOffset, ullSize;
    int lExpected;
  } const cases[] = {
      {10, 0, KMemory::OffsetStatus_End},
      {10, 5, KMemory::OffsetStatus_End},
      {10, kToEnd, KMemory::OffsetStatus_End},
      {3, 0, KMemory::OffsetStatus_Inside},
      {3, 7, KMemory::OffsetStatus_Inside},
      {0, 10, KMemory::OffsetStatus_Inside},
      {9, 1, KMemory::OffsetStatus_Inside},
      {3, 8, KMemory::OffsetStatus_Overrun},
      {9, 2, KMemory::OffsetStatus_Overrun},
      {11, 0, KMemory::OffsetStatus_Outside},
      {kToEnd, 0, KMemory::OffsetStatus_Outside},
      {1, kToEnd, KMemory::OffsetStatus_Outside},      // the end would pass 2^64 - 1
      {9, kToEnd - 8, KMemory::OffsetStatus_Outside},  // likewise, by one
      {9, kToEnd - 9, KMemory::OffsetStatus_Overrun},  // ends exactly at 2^64 - 1
      {0, kToEnd, KMemory::OffsetStatus_Overrun},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.ullOffset << " size " << c.ullSize);
    EXPECT_EQ(kMem.OffsetStatusSizeGet(c.ullOffset, c.ullSize), c.lExpected);
  }
}

TEST(Status, SizeGetFromAnOffset) {
  KMemory kMem(10);
  EXPECT_EQ(kMem.SizeGet(), 10u);
  // The result pointer may be null; the offset is still checked and the code returned.
  EXPECT_EQ(kMem.SizeGet(nullptr, 4), KMemory::ErrorCode_None);

  struct {
    unsigned long long ullOffset;
    int lResult;
    unsigned long long ullStored;
  } const cases[] = {
      {0, KMemory::ErrorCode_None, 10},
      {4, KMemory::ErrorCode_None, 6},
      {10, KMemory::ErrorCode_None, 0},
      {11, KMemory::ErrorCode_OffsetLimit, 0},
      {kToEnd, KMemory::ErrorCode_OffsetLimit, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ullOffset);
    // No row expects 12345, so a call that leaves the variable alone fails, also in the rows where
    // an error must store 0.
    unsigned long long ullSize = 12345;
    EXPECT_EQ(kMem.SizeGet(&ullSize, c.ullOffset), c.lResult);
    EXPECT_EQ(ullSize, c.ullStored);
  }
}

TEST(Status, FreeAndEmptyObjectsHaveNoBytesFromAnyOffset) {
  for (bool bEmpty : {false, true}) {
    SCOPED_TRACE(bEmpty ? "empty" : "free");
    KMemory kMem;
    if (bEmpty) {
      ASSERT_EQ(kMem.Empty(), KMemory::ErrorCode_None);
    }
    unsigned long long ullSize = 7;
    EXPECT_EQ(kMem.SizeGet(&ullSize, 0), KMemory::ErrorCode_None);
    EXPECT_EQ(ullSize, 0u);
    EXPECT_EQ(kMem.SizeGet(&ullSize, 1), KMemory::ErrorCode_OffsetLimit);
    EXPECT_EQ(kMem.SizeGet(), 0u);
  }
}

// Every code has its own name and description; anything else is named as unknown.
TEST(Status, ErrorCodeNamesAndDescriptions) {
  struct {
    int lCode;
    const char* pszName;
  } cases[] = {
      {KMemory::ErrorCode_None, "ErrorCode_None"},
      {KMemory::ErrorCode_Parameter, "ErrorCode_Parameter"},
      {KMemory::ErrorCode_Allocation, "ErrorCode_Allocation"},
      {KMemory::ErrorCode_OffsetLimit, "ErrorCode_OffsetLimit"},
      {KMemory::ErrorCode_SpaceConflict, "ErrorCode_SpaceConflict"},
      {-1, "ErrorCode_Unknown"},
      {1, "ErrorCode_Unknown"},
      {203, "ErrorCode_Unknown"},
  };
  // The description of one unknown code serves as the reference for the others.
  const std::string unknown = KMemory::ErrorCodeDescriptionGet(-1);
  std::set<std::string> descriptions;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    EXPECT_STREQ(KMemory::ErrorCodeNameGet(c.lCode), c.pszName);
    const std::string description = KMemory::ErrorCodeDescriptionGet(c.lCode);
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(description.find('\n'), std::string::npos);
    // Tests both directions: a known code must not share the unknown text, and an unknown code
    // must give exactly that text.
    EXPECT_EQ(description == unknown, std::string(c.pszName) == "ErrorCode_Unknown");
    descriptions.insert(description);
  }
  // Eight rows give six texts: five known codes, and one text shared by the three unknown ones.
  EXPECT_EQ(descriptions.size(), 6u);
  EXPECT_STREQ(KMemory::ErrorCodeDescriptionGet(KMemory::ErrorCode_None), "success");
}

}  // namespace
