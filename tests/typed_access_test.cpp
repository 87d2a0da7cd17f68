// Typed pointers into the workspace: addresses, widths and in-place reads and writes.

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include "k_memory.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;
using kmemory_test::Load;

// Checks that KMemory's typed pointer members scale an index by the element's width, and that
// access through them reaches the workspace's own bytes. Addresses are compared as integers, so
// the pointers of a free object can be examined without being dereferenced.
uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(TypedAccess, EachMemberOffsetsByItsWidth) {
  KMemory kMem(64);
  const uintptr_t uBase = Address(kMem.PointerGet());
  ASSERT_NE(uBase, 0u);
  // Index 3 makes the widths tell apart: 3 * 1 = 3, 3 * 2 = 6, 3 * 4 = 12 and 3 * 8 = 24, all
  // inside the 64 bytes.
  struct {
    const char* name;
    const void* pAddress;
    uintptr_t uOffset;
  } const cases[] = {
      {"Void", kMem.PointerVoidGet(3), 3},
      {"Char", kMem.PointerCharGet(3), 3},
      {"UChar", kMem.PointerUCharGet(3), 3},
      {"WChar", kMem.PointerWCharGet(3), 6},
      {"Short", kMem.PointerShortGet(3), 6},
      {"UShort", kMem.PointerUShortGet(3), 6},
      {"Int", kMem.PointerIntGet(3), 12},
      {"UInt", kMem.PointerUIntGet(3), 12},
      {"Long", kMem.PointerLongGet(3), 12},
      {"ULong", kMem.PointerULongGet(3), 12},
      {"LongLong", kMem.PointerLongLongGet(3), 24},
      {"ULongLong", kMem.PointerULongLongGet(3), 24},
      {"operator()", kMem(3), 3},
      {"operator[]", &kMem[3], 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Address(c.pAddress), uBase + c.uOffset);
  }
  // The operand of sizeof is not evaluated, so this tests the pointed-to type alone. Plain wchar_t
  // and long are wider on some platforms.
  static_assert(sizeof(*kMem.PointerWCharGet(0)) == 2, "WChar is 16 bits");
  static_assert(sizeof(*kMem.PointerLongGet(0)) == 4, "Long is 32 bits");
  static_assert(sizeof(*kMem.PointerULongGet(0)) == 4, "ULong is 32 bits");
  static_assert(sizeof(*kMem.PointerULongLongGet(0)) == 8, "ULongLong is 64 bits");
}

TEST(TypedAccess, AFreeObjectOffsetsANullBase) {
  KMemory kMem;
  EXPECT_EQ(kMem.PointerGet(), nullptr);
  EXPECT_EQ(Address(kMem.PointerUCharGet(0)), 0u);
  // The offset is still scaled without a workspace: 0 + 3 * 4 = 12.
  EXPECT_EQ(Address(kMem.PointerIntGet(3)), 12u);
  EXPECT_EQ(Address(kMem(5)), 5u);
}

TEST(TypedAccess, WritesLandInTheWorkspaceInHostOrder) {
  KMemory kMem(4);
  *kMem.PointerUIntGet(0) = 0x11223344u;
  EXPECT_EQ(*kMem.PointerUIntGet(0), 0x11223344u);
  unsigned int uExpected = 0x11223344u;
  Bytes expected(4);
  // Copying a native integer gives the host's byte order, so the expectation holds on little- and
  // big-endian machines.
  memcpy(expected.data(), &uExpected, 4);
  EXPECT_EQ(BytesOf(kMem), expected);

  *kMem.PointerShortGet(1) = -2;
  // Element 1 covers bytes 2 and 3, the last two. In 16 bits, -2 is 65536 - 2 = 0xFFFE.
  EXPECT_EQ(*kMem.PointerUShortGet(1), 0xFFFEu);
}

TEST(TypedAccess, IndexOperatorReadsAndWritesOneByte) {
  KMemory kMem;
  Load(kMem, {5, 6, 7});
  EXPECT_EQ(kMem[2], 7);
  kMem[2] = 9;
  EXPECT_EQ(BytesOf(kMem), (Bytes{5, 6, 9}));
  *static_cast<unsigned char*>(kMem(0)) = 4;
  EXPECT_EQ(BytesOf(kMem), (Bytes{4, 6, 9}));
}

}  // namespace
