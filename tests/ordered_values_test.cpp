// Checked typed values at any offset in either byte order: the exact bytes written, the values
// read back, and the ranges refused.

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <functional>
#include <string>

#include "k_memory.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;

constexpr int kLittle = KMemory::ByteOrder_Little;
constexpr int kBig = KMemory::ByteOrder_Big;

// One row: writes a value at an offset of a zeroed 12-byte workspace, checks the bytes written
// (little-endian listed; big-endian is the reverse), then reads it back and compares.
struct Row {
  const char* name;
  Bytes little;
  std::function<int(KMemory&, unsigned long long, int)> set;
  std::function<bool(const KMemory&, unsigned long long, int, int*)> getEquals;
};

template <typename T>
std::function<bool(const KMemory&, unsigned long long, int, int*)> Equals(
    int (KMemory::*pGet)(T*, unsigned long long, int) const, T expected) {
  return [pGet, expected](const KMemory& kMem, unsigned long long ullOffset, int lOrder,
                          int* plResult) {
    T value;
    *plResult = (kMem.*pGet)(&value, ullOffset, lOrder);
    return memcmp(&value, &expected, sizeof(T)) == 0;
  };
}

TEST(OrderedValues, BytesWrittenAndReadBackAtEveryOffset) {
  const Row rows[] = {
      {"uint8",
       {0xAB},
       [](KMemory& k, unsigned long long o, int b) { return k.ValueUInt8Set(0xAB, o, b); },
       Equals<uint8_t>(&KMemory::ValueUInt8Get, 0xAB)},
      {"int8",
       {0x80},
       [](KMemory& k, unsigned long long o, int b) { return k.ValueInt8Set(-128, o, b); },
       Equals<int8_t>(&KMemory::ValueInt8Get, -128)},
      {"uint16",
       {0x34, 0x12},
       [](KMemory& k, unsigned long long o, int b) { return k.ValueUInt16Set(0x1234, o, b); },
       Equals<uint16_t>(&KMemory::ValueUInt16Get, 0x1234)},
      {"int16",
       {0xFE, 0xFF},
       [](KMemory& k, unsigned long long o, int b) { return k.ValueInt16Set(-2, o, b); },
       Equals<int16_t>(&KMemory::ValueInt16Get, -2)},
      {"uint32",
       {0x78, 0x56, 0x34, 0x12},
       [](KMemory& k, unsigned long long o, int b) { return k.ValueUInt32Set(0x12345678u, o, b); },
       Equals<uint32_t>(&KMemory::ValueUInt32Get, 0x12345678u)},
      {"int32",
       {0x00, 0x00, 0x00, 0x80},
       [](KMemory& k, unsigned long long o, int b) { return k.ValueInt32Set(INT32_MIN, o, b); },
       Equals<int32_t>(&KMemory::ValueInt32Get, INT32_MIN)},
      {"uint64",
       {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01},
       [](KMemory& k, unsigned long long o, int b) {
         return k.ValueUInt64Set(0x0123456789ABCDEFull, o, b);
       },
       Equals<uint64_t>(&KMemory::ValueUInt64Get, 0x0123456789ABCDEFull)},
      {"int64",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       [](KMemory& k, unsigned long long o, int b) { return k.ValueInt64Set(-1, o, b); },
       Equals<int64_t>(&KMemory::ValueInt64Get, -1)},
      {"float",
       {0x00, 0x00, 0xC0, 0x3F},
       [](KMemory& k, unsigned long long o, int b) { return k.ValueFloatSet(1.5f, o, b); },
       Equals<float>(&KMemory::ValueFloatGet, 1.5f)},
      {"double",
       {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xBF},
       [](KMemory& k, unsigned long long o, int b) { return k.ValueDoubleSet(-1.5, o, b); },
       Equals<double>(&KMemory::ValueDoubleGet, -1.5)},
  };
  constexpr size_t kSize = 12;
  for (const Row& row : rows) {
    for (int lOrder : {kLittle, kBig}) {
      const Bytes bytes =
          lOrder == kLittle ? row.little : Bytes(row.little.rbegin(), row.little.rend());
      for (size_t uOffset = 0; uOffset + bytes.size() <= kSize; ++uOffset) {
        SCOPED_TRACE(testing::Message()
                     << row.name << (lOrder == kLittle ? " little" : " big") << " at " << uOffset);
        KMemory kMem(kSize, static_cast<unsigned char>(0));
        ASSERT_EQ(row.set(kMem, uOffset, lOrder), KMemory::ErrorCode_None);
        Bytes expected(kSize, 0);
        std::copy(bytes.begin(), bytes.end(), expected.begin() + uOffset);
        EXPECT_EQ(BytesOf(kMem), expected);
        int lResult = -1;
        EXPECT_TRUE(row.getEquals(kMem, uOffset, lOrder, &lResult));
        EXPECT_EQ(lResult, KMemory::ErrorCode_None);
      }
      // One byte past the end, a huge offset, and an object without bytes are refused, and
      // nothing is written.
      for (unsigned long long ullOffset :
           {static_cast<unsigned long long>(kSize - bytes.size() + 1), KMemory::SizeToEnd,
            KMemory::SizeToEnd - 1}) {
        SCOPED_TRACE(testing::Message() << row.name << " refused at " << ullOffset);
        KMemory kMem(kSize, static_cast<unsigned char>(0x55));
        EXPECT_EQ(row.set(kMem, ullOffset, lOrder), KMemory::ErrorCode_OffsetLimit);
        EXPECT_EQ(BytesOf(kMem), Bytes(kSize, 0x55));
        int lResult = -1;
        row.getEquals(kMem, ullOffset, lOrder, &lResult);
        EXPECT_EQ(lResult, KMemory::ErrorCode_OffsetLimit);
      }
      KMemory kFree;
      EXPECT_EQ(row.set(kFree, 0, lOrder), KMemory::ErrorCode_OffsetLimit);
      EXPECT_EQ(kFree.ObjectStatusGet(), KMemory::ObjectStatus_Free);
    }
  }
}

TEST(OrderedValues, BadArgumentsAndPresetOnFailure) {
  KMemory kMem(8, static_cast<unsigned char>(0x11));
  EXPECT_EQ(kMem.ValueUInt32Get(nullptr, 0, kLittle), KMemory::ErrorCode_Parameter);
  uint32_t ulValue = 7;
  EXPECT_EQ(kMem.ValueUInt32Get(&ulValue, 0, 2), KMemory::ErrorCode_Parameter);
  EXPECT_EQ(ulValue, 0u);
  ulValue = 7;
  EXPECT_EQ(kMem.ValueUInt32Get(&ulValue, 5, kBig), KMemory::ErrorCode_OffsetLimit);
  EXPECT_EQ(ulValue, 0u);
  EXPECT_EQ(kMem.ValueUInt32Set(1, 0, -1), KMemory::ErrorCode_Parameter);
  EXPECT_EQ(kMem.ValueUInt8Set(1, 0, 5), KMemory::ErrorCode_Parameter);
  EXPECT_EQ(BytesOf(kMem), Bytes(8, 0x11));
  // The last whole value is inside; a byte order is still checked for one-byte values.
  EXPECT_EQ(kMem.ValueUInt32Get(&ulValue, 4, kBig), KMemory::ErrorCode_None);
  EXPECT_EQ(ulValue, 0x11111111u);
}

// A Get whose out-parameter lies on the bytes it reads stores their value as they stood before
// the call, in both orders, however the two overlap: the out-parameter sits at the aligned slot
// at byte N and the value is read from every offset 0 .. 2N - 1 around it.
template <typename T>
void CheckGetIntoItsOwnBytes(int (KMemory::*pGet)(T*, unsigned long long, int) const) {
  constexpr size_t N = sizeof(T);
  for (int lOrder : {kLittle, kBig}) {
    for (size_t uOffset = 0; uOffset < 2 * N; ++uOffset) {
      SCOPED_TRACE(testing::Message() << N << "-byte Get, order " << lOrder << ", from "
                                      << uOffset << ", into byte " << N);
      KMemory kMem(4 * N, static_cast<unsigned char>(0));
      for (size_t k = 0; k < kMem.size(); ++k) kMem[k] = static_cast<unsigned char>(0xB1 + 7 * k);
      // The value as a Get into storage of the caller's reads it from a copy.
      const KMemory kCopy(kMem);
      T want;
      ASSERT_EQ((kCopy.*pGet)(&want, uOffset, lOrder), KMemory::ErrorCode_None);
      Bytes expected = BytesOf(kMem);
      memcpy(expected.data() + N, &want, N);
      ASSERT_EQ((kMem.*pGet)(reinterpret_cast<T*>(kMem.data() + N), uOffset, lOrder),
                KMemory::ErrorCode_None);
      EXPECT_EQ(BytesOf(kMem), expected);
    }
  }
}

TEST(OrderedValues, GetIntoItsOwnBytesStoresTheirValue) {
  CheckGetIntoItsOwnBytes<uint8_t>(&KMemory::ValueUInt8Get);
  CheckGetIntoItsOwnBytes<int8_t>(&KMemory::ValueInt8Get);
  CheckGetIntoItsOwnBytes<uint16_t>(&KMemory::ValueUInt16Get);
  CheckGetIntoItsOwnBytes<int16_t>(&KMemory::ValueInt16Get);
  CheckGetIntoItsOwnBytes<uint32_t>(&KMemory::ValueUInt32Get);
  CheckGetIntoItsOwnBytes<int32_t>(&KMemory::ValueInt32Get);
  CheckGetIntoItsOwnBytes<uint64_t>(&KMemory::ValueUInt64Get);
  CheckGetIntoItsOwnBytes<int64_t>(&KMemory::ValueInt64Get);
  CheckGetIntoItsOwnBytes<float>(&KMemory::ValueFloatGet);
  CheckGetIntoItsOwnBytes<double>(&KMemory::ValueDoubleGet);
  // The case as first seen: a fill of 0xBE read into the first four bytes.
  KMemory kMem(16, static_cast<unsigned char>(0xBE));
  uint32_t* pulOut = reinterpret_cast<uint32_t*>(kMem.data());
  for (int lOrder : {kLittle, kBig}) {
    EXPECT_EQ(kMem.ValueUInt32Get(pulOut, 0, lOrder), KMemory::ErrorCode_None);
    EXPECT_EQ(*pulOut, 0xBEBEBEBEu);
  }
}

// Bytes put in through one order and read through the other come back reversed.
// A signaling NaN's bits come back from the Gets exactly as they are held: nothing passes
// the value through a floating-point register, which on 32-bit x86 without SSE (the x87 unit)
// would set its quiet bit.
TEST(OrderedValues, GetsKeepTheBitsOfASignalingNaN) {
  KMemory kMem(16, static_cast<unsigned char>(0));
  ASSERT_EQ(kMem.ValueUInt32Set(0x7F800001u, 1, kLittle), KMemory::ErrorCode_None);
  ASSERT_EQ(kMem.ValueUInt64Set(0x7FF0000000000001ull, 7, kBig), KMemory::ErrorCode_None);
  float fValue = 0;
  double dValue = 0;
  ASSERT_EQ(kMem.ValueFloatGet(&fValue, 1, kLittle), KMemory::ErrorCode_None);
  ASSERT_EQ(kMem.ValueDoubleGet(&dValue, 7, kBig), KMemory::ErrorCode_None);
  uint32_t ulBits = 0;
  uint64_t ullBits = 0;
  memcpy(&ulBits, &fValue, sizeof ulBits);
  memcpy(&ullBits, &dValue, sizeof ullBits);
  EXPECT_EQ(ulBits, 0x7F800001u);
  EXPECT_EQ(ullBits, 0x7FF0000000000001ull);
}

TEST(OrderedValues, TheTwoOrdersMirrorEachOther) {
  KMemory kMem(11, static_cast<unsigned char>(0));
  ASSERT_EQ(kMem.ValueUInt64Set(0x0102030405060708ull, 3, kBig), KMemory::ErrorCode_None);
  uint64_t ullValue = 0;
  ASSERT_EQ(kMem.ValueUInt64Get(&ullValue, 3, kLittle), KMemory::ErrorCode_None);
  EXPECT_EQ(ullValue, 0x0807060504030201ull);
  uint16_t usValue = 0;
  ASSERT_EQ(kMem.ValueUInt16Get(&usValue, 4, kBig), KMemory::ErrorCode_None);
  EXPECT_EQ(usValue, 0x0203);
}

}  // namespace
