// The content suppressions: bytes and sets removed in place, blocks and lists removed by
// rebuilding, sets and patterns read from the workspace itself, the emptying paths, the order
// of the checks, and a randomized comparison with brute-force models and with the counts.

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "k_memory.h"
#include "support/address_space_cap.h"
#include "support/replace_model.h"
#include "support/scan_model.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOf;
using kmemory_test::BytesOfText;
using kmemory_test::Load;
using kmemory_test::MarkWorkFields;
using kmemory_test::RecordsOf;
using kmemory_test::WorkFieldsMarked;
using Records = std::vector<KMemory::SC_BLOCK>;

// Tests the KMemory members that remove content in four forms: a single byte, a set of bytes, one
// block, and a list of blocks. Table tests load a short text into a fresh object, make one call,
// and compare the code, count, remaining bytes and status with literal results. A seeded random
// test then compares the same members with vector models and with the matching count members,
// which have to run first because a removal changes what they would count. Counts start from a
// marker value, so a call that leaves its out-parameter unwritten is noticed. The last test runs
// in a child process, because it limits the address space of the process it runs in.
constexpr unsigned long long kToEnd = KMemory::SizeToEnd;
constexpr int kNone = KMemory::ErrorCode_None;
constexpr int kParameter = KMemory::ErrorCode_Parameter;
constexpr int kOffsetLimit = KMemory::ErrorCode_OffsetLimit;

// For the row with range 1, 3 of "banana" the range is "ana": both a's go, the n closes up behind
// the b, and the tail "na" moves down after it, giving "bnna" and a count of 2.
TEST(Suppress, ByteFormsCompactInPlace) {
  struct {
    const char* name;
    const char* workspace;
    const char* set;  // one byte: ByteSuppress and BytesSuppress; more: BytesSuppress
    unsigned long long ullOffset, ullSize;
    const char* expected;
    unsigned long long ullCount;
  } const cases[] = {
      {"whole workspace", "banana", "a", 0, kToEnd, "bnn", 3},
      {"a range: the tail follows the kept bytes", "banana", "a", 1, 3, "bnna", 2},
      {"from an offset to the end", "banana", "n", 3, kToEnd, "banaa", 1},
      {"a set", "banana", "na", 0, kToEnd, "b", 5},
      {"repeated members count once", "aabcab", "aab", 0, kToEnd, "c", 5},
      {"the first byte", "abc", "a", 0, kToEnd, "bc", 1},
      {"the last byte", "abc", "c", 0, kToEnd, "ab", 1},
      {"a single byte range", "abca", "a", 3, 1, "abc", 1},
      {"a run in the middle", "xaaaay", "a", 0, kToEnd, "xy", 4},
      {"every byte of a range", "abbbc", "b", 1, 3, "ac", 3},
  };
  for (const auto& c : cases) {
    for (bool bSet : {false, true}) {
      // ByteSuppress takes one byte, so it runs just the rows whose set is one character long.
      // Rows such as "na" and "aab" go through BytesSuppress alone, while one-character sets must
      // give the same result through both members.
      if (!bSet && strlen(c.set) != 1) continue;
      SCOPED_TRACE(testing::Message() << (bSet ? "BytesSuppress: " : "ByteSuppress: ") << c.name);
      KMemory kMem;
      Load(kMem, BytesOfText(c.workspace));
      // No row expects 99, so a count the call failed to write cannot pass the comparison below.
      unsigned long long ullCount = 99;
      const int lCode =
          bSet ? kMem.BytesSuppress(&ullCount, c.set, strlen(c.set), c.ullOffset, c.ullSize)
               : kMem.ByteSuppress(&ullCount, c.set[0], c.ullOffset, c.ullSize);
      EXPECT_EQ(lCode, kNone);
      EXPECT_EQ(ullCount, c.ullCount);
      EXPECT_EQ(BytesOf(kMem), BytesOfText(c.expected));
      // Each row keeps at least one byte, so the object must stay enabled. Removing the last byte
      // leads to another status, which has its own test.
      EXPECT_EQ(kMem.ObjectStatusGet(), KMemory::ObjectStatus_Enable);
    }
  }
}

TEST(Suppress, ByteFormsThatFindNothingChangeNothing) {
  KMemory kMem;
  Load(kMem, BytesOfText("banana"));
  // Kept to show that a call with nothing to remove leaves the workspace at the same address, not
  // just with equal bytes.
  const void* pBefore = kMem.PointerGet();
  unsigned long long ullCount = 99;
  EXPECT_EQ(kMem.ByteSuppress(&ullCount, 'x', 0, kToEnd), kNone);
  EXPECT_EQ(ullCount, 0u);
  // Set back to 99 because the call above left 0, and a leftover 0 would look just like a freshly
  // written one.
  ullCount = 99;
  EXPECT_EQ(kMem.BytesSuppress(&ullCount, "xyz", 3, 0, kToEnd), kNone);
  EXPECT_EQ(ullCount, 0u);
  ullCount = 99;
  // Only the range is looked at.
  EXPECT_EQ(kMem.ByteSuppress(&ullCount, 'b', 1, kToEnd), kNone);
  EXPECT_EQ(ullCount, 0u);
  EXPECT_EQ(kMem.PointerGet(), pBefore);
  EXPECT_EQ(BytesOf(kMem), BytesOfText("banana"));
}

TEST(Suppress, EveryByteValue) {
  // Holds the values 0 to 255 twice in a row, so value v sits at offsets v and 256 + v. Each
  // removal must therefore count 2 and leave 510 bytes, including for the zero byte and for values
  // above 127.
  Bytes bytes;
  for (int lRound = 0; lRound < 2; ++lRound) {
    for (unsigned v = 0; v < 256; ++v) bytes.push_back(static_cast<unsigned char>(v));
  }
  for (unsigned v = 0; v < 256; ++v) {
    SCOPED_TRACE(v);
    const unsigned char ucByte = static_cast<unsigned char>(v);
    Bytes expected = bytes;
    // std::remove moves the kept bytes forward in their order and returns the new end; erase then
    // cuts off what is left behind it.
    expected.erase(std::remove(expected.begin(), expected.end(), ucByte), expected.end());
    for (bool bSet : {false, true}) {
      KMemory kMem;
      Load(kMem, bytes);
      unsigned long long ullCount = 99;
      EXPECT_EQ(bSet ? kMem.BytesSuppress(&ullCount, &ucByte, 1, 0, kToEnd)
                     : kMem.ByteSuppress(&ullCount, ucByte, 0, kToEnd),
                kNone);
      EXPECT_EQ(ullCount, 2u);
      EXPECT_EQ(BytesOf(kMem), expected);
    }
  }
}

// Once the last byte is gone, each form must leave an empty object, not an enabled one of size
// zero and not a free one.
TEST(Suppress, WholeWorkspaceRemovedLeavesAnEmptyObject) {
  struct {
    const char* name;
    const char* workspace;
    const char* pattern;
    int lForm;  // 0 ByteSuppress, 1 BytesSuppress, 2 BlockSuppress, 3 BlocksSuppress
    // The weight is the total number of bytes removed. Only the list form reports it, so the 0 in
    // the other rows is not compared.
    unsigned long long ullCount, ullWeight;
  } const cases[] = {
      {"ByteSuppress", "xxx", "x", 0, 3, 0},
      {"BytesSuppress", "xyyx", "yx", 1, 4, 0},
      {"BlockSuppress", "abcabc", "abc", 2, 2, 0},
      {"BlocksSuppress", "abcab", nullptr, 3, 2, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText(c.workspace));
    // Used by the list row only. At offset 0 of "abcab" both patterns match and the longer "abc"
    // wins; "ab" then takes the rest, which gives 2 occurrences and a weight of 3 + 2 = 5.
    Records records = RecordsOf({"ab", "abc"});
    unsigned long long ullCount = 99, ullWeight = 99;
    int lCode = -1;
    switch (c.lForm) {
      case 0:
        lCode = kMem.ByteSuppress(&ullCount, c.pattern[0], 0, kToEnd);
        break;
      case 1:
        lCode = kMem.BytesSuppress(&ullCount, c.pattern, strlen(c.pattern), 0, kToEnd);
        break;
      case 2:
        lCode = kMem.BlockSuppress(&ullCount, c.pattern, strlen(c.pattern), 0, kToEnd);
        break;
      case 3:
        lCode =
            kMem.BlocksSuppress(&ullCount, &ullWeight, records.data(), records.size(), 0, kToEnd);
        EXPECT_EQ(ullWeight, c.ullWeight);
        break;
    }
    EXPECT_EQ(lCode, kNone);
    EXPECT_EQ(ullCount, c.ullCount);
    EXPECT_EQ(kMem.ObjectStatusGet(), KMemory::ObjectStatus_Empty);
    EXPECT_EQ(kMem.SizeGet(), 0u);
  }
}

// The set pointer lies inside the bytes being compacted, so membership must be decided by the
// bytes as they stood before the call. With the set at offset 3, size 2 ("ab") and the range
// "abca", three bytes go, c stays, and the b behind the range follows it: "cb".
TEST(Suppress, SetInTheWorkspaceIsReadAsItWas) {
  struct {
    const char* name;
    unsigned long long ullSetOffset, ullSetSize;  // the set: these bytes of "abcab"
    unsigned long long ullOffset, ullSize;
    const char* expected;
    unsigned long long ullCount;
  } const cases[] = {
      // The compaction moves b over the set's only member before the last a is looked at.
      {"the set is the first byte", 0, 1, 0, kToEnd, "bcb", 2},
      {"the set is the first two bytes", 0, 2, 0, kToEnd, "c", 4},
      {"the set is the whole range", 1, 4, 1, kToEnd, "a", 4},
      {"the set overlaps the range's end", 3, 2, 0, 4, "cb", 3},
      {"the set lies behind the range", 4, 1, 0, 3, "acab", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText("abcab"));
    unsigned long long ullCount = 99;
    // The pointer is taken after Load, so that it points into the workspace this very call
    // changes. In the last row the set lies behind the range, yet it still moves when the tail
    // closes up.
    EXPECT_EQ(kMem.BytesSuppress(&ullCount, kMem.PointerUCharGet(c.ullSetOffset), c.ullSetSize,
                                 c.ullOffset, c.ullSize),
              kNone);
    EXPECT_EQ(ullCount, c.ullCount);
    EXPECT_EQ(BytesOf(kMem), BytesOfText(c.expected));
  }
}

// Occurrences are taken from left to right without overlap, and a list takes the longest match
// that fits in the range. In "ababc" with range 0, 4 the "abc" at offset 2 would end at 5, so "ab"
// wins there instead: 2 occurrences, weight 4, and "c" remains.
TEST(Suppress, BlockFormsRemoveWhatTheCountsCount) {
  struct {
    const char* name;
    const char* workspace;
    const char* block;  // nullptr: use records
    Records records;
    unsigned long long ullOffset, ullSize;
    const char* expected;
    unsigned long long ullCount, ullWeight;
  } const cases[] = {
      {"aa in aaaaa: no overlap", "aaaaa", "aa", {}, 0, kToEnd, "a", 2, 4},
      {"an occurrence crossing the range end stays", "xabyab", "ab", {}, 0, 5, "xyab", 1, 2},
      {"bytes before the range stay", "abXab", "ab", {}, 1, kToEnd, "abX", 1, 2},
      {"a failed candidate does not hide the next", "aabaab", "ab", {}, 0, kToEnd, "aa", 2, 4},
      {"a one-byte block", "banana", "a", {}, 0, kToEnd, "bnn", 3, 3},
      {"a block longer than the range", "abc", "abcd", {}, 0, kToEnd, "abc", 0, 0},
      {"list: the longest at a position", "xabcdyab", nullptr, RecordsOf({"ab", "abcd"}), 0, kToEnd,
       "xy", 2, 6},
      {"list: a shorter winner, then a longer", "aabz", nullptr, RecordsOf({"a", "ab"}), 0, kToEnd,
       "z", 2, 3},
      {"list: a longer record crossing the range end", "ababc", nullptr, RecordsOf({"abc", "ab"}),
       0, 4, "c", 2, 4},
      {"list: inert records weigh nothing", "abab", nullptr, Records{{nullptr, 0}, {"b", 1}}, 0,
       kToEnd, "aa", 2, 2},
      {"list: all inert", "abab", nullptr, Records{{nullptr, 0}, {"ab", 0}}, 0, kToEnd, "abab", 0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText(c.workspace));
    const void* pBefore = kMem.PointerGet();
    // The table is const, but the list members write into the records they are given, so each row
    // works on its own copy.
    Records records = c.records;
    // What the counts give over the same range, before anything is removed.
    unsigned long long ullCounted = 99, ullCountedWeight = 99;
    if (c.block != nullptr) {
      kMem.BlockCountGet(&ullCounted, c.block, strlen(c.block), c.ullOffset, c.ullSize);
      // BlockCountGet reports no weight, so it is derived: "aa" occurs twice in "aaaaa", and 2 * 2
      // gives the 4 in the table.
      ullCountedWeight = ullCounted * strlen(c.block);
    } else {
      kMem.BlocksCountGet(&ullCounted, &ullCountedWeight, records.data(), records.size(),
                          c.ullOffset, c.ullSize);
    }
    unsigned long long ullCount = 99, ullWeight = 99;
    const int lCode =
        c.block != nullptr
            ? kMem.BlockSuppress(&ullCount, c.block, strlen(c.block), c.ullOffset, c.ullSize)
            : kMem.BlocksSuppress(&ullCount, &ullWeight, records.data(), records.size(),
                                  c.ullOffset, c.ullSize);
    EXPECT_EQ(lCode, kNone);
    EXPECT_EQ(ullCount, c.ullCount);
    EXPECT_EQ(ullCount, ullCounted);
    // BlockSuppress has no weight parameter, so for a single block ullWeight still holds its
    // marker here.
    if (c.block == nullptr) {
      EXPECT_EQ(ullWeight, c.ullWeight);
    }
    EXPECT_EQ(ullCountedWeight, c.ullWeight);
    EXPECT_EQ(BytesOf(kMem), BytesOfText(c.expected));
    // The size must drop by exactly the weight: "xabcdyab" has 8 bytes, loses 4 + 2, and keeps the
    // 2 bytes "xy".
    EXPECT_EQ(kMem.SizeGet(), strlen(c.workspace) - c.ullWeight);
    // Without an occurrence there is nothing to rebuild, so the workspace must keep its address.
    if (c.ullCount == 0) {
      EXPECT_EQ(kMem.PointerGet(), pBefore);
    }
  }
}

// Here the patterns are bytes of the object being rebuilt, so they must stay readable until the
// last comparison has been made.
TEST(Suppress, PatternsInTheWorkspaceAreReadAsTheyWere) {
  {
    SCOPED_TRACE("the block is the workspace's first bytes");
    KMemory kMem;
    Load(kMem, BytesOfText("abxabyab"));
    unsigned long long ullCount = 0;
    EXPECT_EQ(kMem.BlockSuppress(&ullCount, kMem.PointerGet(), 2, 0, kToEnd), kNone);
    EXPECT_EQ(ullCount, 3u);
    EXPECT_EQ(BytesOf(kMem), BytesOfText("xy"));
  }
  {
    SCOPED_TRACE("the block is the whole workspace");
    KMemory kMem;
    Load(kMem, BytesOfText("abc"));
    unsigned long long ullCount = 0;
    // Pattern and workspace are the same three bytes, which combines a pattern from the workspace
    // with the path that empties the object.
    EXPECT_EQ(kMem.BlockSuppress(&ullCount, kMem.PointerGet(), 3, 0, kToEnd), kNone);
    EXPECT_EQ(ullCount, 1u);
    EXPECT_EQ(kMem.ObjectStatusGet(), KMemory::ObjectStatus_Empty);
  }
  {
    SCOPED_TRACE("a list whose patterns lie in the workspace");
    KMemory kMem;
    Load(kMem, BytesOfText("abcxabab"));
    // Both patterns start at offset 0 and overlap: "ab" and "abc". In "abcxabab" the longer one
    // wins at offset 0 and "ab" matches at 4 and 6, so the weight is 3 + 2 + 2 = 7 and only "x"
    // stays.
    Records records = {{kMem.PointerUCharGet(0), 2}, {kMem.PointerUCharGet(0), 3}};
    unsigned long long ullCount = 0, ullWeight = 0;
    EXPECT_EQ(kMem.BlocksSuppress(&ullCount, &ullWeight, records.data(), records.size(), 0, kToEnd),
              kNone);
    EXPECT_EQ(ullCount, 3u);
    EXPECT_EQ(ullWeight, 7u);
    EXPECT_EQ(BytesOf(kMem), BytesOfText("x"));
  }
}

// The values serve as indexes into apszNames in the test below, so both must keep the same order.
enum class Form { Byte, Bytes, Block, Blocks };

enum class What {
  Present,  // a valid pattern that occurs once ("c"), or the list {"c", "y"}
  Empty,    // nothing to remove: a zero count with a null pointer
  Null,     // a non-zero count with a null pointer
  Invalid,  // a list with a sized record without a pattern (BlocksSuppress only)
};

// The rows fix this order: nothing to remove succeeds; SizeToEnd is resolved and fails past the
// end; a zero length succeeds; a null pointer or invalid list is a parameter error; an explicit
// range is checked last. So a null pointer with range 3, 10 on six bytes gives
// ErrorCode_Parameter, although the range is bad too.
TEST(Suppress, ChecksRunInOrderAndTheFirstFailureDecides) {
  // Needs a value of its own because 0 already means an object that was loaded with no bytes,
  // which is empty and not free.
  constexpr int kFree = -1;
  struct {
    const char* name;
    int lWorkspace;  // bytes of "abcdef", or kFree
    What what;
    unsigned long long ullOffset, ullSize;
    int lExpected;
    unsigned long long ullCount;  // with pullCount given
  } const cases[] = {
      {"nothing to remove beats SizeToEnd past the end", 6, What::Empty, 9, kToEnd, kNone, 0},
      {"nothing to remove beats a bad range", 6, What::Empty, 3, 10, kNone, 0},
      {"SizeToEnd past the end beats a null pointer", 6, What::Null, 7, kToEnd, kOffsetLimit, 0},
      {"SizeToEnd at the end is empty before the null check", 6, What::Null, 6, kToEnd, kNone, 0},
      {"zero length beats a null pointer far past the end", 6, What::Null, 100, 0, kNone, 0},
      {"zero length beats an invalid list", 6, What::Invalid, 100, 0, kNone, 0},
      {"SizeToEnd from 0 on a free object", kFree, What::Present, 0, kToEnd, kNone, 0},
      {"explicit length on a free object", kFree, What::Present, 0, 1, kOffsetLimit, 0},
      {"SizeToEnd from 0 on an empty object", 0, What::Present, 0, kToEnd, kNone, 0},
      {"explicit length on an empty object", 0, What::Present, 0, 1, kOffsetLimit, 0},
      {"null pointer beats a bad range", 6, What::Null, 3, 10, kParameter, 0},
      {"invalid list beats a bad range", 6, What::Invalid, 3, 10, kParameter, 0},
      {"range overruns the end", 6, What::Present, 5, 2, kOffsetLimit, 0},
      {"range starts at the end", 6, What::Present, 6, 1, kOffsetLimit, 0},
      {"range end would pass 2^64 - 1", 6, What::Present, 2, kToEnd - 1, kOffsetLimit, 0},
      {"valid range", 6, What::Present, 0, kToEnd, kNone, 1},
      {"valid range without the occurrence", 6, What::Present, 3, 3, kNone, 0},
  };
  const char* const apszNames[] = {"ByteSuppress", "BytesSuppress", "BlockSuppress",
                                   "BlocksSuppress"};
  for (const auto& c : cases) {
    for (Form form : {Form::Byte, Form::Bytes, Form::Block, Form::Blocks}) {
      // ByteSuppress takes its byte by value, so it has neither an empty nor a null pattern to be
      // tested with.
      if (form == Form::Byte && c.what != What::Present) continue;
      if (form != Form::Blocks && c.what == What::Invalid) continue;
      // Each combination runs a second time with null out-parameters, which must change neither
      // the code nor the effect on the workspace.
      for (bool bCountNull : {false, true}) {
        SCOPED_TRACE(testing::Message() << apszNames[static_cast<int>(form)] << ": "
                                        << (bCountNull ? "no out-parameters, " : "") << c.name);
        KMemory kMem;
        // Takes the first lWorkspace bytes of the text. A length of 0 still calls Load, which
        // makes the object empty, while kFree skips it and leaves the object free.
        if (c.lWorkspace != kFree) Load(kMem, BytesOfText(std::string("abcdef", c.lWorkspace)));
        // No row removes the last byte, so the status must be the same after the call, whether it
        // succeeds, fails or finds nothing.
        const int lStatus = kMem.ObjectStatusGet();
        const void* pBefore = kMem.PointerGet();
        const char* pPattern = c.what == What::Empty || c.what == What::Null ? nullptr : "c";
        // A null pointer alone does not mean "nothing to remove": What::Null keeps a size of 1,
        // and that is what makes it an error.
        const unsigned long long ullPatternSize = c.what == What::Empty ? 0 : 1;
        // "y" does not occur in "abcdef", so the list removes the same single "c" as the other
        // forms, and one table of counts serves all four.
        Records records = {{pPattern, ullPatternSize}, {"y", 1}};
        // The bad record comes after two valid ones, so a check that looked only at the start of
        // the list would miss it.
        if (c.what == What::Invalid) records.push_back({nullptr, 3});
        // Marks the records before the call, so that the check after a failed call can tell
        // whether the list was written to.
        MarkWorkFields(records);
        unsigned long long ullCount = 0x1234, ullWeight = 0x1234;
        unsigned long long* pullCount = bCountNull ? nullptr : &ullCount;
        int lCode = -1;
        switch (form) {
          case Form::Byte:
            lCode = kMem.ByteSuppress(pullCount, 'c', c.ullOffset, c.ullSize);
            break;
          case Form::Bytes:
            lCode = kMem.BytesSuppress(pullCount, pPattern, ullPatternSize, c.ullOffset, c.ullSize);
            break;
          case Form::Block:
            lCode = kMem.BlockSuppress(pullCount, pPattern, ullPatternSize, c.ullOffset, c.ullSize);
            break;
          case Form::Blocks:
            lCode = kMem.BlocksSuppress(
                pullCount, bCountNull ? nullptr : &ullWeight,
                c.what == What::Null || c.what == What::Empty ? nullptr : records.data(),
                c.what == What::Empty ? 0 : records.size(), c.ullOffset, c.ullSize);
            // The weight equals the count here, since the one pattern that can match is a single
            // byte long. With null out-parameters the local variable must keep its marker.
            EXPECT_EQ(ullWeight, bCountNull ? 0x1234u : c.ullCount);
            // The list is written only once every check has passed.
            if (c.lExpected != kNone) {
              EXPECT_TRUE(WorkFieldsMarked(records));
            }
            break;
        }
        EXPECT_EQ(lCode, c.lExpected);
        EXPECT_EQ(ullCount, bCountNull ? 0x1234u : c.ullCount);
        EXPECT_EQ(kMem.ObjectStatusGet(), lStatus);
        // A free object is left out because lWorkspace is -1 there: in the unsigned subtraction
        // below it would become a huge length, and substr would return the whole text.
        if (c.lWorkspace != kFree) {
          const std::string expected = c.ullCount == 0 ? "abcdef" : "abdef";
          EXPECT_EQ(BytesOf(kMem), BytesOfText(expected.substr(0, c.lWorkspace - c.ullCount)));
        }
        if (c.ullCount == 0) {
          EXPECT_EQ(kMem.PointerGet(), pBefore);
        }
      }
    }
  }
}

// Short texts over two or three letters make matches, overlaps and neighbouring occurrences
// frequent. Each case runs all four forms on fresh objects against the same text and range.
TEST(Suppress, MatchesTheModelsAndTheCountsOnRandomWorkspaces) {
  const unsigned uSeed = 20240612;
  kmemory_test::RandomInputs random(uSeed);
  for (int lCase = 0; lCase < 20000; ++lCase) {
    const size_t uAlphabet = 2 + random.Below(2);
    const size_t uLength = random.Below(17);
    const Bytes text = random.Text(uLength, uAlphabet);
    // A non-empty text is loaded in each case. An empty one is loaded only sometimes, so both
    // empty and free objects are covered.
    const bool bLoad = uLength > 0 || random.Below(2) == 0;
    unsigned long long ullOffset = 0, ullSize = 0;
    random.Range(uLength, &ullOffset, &ullSize);
    size_t uBegin = 0, uEnd = 0;
    // Gives the code a form should return for this range, and the resolved bounds that the models
    // work on when the range is valid.
    const int lRangeCode =
        kmemory_test::ModelRangeCheck(uLength, ullOffset, ullSize, &uBegin, &uEnd);
    SCOPED_TRACE(testing::Message() << "seed " << uSeed << " case " << lCase << " text \""
                                    << std::string(text.begin(), text.end()) << "\" offset "
                                    << ullOffset << " size " << ullSize);
    // Sets and patterns sometimes come from the workspace itself: [uFrom, uFrom + n).
    const auto fromWorkspace = [&](size_t uMax, size_t* puFrom, size_t* puSize) {
      if (uLength == 0 || random.Below(3) != 0) return false;
      *puFrom = random.Below(uLength);
      *puSize = random.Below(std::min(uMax, uLength - *puFrom) + 1);
      return true;
    };
    // A removal leaves an empty object when nothing is left, else the bytes the model gives.
    const auto expectResult = [&](const KMemory& kMem, const Bytes& expected,
                                  unsigned long long ullRemoved) {
      // The status is compared only when something was removed, because an object without bytes
      // may just as well have been free from the start.
      if (ullRemoved != 0 && expected.empty()) {
        EXPECT_EQ(kMem.ObjectStatusGet(), KMemory::ObjectStatus_Empty);
      }
      return BytesOf(kMem) == expected;
    };

    {
      KMemory kMem;
      if (bLoad) Load(kMem, text);
      // Drawn from an alphabet one letter larger than the text's, so the byte is sometimes one
      // that the text cannot contain.
      const unsigned char ucByte = random.Text(1, uAlphabet + 1)[0];
      unsigned long long ullCount = 99, ullModel = 0, ullCounted = 99;
      const Bytes expected =
          lRangeCode != kNone
              ? text
              : kmemory_test::ModelReplaceBytes(text, uBegin, uEnd, {ucByte}, true, 0, &ullModel);
      // If the range is bad, ullModel stays 0, and both the count member and the removal must then
      // replace their 99 with 0.
      kMem.ByteCountGet(&ullCounted, ucByte, ullOffset, ullSize);
      ASSERT_EQ(ullCounted, ullModel);
      ASSERT_EQ(kMem.ByteSuppress(&ullCount, ucByte, ullOffset, ullSize), lRangeCode);
      ASSERT_EQ(ullCount, ullModel);
      ASSERT_TRUE(expectResult(kMem, expected, ullModel));
    }
    {
      KMemory kMem;
      if (bLoad) Load(kMem, text);
      Bytes set = random.Text(random.Below(4), uAlphabet + 1);
      const void* pSet = set.data();
      size_t uFrom = 0, uSetSize = 0;
      if (fromWorkspace(3, &uFrom, &uSetSize)) {
        set.assign(text.begin() + uFrom, text.begin() + uFrom + uSetSize);
        // The model gets a copy of the bytes while the member gets the address inside its own
        // workspace. This is valid because fromWorkspace succeeds only for a non-empty text, which
        // has been loaded.
        pSet = kMem.PointerUCharGet(uFrom);
      }
      unsigned long long ullCount = 99, ullModel = 0, ullCounted = 99;
      // An empty set succeeds before the range is looked at, so a bad range must not turn into an
      // error here. The block section follows the same rule.
      const int lExpected = set.empty() ? kNone : lRangeCode;
      const Bytes expected =
          lExpected != kNone || set.empty()
              ? text
              : kmemory_test::ModelReplaceBytes(text, uBegin, uEnd, set, true, 0, &ullModel);
      kMem.BytesCountGet(&ullCounted, pSet, set.size(), ullOffset, ullSize);
      ASSERT_EQ(ullCounted, ullModel);
      ASSERT_EQ(kMem.BytesSuppress(&ullCount, pSet, set.size(), ullOffset, ullSize), lExpected);
      ASSERT_EQ(ullCount, ullModel);
      ASSERT_TRUE(expectResult(kMem, expected, ullModel));
    }
    {
      KMemory kMem;
      if (bLoad) Load(kMem, text);
      Bytes block = random.Text(random.Below(5), uAlphabet);
      const void* pBlock = block.data();
      size_t uFrom = 0, uBlockSize = 0;
      if (fromWorkspace(4, &uFrom, &uBlockSize)) {
        block.assign(text.begin() + uFrom, text.begin() + uFrom + uBlockSize);
        pBlock = kMem.PointerUCharGet(uFrom);
      }
      unsigned long long ullCount = 99, ullModel = 0, ullCounted = 99;
      const int lExpected = block.empty() ? kNone : lRangeCode;
      const Bytes expected =
          lExpected != kNone || block.empty()
              ? text
              : kmemory_test::ModelReplaceBlock(text, uBegin, uEnd, block, {}, &ullModel);
      kMem.BlockCountGet(&ullCounted, pBlock, block.size(), ullOffset, ullSize);
      ASSERT_EQ(ullCounted, ullModel);
      ASSERT_EQ(kMem.BlockSuppress(&ullCount, pBlock, block.size(), ullOffset, ullSize), lExpected);
      ASSERT_EQ(ullCount, ullModel);
      ASSERT_TRUE(expectResult(kMem, expected, ullModel));
    }
    {
      KMemory kMem;
      if (bLoad) Load(kMem, text);
      // The vector gets its full length at once. Growing it later could move the patterns whose
      // data() pointers the records hold.
      std::vector<Bytes> patterns(random.Below(5));
      Records records;
      for (auto& pattern : patterns) {
        pattern = random.Text(random.Below(5), uAlphabet);
        // A record of size 0 is inert with or without a pointer, so both kinds are produced.
        const void* pPattern = pattern.empty() && random.Below(2) ? nullptr : pattern.data();
        size_t uFrom = 0, uPatternSize = 0;
        if (fromWorkspace(4, &uFrom, &uPatternSize)) {
          pattern.assign(text.begin() + uFrom, text.begin() + uFrom + uPatternSize);
          pPattern = kMem.PointerUCharGet(uFrom);
        }
        records.push_back({pPattern, pattern.size()});
      }
      unsigned long long ullCount = 99, ullWeight = 99, ullModel = 0, ullModelWeight = 0;
      // Only a list without records skips the range check. A list made up of inert records still
      // reports a bad range.
      const int lExpected = records.empty() ? kNone : lRangeCode;
      const Bytes expected = lExpected != kNone
                                 ? text
                                 : kmemory_test::ModelReplaceBlocks(text, uBegin, uEnd, patterns,
                                                                    {}, &ullModel, &ullModelWeight);
      unsigned long long ullCounted = 99, ullCountedWeight = 99;
      kMem.BlocksCountGet(&ullCounted, &ullCountedWeight, records.data(), records.size(), ullOffset,
                          ullSize);
      ASSERT_EQ(ullCounted, ullModel);
      ASSERT_EQ(ullCountedWeight, ullModelWeight);
      ASSERT_EQ(kMem.BlocksSuppress(&ullCount, &ullWeight, records.data(), records.size(),
                                    ullOffset, ullSize),
                lExpected);
      ASSERT_EQ(ullCount, ullModel);
      ASSERT_EQ(ullWeight, ullModelWeight);
      ASSERT_TRUE(expectResult(kMem, expected, ullModel));
    }
  }
}

#if KMEMORY_TEST_ADDRESS_SPACE_CAP
// Run in a child process with a capped address space: a set that overlaps the range and is too
// large to copy, and a rebuilt block the heap refuses. The exit code says which check failed.
int RefusedCopiesChild() {
  const unsigned long long ullSize = 16ull << 20;
  const unsigned long long ullMiddle = ullSize / 2;
  KMemory kMem(ullSize, 'a');
  if (kMem.SizeGet() != ullSize) return 1;
  // One Q among the a's gives the block forms exactly one occurrence, so they have to ask for a
  // new block almost as large as the workspace.
  kMem[ullMiddle] = 'Q';
  // The cap comes after the object is built, since the 16 MiB workspace must exist before blocks
  // of that size are refused.
  if (!kmemory_test::AddressSpaceCap(1ull << 20)) return 2;
  const void* pBefore = kMem.PointerGet();
  unsigned long long ullCount = 99, ullWeight = 99;
  // The set is the whole workspace: its copy would take 16 MiB.
  if (kMem.BytesSuppress(&ullCount, kMem.PointerGet(), ullSize, 0, kToEnd) !=
      KMemory::ErrorCode_Allocation) {
    return 3;
  }
  if (ullCount != 0) return 4;
  // The new blocks would take 16 MiB less one byte.
  if (kMem.BlockSuppress(&ullCount, "Q", 1, 0, kToEnd) != KMemory::ErrorCode_Allocation) return 5;
  if (ullCount != 0) return 6;
  KMemory::SC_BLOCK records[] = {{"Q", 1}};
  if (kMem.BlocksSuppress(&ullCount, &ullWeight, records, 1, 0, kToEnd) !=
      KMemory::ErrorCode_Allocation) {
    return 7;
  }
  if (ullCount != 0 || ullWeight != 0) return 8;
  // The three refused calls must have left the address and the size as they were; the loop below
  // then checks each byte.
  if (kMem.PointerGet() != pBefore || kMem.SizeGet() != ullSize) return 9;
  const unsigned char* p = kMem.PointerUCharGet(0);
  for (unsigned long long i = 0; i < ullSize; ++i) {
    if (p[i] != (i == ullMiddle ? 'Q' : 'a')) return 10;
  }
  // The byte forms need no new block: a set outside the range takes no copy.
  if (kMem.BytesSuppress(&ullCount, "Q", 1, 0, kToEnd) != KMemory::ErrorCode_None) return 11;
  // When the Q goes, the following a moves into its place, so the middle offset holds an a again
  // and the size is one less.
  if (ullCount != 1 || kMem.SizeGet() != ullSize - 1 || kMem[ullMiddle] != 'a') return 12;
  return 0;
}

TEST(SuppressDeathTest, RefusedCopiesReturnAllocationAndChangeNothing) {
  if (!kmemory_test::AddressSpaceCapAvailable()) {
    GTEST_SKIP() << "the address-space limit does not reach the heap under an emulator";
  }
  // The removals run in the child process, so the cap does not reach the other tests. _exit ends
  // the child at once with the number of the failed check, or 0.
  EXPECT_EXIT(_exit(RefusedCopiesChild()), testing::ExitedWithCode(0), "");
}
#else
// Keeps the test's name in builds without the cap, where it is reported as skipped instead of
// being absent.
TEST(SuppressDeathTest, RefusedCopiesReturnAllocationAndChangeNothing) {
  GTEST_SKIP() << "the heap cannot be made to refuse a block in this build";
}
#endif

}  // namespace
