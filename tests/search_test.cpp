// The finds: which occurrence each reports, the rules of a list search, the order of the checks,
// and a randomized comparison with brute-force models.

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "k_memory.h"
#include "support/scan_model.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOfText;
using kmemory_test::Load;
using kmemory_test::MarkWorkFields;
using kmemory_test::RecordsOf;
using kmemory_test::WorkFieldsMarked;
using Records = std::vector<KMemory::SC_BLOCK>;

// Passed as a size, it means "from the offset to the end of the workspace". It is resolved before
// the other range checks, so it is accepted at offset 6 of a six-byte workspace, where the length
// becomes 0, but refused at offset 7.
constexpr unsigned long long kToEnd = KMemory::SizeToEnd;
// The offset expected when nothing was found, and also when a find returns an error code. Zero
// cannot serve for this because it is a valid place for a match.
constexpr unsigned long long kMiss = ~0ull;

// Selects the find a table row or RunFind calls. The first-occurrence table uses the first three,
// and the order-of-checks test loops over all four.
enum class Find { Byte, Bytes, Block, Blocks };

// The name goes into the failure trace only. The switch has no default, so a compiler that warns
// about unhandled enumerators can still point here when one is added; the return after it covers
// values outside the enumeration.
const char* NameOf(Find find) {
  switch (find) {
    case Find::Byte:
      return "ByteFind";
    case Find::Bytes:
      return "BytesFind";
    case Find::Block:
      return "BlockFind";
    case Find::Blocks:
      return "BlocksFind";
  }
  return "";
}

// What RunFind hands back. For ByteFind and BlockFind, which have no second output, ullExtra keeps
// the 0x1234 it was preset with, so the caller compares it for the other two finds alone.
struct Found {
  int lCode;
  unsigned long long ullOffset;
  unsigned long long ullExtra;  // the byte found (BytesFind) or the winner's index (BlocksFind)
};

// ---------------------------------------------------------------------------------------------
// Which occurrence is reported
// ---------------------------------------------------------------------------------------------

TEST(Search, ByteFindsEveryValue) {
  // Every value twice: 0..255, 0..255.
  KMemory kMem(512);
  // The cast wraps at 256, which puts value v at offsets v and v + 256.
  for (unsigned i = 0; i < 512; ++i) kMem[i] = static_cast<unsigned char>(i);
  for (unsigned v = 0; v < 256; ++v) {
    SCOPED_TRACE(v);
    const unsigned char ucByte = static_cast<unsigned char>(v);
    unsigned long long ullFound = 0;
    unsigned char ucFound = 0xFF;
    EXPECT_EQ(kMem.ByteFind(&ullFound, ucByte, 0, kToEnd), KMemory::ErrorCode_None);
    EXPECT_EQ(ullFound, v);
    // Starting at v + 1 steps just past the first copy, so the second one must be reported, with
    // an offset that still counts from the workspace start. For v = 255 the search starts at 256
    // and ends at 511.
    EXPECT_EQ(kMem.ByteFind(&ullFound, ucByte, v + 1, kToEnd), KMemory::ErrorCode_None);
    EXPECT_EQ(ullFound, v + 256u);
    // The 255 bytes from v + 1 end at v + 255, one byte short of the second copy. The range is
    // valid, so the call succeeds and reports a miss.
    EXPECT_EQ(kMem.ByteFind(&ullFound, ucByte, v + 1, 255), KMemory::ErrorCode_None);
    EXPECT_EQ(ullFound, kMiss);

    // A set of one byte must behave like ByteFind and also return the byte it found.
    EXPECT_EQ(kMem.BytesFind(&ullFound, &ucFound, &ucByte, 1, v + 1, kToEnd),
              KMemory::ErrorCode_None);
    EXPECT_EQ(ullFound, v + 256u);
    EXPECT_EQ(ucFound, ucByte);
    // The search starts at 1, which leaves out the first copy of value 0 but no other value's
    // first copy. Hence 256 for v = 0 and v for the rest.
    EXPECT_EQ(kMem.BlockFind(&ullFound, &ucByte, 1, 1, kToEnd), KMemory::ErrorCode_None);
    EXPECT_EQ(ullFound, v == 0 ? 256u : v);
  }
}

TEST(Search, FirstOccurrenceInTheRange) {
  // Offsets are absolute: "bc" in "abcabc" from 2 gives 4, not 2. A failed candidate may overlap
  // the real match: for "aab" in "aaab" the try at 0 fails on its third byte, and the match at 1
  // would be lost if the search skipped the bytes already compared. ullByteFound is compared in
  // the BytesFind rows alone; it is 0 on a miss.
  struct {
    const char* name;
    const char* workspace;
    Find find;
    const char* what;  // the byte (its first letter), the set or the block
    unsigned long long ullOffset, ullSize;
    unsigned long long ullOffsetFound;
    unsigned long long ullByteFound;
  } const cases[] = {
      {"offsets count from the workspace start", "abcabc", Find::Block, "bc", 2, kToEnd, 4, 0},
      {"a failed candidate resumes one byte on", "aab", Find::Block, "ab", 0, kToEnd, 1, 0},
      {"resumes inside a long failed candidate", "aaab", Find::Block, "aab", 0, 4, 1, 0},
      {"occurrence at the very end", "xxxxab", Find::Block, "ab", 0, kToEnd, 4, 0},
      {"occurrence filling the range", "abcdef", Find::Block, "cd", 2, 2, 2, 0},
      {"occurrence crossing the range end", "abcdef", Find::Block, "cd", 0, 3, kMiss, 0},
      {"occurrence before the range", "abcdef", Find::Block, "ab", 1, kToEnd, kMiss, 0},
      {"block longer than the range", "abcdef", Find::Block, "abc", 0, 2, kMiss, 0},
      {"block longer than the workspace", "ab", Find::Block, "abc", 0, kToEnd, kMiss, 0},
      {"last byte differs", "abcabd", Find::Block, "abd", 0, kToEnd, 3, 0},
      {"byte in a one-byte range", "abc", Find::Byte, "c", 2, 1, 2, 0},
      {"byte just past the range", "abc", Find::Byte, "c", 0, 2, kMiss, 0},
      {"set: first byte in the set", "xbcax", Find::Bytes, "ca", 0, kToEnd, 2, 'c'},
      {"set with repeats", "xxbab", Find::Bytes, "bbab", 0, kToEnd, 2, 'b'},
      {"set from an offset", "xbcax", Find::Bytes, "ca", 3, kToEnd, 3, 'a'},
      {"set absent", "xbcax", Find::Bytes, "yz", 0, kToEnd, kMiss, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText(c.workspace));
    const unsigned long long ullLength = strlen(c.what);
    unsigned long long ullFound = 0;
    // Preset to a value no row expects, so the row with an absent set proves that a miss writes 0
    // into the byte.
    unsigned char ucFound = 0x77;
    int lCode = -1;
    switch (c.find) {
      case Find::Byte:
        lCode =
            kMem.ByteFind(&ullFound, static_cast<unsigned char>(c.what[0]), c.ullOffset, c.ullSize);
        break;
      case Find::Bytes:
        lCode = kMem.BytesFind(&ullFound, &ucFound, c.what, ullLength, c.ullOffset, c.ullSize);
        EXPECT_EQ(ucFound, c.ullByteFound);
        break;
      case Find::Block:
        lCode = kMem.BlockFind(&ullFound, c.what, ullLength, c.ullOffset, c.ullSize);
        break;
      // A single string cannot describe a list, so no row here uses BlocksFind; its rules have a
      // table of their own below.
      case Find::Blocks:
        break;
    }
    EXPECT_EQ(lCode, KMemory::ErrorCode_None);
    EXPECT_EQ(ullFound, c.ullOffsetFound);
  }
}

// A set may contain byte 0, and a miss also stores 0 in the found byte. A caller can therefore
// tell the two apart by the offset alone: 1 for the hit, kMiss for the miss.
TEST(Search, ByteValueZeroIsFoundAndTheOffsetTellsItFromAMiss) {
  KMemory kMem;
  Load(kMem, Bytes{7, 0, 7});
  const unsigned char aucSet[] = {9, 0};
  unsigned long long ullFound = 0;
  unsigned char ucFound = 0x77;
  EXPECT_EQ(kMem.BytesFind(&ullFound, &ucFound, aucSet, 2, 0, kToEnd), KMemory::ErrorCode_None);
  EXPECT_EQ(ullFound, 1u);
  EXPECT_EQ(ucFound, 0);
  // A count of 1 narrows the set to {9}, which does not occur in 7, 0, 7. The 0 left out of the
  // count must not be matched.
  EXPECT_EQ(kMem.BytesFind(&ullFound, &ucFound, aucSet, 1, 0, kToEnd), KMemory::ErrorCode_None);
  EXPECT_EQ(ullFound, kMiss);
  EXPECT_EQ(ucFound, 0);
}

// The pattern pointer may point into the workspace being searched. From offset 1 the pattern "xyz"
// at 6 finds itself; from offset 0 the equal bytes at the start come first. The set taken from
// offset 3 is {a, b}, and its first member in the text is the 'a' at 3.
TEST(Search, PatternInsideTheWorkspace) {
  KMemory kMem;
  Load(kMem, BytesOfText("xyzabcxyz"));
  unsigned long long ullFound = 0;
  // The pattern is the workspace's own last three bytes.
  EXPECT_EQ(kMem.BlockFind(&ullFound, kMem.PointerUCharGet(6), 3, 1, kToEnd),
            KMemory::ErrorCode_None);
  EXPECT_EQ(ullFound, 6u);
  EXPECT_EQ(kMem.BlockFind(&ullFound, kMem.PointerUCharGet(6), 3, 0, kToEnd),
            KMemory::ErrorCode_None);
  EXPECT_EQ(ullFound, 0u);
  unsigned char ucFound = 0;
  EXPECT_EQ(kMem.BytesFind(&ullFound, &ucFound, kMem.PointerUCharGet(3), 2, 0, kToEnd),
            KMemory::ErrorCode_None);
  EXPECT_EQ(ullFound, 3u);
  EXPECT_EQ(ucFound, 'a');
}

// ---------------------------------------------------------------------------------------------
// Lists of blocks
// ---------------------------------------------------------------------------------------------

TEST(Search, ListRulesPickPositionThenLengthThenIndex) {
  // The lowest start position wins, then the longest record, then the lowest index. In "xaab" the
  // record "a" at 1 beats "ab" at 2. In "abcabcx" the record "abcabd" is still partly matched from
  // 0 when "bca" completes at 1, so the search must hold that result until the longer one fails on
  // the 'c' at 5. On a miss the index is 0, which is also a real index, so the offset has to be
  // read first.
  struct {
    const char* name;
    const char* workspace;
    Records records;
    unsigned long long ullOffset, ullSize;
    unsigned long long ullOffsetFound, ullIdxFound;
  } const cases[] = {
      {"the longest of those matching at one position", "xabcdx", RecordsOf({"ab", "abcd", "abc"}),
       0, kToEnd, 1, 1},
      {"equal lengths: the lowest index", "zabc", RecordsOf({"abc", "xyz", "abc"}), 0, kToEnd, 1,
       0},
      {"longer one fails after the shorter completed", "abcx", RecordsOf({"ab", "abcd"}), 0, kToEnd,
       0, 0},
      {"longer one completes after the shorter", "abcd", RecordsOf({"ab", "abcd"}), 0, kToEnd, 0,
       1},
      {"failed group resumes one byte after its start", "abd", RecordsOf({"b", "abc"}), 0, kToEnd,
       1, 0},
      {"a record beginning inside a failed group", "abce", RecordsOf({"abcd", "bc"}), 0, kToEnd, 1,
       1},
      {"a failed group of two long records", "aabab", RecordsOf({"abb", "aab"}), 0, kToEnd, 0, 1},
      {"longer record would end past the range", "abcd", RecordsOf({"abc", "ab"}), 0, 2, 0, 1},
      {"nothing fits the range", "abcd", RecordsOf({"abc", "bcd"}), 1, 2, kMiss, 0},
      {"lower position beats a longer record", "xaab", RecordsOf({"ab", "a"}), 0, kToEnd, 1, 1},
      {"identical records: the first", "ab", RecordsOf({"b", "ab", "ab"}), 0, kToEnd, 0, 1},
      {"offset counts from the workspace start", "abab", RecordsOf({"ab"}), 1, kToEnd, 2, 0},
      {"one-byte records", "xyz", RecordsOf({"z", "y"}), 0, kToEnd, 1, 1},
      {"a shorter later one completes while a longer is partial", "abcabcx",
       RecordsOf({"abcabd", "bca"}), 0, kToEnd, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KMemory kMem;
    Load(kMem, BytesOfText(c.workspace));
    // BlocksFind writes its work fields into the records it is given, so each row searches with a
    // copy and the const table stays as it was.
    Records records = c.records;
    unsigned long long ullFound = 0, ullIdx = 99;
    EXPECT_EQ(
        kMem.BlocksFind(&ullFound, &ullIdx, records.data(), records.size(), c.ullOffset, c.ullSize),
        KMemory::ErrorCode_None);
    EXPECT_EQ(ullFound, c.ullOffsetFound);
    EXPECT_EQ(ullIdx, c.ullIdxFound);
  }
}

// A record of size 0 is inert, while a record with a size but no pattern makes the list invalid.
// The first kind is skipped and the second refuses the whole call before anything is scanned.
TEST(Search, InertRecordsAndInvalidLists) {
  KMemory kMem;
  Load(kMem, BytesOfText("abcab"));
  unsigned long long ullFound = 0, ullIdx = 99;

  // Size-0 records never match, with or without a pattern; a list of them alone is valid.
  Records inert = {{nullptr, 0}, {"ab", 0}};
  EXPECT_EQ(kMem.BlocksFind(&ullFound, &ullIdx, inert.data(), inert.size(), 0, kToEnd),
            KMemory::ErrorCode_None);
  EXPECT_EQ(ullFound, kMiss);
  EXPECT_EQ(ullIdx, 0u);

  // Inert records keep their place in the numbering. In "abcab" both "c" and "ca" match at 2, the
  // longer wins, and its index is 3 with the two empty records counted.
  Records mixed = {{nullptr, 0}, {"c", 1}, {"", 0}, {"ca", 2}};
  EXPECT_EQ(kMem.BlocksFind(&ullFound, &ullIdx, mixed.data(), mixed.size(), 0, kToEnd),
            KMemory::ErrorCode_None);
  EXPECT_EQ(ullFound, 2u);
  EXPECT_EQ(ullIdx, 3u);

  // A record with a size and no pattern spoils the whole list, wherever it stands, even when
  // an earlier record would match; the list is left untouched.
  for (size_t uBad = 0; uBad < 3; ++uBad) {
    SCOPED_TRACE(uBad);
    Records records = RecordsOf({"a", "b", "c"});
    // The size of 1 stays, so clearing the pointer turns this record into the invalid kind.
    // Marking comes after it, and marks that survive the call show that the refusal came before
    // any work field was set up.
    records[uBad].pBlock = nullptr;
    MarkWorkFields(records);
    ullFound = 0;
    ullIdx = 99;
    EXPECT_EQ(kMem.BlocksFind(&ullFound, &ullIdx, records.data(), records.size(), 0, kToEnd),
              KMemory::ErrorCode_Parameter);
    EXPECT_EQ(ullFound, kMiss);
    EXPECT_EQ(ullIdx, 0u);
    EXPECT_TRUE(WorkFieldsMarked(records));
  }
}

TEST(Search, ListSearchOverwritesStaleWorkFields) {
  // Whatever the caller left in the work fields, the search starts from scratch.
  KMemory kMem;
  Load(kMem, BytesOfText("xxabx"));
  Records records = RecordsOf({"ab", "abx"});
  // These values describe a match already completed at offset 0. A search that believed them would
  // report 0, whereas the text "xxabx" has both records at 2.
  for (auto& record : records) {
    record.ullBlockMatched = 1;
    record.pucBlockStart = kMem.PointerUCharGet(0);
    record.lBlockStatus = KMemory::BlockStatus_Complete;
  }
  unsigned long long ullFound = 0, ullIdx = 99;
  EXPECT_EQ(kMem.BlocksFind(&ullFound, &ullIdx, records.data(), records.size(), 0, kToEnd),
            KMemory::ErrorCode_None);
  EXPECT_EQ(ullFound, 2u);
  EXPECT_EQ(ullIdx, 1u);
  // The work fields stay readable after the search: the winning record holds the complete status
  // and a pointer to where its match starts in the workspace.
  EXPECT_EQ(records[1].lBlockStatus, KMemory::BlockStatus_Complete);
  EXPECT_EQ(records[1].pucBlockStart, kMem.PointerUCharGet(2));
}

// ---------------------------------------------------------------------------------------------
// Out-parameters and the order of the checks
// ---------------------------------------------------------------------------------------------

TEST(Search, EachOutParameterReportsAlone) {
  KMemory kMem;
  Load(kMem, BytesOfText("xbcax"));
  unsigned char ucFound = 0;
  // The order inside a set does not matter. In "xbcax" the 'c' at 2 comes before the 'a' at 3, so
  // 'c' is returned although 'a' is listed first.
  EXPECT_EQ(kMem.BytesFind(nullptr, &ucFound, "ac", 2, 0, kToEnd), KMemory::ErrorCode_None);
  EXPECT_EQ(ucFound, 'c');
  unsigned long long ullFound = 0;
  EXPECT_EQ(kMem.BytesFind(&ullFound, nullptr, "ac", 2, 0, kToEnd), KMemory::ErrorCode_None);
  EXPECT_EQ(ullFound, 2u);

  Records records = RecordsOf({"x", "ca"});
  unsigned long long ullIdx = 0;
  EXPECT_EQ(kMem.BlocksFind(nullptr, &ullIdx, records.data(), records.size(), 0, kToEnd),
            KMemory::ErrorCode_None);
  EXPECT_EQ(ullIdx, 0u);
  // From offset 1 the "x" at 0 is out of range, and "ca" at 2 comes before the other "x" at 4. The
  // same records are used again without a reset, so this call also depends on the search
  // restarting their work fields.
  EXPECT_EQ(kMem.BlocksFind(nullptr, &ullIdx, records.data(), records.size(), 1, kToEnd),
            KMemory::ErrorCode_None);
  EXPECT_EQ(ullIdx, 1u);
  EXPECT_EQ(kMem.BlocksFind(&ullFound, nullptr, records.data(), records.size(), 1, kToEnd),
            KMemory::ErrorCode_None);
  EXPECT_EQ(ullFound, 2u);
}

// How the pattern argument of a row is given.
enum class What {
  Absent,   // a valid pattern that does not occur ("z")
  Empty,    // nothing to look for: a zero count with a null pointer
  Null,     // a non-zero count with a null pointer
  Invalid,  // a list with a sized record without a pattern (BlocksFind only)
};

// Runs one find on kMem with out-parameters that start as garbage; checks that they end with
// their preset values and, for BlocksFind, whether the list's work fields were touched.
Found RunFind(const KMemory& kMem, Find find, What what, unsigned long long ullOffset,
              unsigned long long ullSize, bool bOutsNull, bool* pbListTouched) {
  // Recognizable garbage: with null out-parameters these values come back to the caller unchanged,
  // and otherwise they must have been overwritten, even by a call that fails.
  unsigned long long ullFound = 0x1234, ullIdx = 0x1234;
  unsigned char ucFound = 0x12;
  unsigned long long* pullFound = bOutsNull ? nullptr : &ullFound;
  unsigned long long* pullIdx = bOutsNull ? nullptr : &ullIdx;
  unsigned char* pucFound = bOutsNull ? nullptr : &ucFound;
  // Null and Empty both pass a null pointer and differ in the count alone: 1 for Null, 0 for
  // Empty. Absent and Invalid look for "z", which the texts used here do not contain.
  const char* pPattern = what == What::Empty || what == What::Null ? nullptr : "z";
  const unsigned long long ullCount = what == What::Empty ? 0 : 1;
  Records records = {{pPattern, ullCount}, {"y", 1}};
  // The bad record goes last, behind two good ones, so the whole list has to be checked before it
  // can be refused. It is added before the marking so that its work fields are marked too.
  if (what == What::Invalid) records.push_back({nullptr, 2});
  MarkWorkFields(records);
  Found found = {-1, 0, 0};
  switch (find) {
    case Find::Byte:
      found.lCode = kMem.ByteFind(pullFound, 'z', ullOffset, ullSize);
      break;
    case Find::Bytes:
      found.lCode = kMem.BytesFind(pullFound, pucFound, pPattern, ullCount, ullOffset, ullSize);
      // Widens the found byte into the slot that ullExtra is taken from, so an untouched byte
      // shows up as 0x12 there rather than 0x1234.
      ullIdx = ucFound;
      break;
    case Find::Block:
      found.lCode = kMem.BlockFind(pullFound, pPattern, ullCount, ullOffset, ullSize);
      break;
    case Find::Blocks:
      // For Null the list pointer is null but the count is still 2; for Empty both are zero. A
      // null pointer inside a list is the separate Invalid case.
      found.lCode = kMem.BlocksFind(
          pullFound, pullIdx, what == What::Null || what == What::Empty ? nullptr : records.data(),
          what == What::Empty ? 0 : records.size(), ullOffset, ullSize);
      break;
  }
  found.ullOffset = ullFound;
  found.ullExtra = ullIdx;
  *pbListTouched = !WorkFieldsMarked(records);
  return found;
}

// The rows fix this order: nothing to look for returns None; SizeToEnd is resolved, failing with
// OffsetLimit if the offset lies past the end; a zero length returns None; a null pointer or
// invalid list gives Parameter; a bad range gives OffsetLimit; then the scan runs. Null
// out-parameters do not suppress the errors.
TEST(Search, ChecksRunInOrderAndTheFirstFailureDecides) {
  constexpr int kNone = KMemory::ErrorCode_None;
  constexpr int kParameter = KMemory::ErrorCode_Parameter;
  constexpr int kOffsetLimit = KMemory::ErrorCode_OffsetLimit;
  // Must differ from 0, which stands for an object loaded with zero bytes. A free object is
  // expected to give the same codes as an empty one.
  constexpr int kFree = -1;
  struct {
    const char* name;
    int lWorkspace;  // bytes of "abcdef", or kFree
    What what;
    unsigned long long ullOffset, ullSize;
    bool bOutsNull;
    int lExpected;
  } const cases[] = {
      {"nothing to look for beats SizeToEnd past the end", 6, What::Empty, 9, kToEnd, false, kNone},
      {"nothing to look for beats a bad range", 6, What::Empty, 3, 10, false, kNone},
      {"SizeToEnd past the end beats a null pointer", 6, What::Null, 7, kToEnd, false,
       kOffsetLimit},
      {"SizeToEnd at the end is empty before the null check", 6, What::Null, 6, kToEnd, false,
       kNone},
      {"zero length beats a null pointer far past the end", 6, What::Null, 100, 0, false, kNone},
      {"zero length beats an invalid list", 6, What::Invalid, 100, 0, false, kNone},
      {"zero length on a free object", kFree, What::Absent, 5, 0, false, kNone},
      {"SizeToEnd from 0 on a free object", kFree, What::Absent, 0, kToEnd, false, kNone},
      {"SizeToEnd from 0 on an empty object", 0, What::Absent, 0, kToEnd, false, kNone},
      {"SizeToEnd from 1 on an empty object", 0, What::Absent, 1, kToEnd, false, kOffsetLimit},
      {"explicit length on a free object", kFree, What::Absent, 0, 1, false, kOffsetLimit},
      {"explicit length on an empty object", 0, What::Absent, 0, 1, false, kOffsetLimit},
      {"null pointer beats a bad range", 6, What::Null, 3, 10, false, kParameter},
      {"invalid list beats a bad range", 6, What::Invalid, 3, 10, false, kParameter},
      {"null pointer with nowhere to report", 6, What::Null, 0, 6, true, kParameter},
      {"invalid list with nowhere to report", 6, What::Invalid, 0, 6, true, kParameter},
      {"bad range with nowhere to report", 6, What::Absent, 3, 10, true, kOffsetLimit},
      {"range overruns the end", 6, What::Absent, 5, 2, false, kOffsetLimit},
      {"range starts at the end", 6, What::Absent, 6, 1, false, kOffsetLimit},
      {"range starts past the end", 6, What::Absent, 7, 1, false, kOffsetLimit},
      {"range end would pass 2^64 - 1", 6, What::Absent, 2, kToEnd - 1, false, kOffsetLimit},
      {"valid range, nothing found", 6, What::Absent, 0, 6, false, kNone},
      {"valid range, nowhere to report", 6, What::Absent, 0, kToEnd, true, kNone},
  };
  for (const auto& c : cases) {
    KMemory kMem;
    // Takes the first lWorkspace bytes of the literal. A free row skips Load, leaving the object
    // as it was constructed.
    if (c.lWorkspace != kFree) Load(kMem, BytesOfText(std::string("abcdef", c.lWorkspace)));
    for (Find find : {Find::Byte, Find::Bytes, Find::Block, Find::Blocks}) {
      // ByteFind has no pattern, and only BlocksFind takes a list.
      if (find == Find::Byte && c.what != What::Absent) continue;
      if (find != Find::Blocks && c.what == What::Invalid) continue;
      SCOPED_TRACE(testing::Message() << NameOf(find) << ": " << c.name);
      bool bListTouched = true;
      const Found found =
          RunFind(kMem, find, c.what, c.ullOffset, c.ullSize, c.bOutsNull, &bListTouched);
      EXPECT_EQ(found.lCode, c.lExpected);
      // No row contains a match, so an out-parameter that was passed always ends as kMiss, on
      // success and on error alike.
      EXPECT_EQ(found.ullOffset, c.bOutsNull ? 0x1234u : kMiss);
      if (find == Find::Bytes || find == Find::Blocks) {
        // Null out-parameters were left alone; the garbage came back unchanged.
        const unsigned long long ullUntouched = find == Find::Bytes ? 0x12 : 0x1234;
        EXPECT_EQ(found.ullExtra, c.bOutsNull ? ullUntouched : 0u);
      }
      // The list is written only by a scan, and a scan needs somewhere to report.
      const bool bScanned = c.lExpected == kNone && !c.bOutsNull && c.what == What::Absent &&
                            c.lWorkspace > 0 && c.ullOffset < 6;
      // In this table bScanned holds for the "valid range, nothing found" row alone. The condition
      // does not look at ullSize, because no row combines an absent pattern, a loaded workspace
      // and a zero length; a new row of that kind needs the size in it as well.
      if (find == Find::Blocks) {
        EXPECT_EQ(bListTouched, bScanned);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Randomized comparison with the models
// ---------------------------------------------------------------------------------------------

TEST(Search, MatchesTheModelsOnRandomWorkspaces) {
  // The seed is fixed and printed with each case's inputs. The ASSERT macros end the test at the
  // first mismatch, so the trace shown belongs to that case.
  const unsigned uSeed = 20240517;
  kmemory_test::RandomInputs random(uSeed);
  for (int lCase = 0; lCase < 20000; ++lCase) {
    // Two or three different letters in at most 16 bytes make repeats, overlaps and half-matched
    // patterns frequent, which is where a search that resumes in the wrong place would differ from
    // the model.
    const size_t uAlphabet = 2 + random.Below(2);
    const size_t uLength = random.Below(17);
    const Bytes text = random.Text(uLength, uAlphabet);
    KMemory kMem;
    // An empty text is sometimes loaded and sometimes not, so empty and free objects are both held
    // to the same model.
    if (uLength > 0 || random.Below(2) == 0) Load(kMem, text);
    unsigned long long ullOffset = 0, ullSize = 0;
    random.Range(uLength, &ullOffset, &ullSize);
    size_t uBegin = 0, uEnd = 0;
    // One range result serves all four finds: the code they must return, and the bounds the models
    // search between.
    const int lRangeCode =
        kmemory_test::ModelRangeCheck(uLength, ullOffset, ullSize, &uBegin, &uEnd);
    // Translates the models' own miss value into the one the class reports; other positions pass
    // through unchanged.
    auto offsetOf = [](size_t uPos) { return uPos == kmemory_test::kMissed ? kMiss : uPos; };
    const auto trace = [&] {
      return testing::Message() << "seed " << uSeed << " case " << lCase << " text \""
                                << std::string(text.begin(), text.end()) << "\" offset "
                                << ullOffset << " size " << ullSize;
    };
    SCOPED_TRACE(trace());

    // One letter more than the text's alphabet, so that bytes the text cannot contain are looked
    // for too. The set below is drawn the same way.
    const unsigned char ucByte = random.Text(1, uAlphabet + 1)[0];
    unsigned long long ullFound = 0;
    ASSERT_EQ(kMem.ByteFind(&ullFound, ucByte, ullOffset, ullSize), lRangeCode);
    ASSERT_EQ(ullFound, offsetOf(kmemory_test::ModelFindByte(text, uBegin, uEnd, ucByte)));

    const Bytes set = random.Text(random.Below(4), uAlphabet + 1);
    unsigned char ucFound = 0x77;
    // An empty set returns None even when the range is bad, since having nothing to look for is
    // decided before the range. BlockFind and an empty list follow the same rule.
    ASSERT_EQ(kMem.BytesFind(&ullFound, &ucFound, set.data(), set.size(), ullOffset, ullSize),
              set.empty() ? KMemory::ErrorCode_None : lRangeCode);
    const size_t uByteAt =
        set.empty() ? kmemory_test::kMissed : kmemory_test::ModelFindBytes(text, uBegin, uEnd, set);
    ASSERT_EQ(ullFound, offsetOf(uByteAt));
    ASSERT_EQ(ucFound, uByteAt == kmemory_test::kMissed ? 0 : text[uByteAt]);

    const Bytes block = random.Text(random.Below(5), uAlphabet);
    ASSERT_EQ(kMem.BlockFind(&ullFound, block.data(), block.size(), ullOffset, ullSize),
              block.empty() ? KMemory::ErrorCode_None : lRangeCode);
    ASSERT_EQ(ullFound,
              offsetOf(block.empty() ? kmemory_test::kMissed
                                     : kmemory_test::ModelFindBlock(text, uBegin, uEnd, block)));

    // The vector gets its full size before the loop because the records keep pointers into these
    // patterns; growing it or reassigning an element afterwards could leave them dangling.
    std::vector<Bytes> patterns(random.Below(5));
    Records records;
    for (auto& pattern : patterns) {
      pattern = random.Text(random.Below(5), uAlphabet);
      // An empty pattern is passed with either a null pointer or its own data pointer. Both are
      // inert, so the model needs no distinction.
      records.push_back(
          {pattern.empty() && random.Below(2) ? nullptr : pattern.data(), pattern.size()});
    }
    unsigned long long ullIdx = 99;
    // Only a list without records skips the range check. A list made up entirely of inert records
    // still has to return the range code.
    ASSERT_EQ(
        kMem.BlocksFind(&ullFound, &ullIdx, records.data(), records.size(), ullOffset, ullSize),
        records.empty() ? KMemory::ErrorCode_None : lRangeCode);
    size_t uIdx = 0;
    const size_t uBlocksAt = kmemory_test::ModelFindBlocks(text, uBegin, uEnd, patterns, &uIdx);
    ASSERT_EQ(ullFound, offsetOf(uBlocksAt));
    ASSERT_EQ(ullIdx, uBlocksAt == kmemory_test::kMissed ? 0u : uIdx);
  }
}

}  // namespace
