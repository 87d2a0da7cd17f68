// The shared scans on raw byte ranges: list validity, the prepared tables, what each scan
// writes through its pointers, the work fields of a list search, and a randomized comparison
// with the brute-force models on longer ranges than the public suites use.

#include "content/scan.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "k_memory.h"
#include "support/scan_model.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOfText;
using kmemory_test::kMissed;
using kmemory_test::RecordsOf;
using Records = std::vector<KMemory::SC_BLOCK>;
namespace ki = kmemory_internal;

TEST(Scan, BlocksValid) {
  struct {
    const char* name;
    Records records;
    bool bValid;
  } const cases[] = {
      {"no records", Records{}, true},
      {"one record", RecordsOf({"ab"}), true},
      {"inert records, null or not", Records{{nullptr, 0}, {"ab", 0}}, true},
      {"sized record without a pattern first", Records{{nullptr, 1}, {"ab", 2}}, false},
      {"sized record without a pattern last", Records{{"ab", 2}, {nullptr, 5}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // For an empty list the count is 0 and data() may be null, which must still be valid. A record
    // of size 0 is accepted whatever its pointer is, while a size above 0 needs a pattern,
    // wherever the record stands in the list.
    EXPECT_EQ(ki::BlocksValid(c.records.data(), c.records.size()), c.bValid);
  }
}

TEST(Scan, PreparedTables) {
  struct {
    const char* name;
    Bytes bytes;
    int lMembers;
  } const cases[] = {
      {"empty", Bytes{}, 0},
      {"one value repeated", BytesOfText("bbb"), 1},
      {"repeats count once", BytesOfText("bab"), 2},
      {"as many as the few", BytesOfText("dcbad"), 4},
      {"one more than the few", BytesOfText("abcde"), 5},
      {"high values", Bytes{0xFF, 0x80, 0x00}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ki::ByteSet set;
    // The same table serves lookup by value and a short list of members. Repeats in the input must
    // not raise the member count: "bab" gives 2.
    ki::ByteSetBuild(c.bytes.data(), c.bytes.size(), &set);
    EXPECT_EQ(set.lMembers, c.lMembers);
    for (int v = 0; v < 256; ++v) {
      const bool bMember = kmemory_test::IsMember(c.bytes, static_cast<unsigned char>(v));
      EXPECT_EQ(set.aucMember[v], bMember ? 1 : 0) << v;
      // The few places hold exactly the members, when there are few enough.
      if (c.lMembers >= 1 && c.lMembers <= ki::kByteSetFew) {
        // The search covers the whole array, so places left over must repeat a member and not hold
        // some filler value. For "bbb" every place has to be 'b', or a byte outside the set would
        // be found.
        EXPECT_EQ(memchr(set.aucFew, v, sizeof set.aucFew) != nullptr, bMember) << v;
      }
    }
  }
  Bytes every(600);
  // 7 has no common factor with 256, so the first 256 entries already take every byte value once
  // and the other 344 are repeats. The count must stop at 256.
  for (size_t i = 0; i < every.size(); ++i) every[i] = static_cast<unsigned char>(i * 7);
  ki::ByteSet set;
  ki::ByteSetBuild(every.data(), every.size(), &set);
  EXPECT_EQ(set.lMembers, 256);

  const unsigned char ucA = 'a', ucB = 'b';
  ki::BlocksStarts starts;
  // The inert records at both ends must count neither for the shortest length nor for the first
  // bytes. "abc" and "ab" leave a shortest length of 2 and the single first byte 'a'.
  Records records = {{nullptr, 0}, {"abc", 3}, {"ab", 2}, {"", 0}};
  ki::BlocksStartsBuild(records.data(), records.size(), &starts);
  EXPECT_EQ(starts.ullShortest, 2u);
  EXPECT_EQ(starts.first.lMembers, 1);
  EXPECT_EQ(starts.first.aucMember[ucA], 1);
  // A one-byte record lowers the shortest length to 1 and adds a second first byte. The tables are
  // built again from the list, as they don't follow later changes to it.
  records.push_back({"b", 1});
  ki::BlocksStartsBuild(records.data(), records.size(), &starts);
  EXPECT_EQ(starts.ullShortest, 1u);
  EXPECT_EQ(starts.first.lMembers, 2);
  EXPECT_EQ(starts.first.aucMember[ucB], 1);
  // The filters: one-byte records by value, longer ones by their first two bytes.
  const auto pairSet = [&starts](unsigned char ucFirst, unsigned char ucSecond) {
    // The pairs are a bit map with eight pairs to a byte: the index shifted right by 3 picks the
    // byte and its low three bits pick the bit, so index 10 is bit 2 of byte 1.
    const unsigned uPair = ki::BlocksPairIndex(ucFirst, ucSecond);
    return ((starts.aucPairs[uPair >> 3] >> (uPair & 7)) & 1) != 0;
  };
  EXPECT_TRUE(pairSet('a', 'b'));
  EXPECT_FALSE(pairSet('a', 'a'));
  EXPECT_FALSE(pairSet('b', 'a'));
  EXPECT_EQ(starts.aucSingle[ucB], 1);
  // 'a' only starts longer records, so it is missing here although it is a member of the
  // first-byte set.
  EXPECT_EQ(starts.aucSingle[ucA], 0);
  Records inert = {{nullptr, 0}};
  // The same object is built again over its earlier contents, so the build must reset what was
  // there. With only inert records, the shortest length is 0 and no byte can start a match.
  ki::BlocksStartsBuild(inert.data(), inert.size(), &starts);
  EXPECT_EQ(starts.ullShortest, 0u);
  EXPECT_EQ(starts.first.lMembers, 0);
}

// The set and the starts of random value lists and record lists, field by field, against what
// each field is defined to hold: short and long lists (the builds take different paths past 16
// values or records, and count the table every 1024 values), few or many distinct values.
TEST(Scan, PreparedTablesMatchTheirDefinitionsOnRandomLists) {
  const unsigned uSeed = 20261231;
  kmemory_test::RandomInputs random(uSeed);
  const size_t auLongLengths[] = {17, 40, 1023, 1024, 1025, 2100};
  for (int lCase = 0; lCase < 3000; ++lCase) {
    SCOPED_TRACE(testing::Message() << "seed " << uSeed << " case " << lCase);
    const size_t uLength = random.Below(3) == 0 ? auLongLengths[random.Below(6)] : random.Below(24);
    const size_t uAlphabet = 1 + random.Below(random.Below(2) == 0 ? 10 : 256);
    unsigned char aucLetters[256];
    for (auto& uc : aucLetters) uc = static_cast<unsigned char>(random.Below(256));
    Bytes values(uLength);
    for (auto& uc : values) uc = aucLetters[random.Below(uAlphabet)];

    // A set allowed to go without the member table keeps every other field.
    const bool bTables = random.Below(2) == 0;
    const bool bMemberTable = random.Below(3) != 0;
    ki::ByteSet set;
    ki::ByteSetBuild(values.data(), values.size(), &set, bTables, bMemberTable);
    bool abMember[256] = {};
    for (unsigned char uc : values) abMember[uc] = true;
    int lMembers = 0;
    for (int v = 0; v < 256; ++v) {
      if (set.bMemberTable) {
        ASSERT_EQ(set.aucMember[v], abMember[v] ? 1 : 0) << v;
      }
      lMembers += abMember[v] ? 1 : 0;
    }
    ASSERT_EQ(set.lMembers, lMembers);
    ASSERT_EQ(set.bVectorTables, bTables);
    ASSERT_TRUE(set.bMemberTable || !bMemberTable);
    if (lMembers <= ki::kByteSetFew) {
      // The members, each once, then the first repeated (all 0 in an empty set).
      const int lFew = lMembers;
      for (int k = 0; k < ki::kByteSetFew; ++k) {
        const unsigned char uc = set.aucFew[k];
        if (k < lFew) {
          ASSERT_TRUE(abMember[uc]) << k;
          ASSERT_EQ(memchr(set.aucFew, uc, static_cast<size_t>(k)), nullptr) << k;
        } else {
          ASSERT_EQ(uc, lFew == 0 ? 0 : set.aucFew[0]) << k;
        }
      }
    }
    if (bTables) {
      for (int v = 0; v < 256; ++v) {
        const bool bRow = (set.aucNibbleRows[v >> 7][v & 15] >> ((v >> 4) & 7)) & 1;
        const bool bBit = (set.aucBits[v & 31] >> (v >> 5)) & 1;
        ASSERT_EQ(bRow, abMember[v]) << v;
        ASSERT_EQ(bBit, abMember[v]) << v;
      }
      bool bHigh = false;
      for (int v = 128; v < 256; ++v) bHigh = bHigh || abMember[v];
      ASSERT_EQ(set.bHighMembers, bHigh);
    }

    // A list of records over the same letters, some inert.
    const size_t uRecords = random.Below(3) == 0 ? 17 + random.Below(60) : random.Below(17);
    std::vector<Bytes> patterns(uRecords);
    Records records(uRecords);
    for (size_t i = 0; i < uRecords; ++i) {
      const size_t uSize = random.Below(8) == 0 ? 0 : 1 + random.Below(random.Below(2) ? 3 : 7);
      patterns[i].resize(uSize);
      for (auto& uc : patterns[i]) uc = aucLetters[random.Below(uAlphabet)];
      records[i] = {uSize == 0 && random.Below(2) ? nullptr : patterns[i].data(), uSize};
    }
    // The starts for a scan of each size that changes which filters are built.
    const unsigned long long aullScanSizes[] = {0, 16, 64, 511, 512, 2048, 4096, ~0ull};
    const unsigned long long ullScanSize = aullScanSizes[random.Below(8)];
    const bool bFilters = ullScanSize >= 64;
    ki::BlocksStarts starts;
    ki::BlocksStartsBuild(records.data(), records.size(), &starts, ullScanSize);
    unsigned long long ullShortest = 0;
    bool abFirst[256] = {}, abSingle[256] = {};
    for (const Bytes& pattern : patterns) {
      if (pattern.empty()) continue;
      abFirst[pattern[0]] = true;
      if (pattern.size() == 1) abSingle[pattern[0]] = true;
      if (ullShortest == 0 || pattern.size() < ullShortest) ullShortest = pattern.size();
    }
    ASSERT_EQ(starts.ullShortest, ullShortest);
    // At a vector level, starts whose nibble masks serve the whole scan (no wide masks) go
    // without the first bytes' tables.
    const bool bMasksAlone = ullScanSize >= 64 && ullScanSize < 2048 && uRecords <= 16 &&
                             ki::KernelsGet().lLevel != ki::KernelLevel_Generic;
    ASSERT_EQ(starts.bFirstTables, !bMasksAlone);
    int lFirsts = 0;
    for (int v = 0; starts.bFirstTables && v < 256; ++v) {
      ASSERT_EQ(starts.first.aucMember[v], abFirst[v] ? 1 : 0) << v;
      ASSERT_EQ(starts.aucSingle[v], abSingle[v] ? 1 : 0) << v;
      lFirsts += starts.first.aucMember[v];
    }
    if (starts.bFirstTables) {
      ASSERT_EQ(starts.first.lMembers, lFirsts);
    }
    if (starts.bFirstTables && lFirsts >= 1 && lFirsts <= ki::kByteSetFew) {
      for (int k = 0; k < ki::kByteSetFew; ++k) {
        ASSERT_EQ(starts.first.aucMember[starts.first.aucFew[k]], 1) << k;
      }
    }
    unsigned char aucPairs[sizeof starts.aucPairs] = {};
    for (const Bytes& pattern : patterns) {
      if (pattern.size() < 2) continue;
      const unsigned uPair = ki::BlocksPairIndex(pattern[0], pattern[1]);
      aucPairs[uPair >> 3] = static_cast<unsigned char>(aucPairs[uPair >> 3] | (1u << (uPair & 7)));
    }
    if (starts.bFirstTables) {
      ASSERT_EQ(memcmp(starts.aucPairs, aucPairs, sizeof aucPairs), 0);
    }
    // Lists of more than 16 records are indexed by first byte, in increasing order, for any
    // scan but the one that reads the first bytes alone.
    ASSERT_EQ(starts.bFirstIndex, ullScanSize != 0 && ullShortest != 0 && uRecords > 16);
    if (starts.bFirstIndex) {
      for (int v = 0; v < 256; ++v) {
        std::vector<unsigned> chain, expected;
        for (unsigned k = starts.auFirstHead[v]; k != 0; k = starts.auNextSame[k - 1]) {
          chain.push_back(k - 1);
          ASSERT_LE(chain.size(), uRecords) << v;
        }
        for (size_t i = 0; i < uRecords; ++i) {
          if (!patterns[i].empty() && patterns[i][0] == v) expected.push_back(static_cast<unsigned>(i));
        }
        ASSERT_EQ(chain, expected) << v;
      }
    }
    if (!bFilters || ullShortest == 0) {
      ASSERT_FALSE(starts.bNibbleMasks);
      ASSERT_FALSE(starts.bPrefixHash);
      continue;
    }
    // The masks serve at most 16 distinct prefixes of up to 3 bytes, the hash the others; each
    // lets every record's prefix pass.
    const int lNibbleBytes = ullShortest < 3 ? static_cast<int>(ullShortest) : 3;
    std::vector<Bytes> prefixes;
    for (const Bytes& pattern : patterns) {
      if (pattern.empty()) continue;
      const Bytes prefix(pattern.begin(), pattern.begin() + lNibbleBytes);
      bool bSeen = false;
      for (const Bytes& seen : prefixes) bSeen = bSeen || seen == prefix;
      if (!bSeen) prefixes.push_back(prefix);
    }
    // The split hash takes the place of the prefix hash when the shortest record is shorter
    // than its long key while another is not, at the levels whose start filter reads it.
    size_t uLongest = 0;
    for (const Bytes& pattern : patterns) uLongest = std::max(uLongest, pattern.size());
    // Below 512 bytes the prefix hash has a small table and serves in place of the split hash, but
    // at the AVX-512 level, whose filter reads the whole table.
    const int lLevel = ki::KernelsGet().lLevel;
    const bool bSplitRead = lLevel != ki::KernelLevel_Generic && lLevel != ki::KernelLevel_Avx512;
    const bool bShort = ullScanSize < 512 && lLevel != ki::KernelLevel_Avx512;
    const bool bSplit = bSplitRead && !bShort && prefixes.size() > 16 &&
                        ullShortest < ki::kSplitLongBytes &&
                        uLongest >= static_cast<size_t>(ki::kSplitLongBytes);
    ASSERT_EQ(starts.bNibbleMasks, prefixes.size() <= 16);
    ASSERT_EQ(starts.bPrefixHash, prefixes.size() > 16 && !bSplit);
    ASSERT_EQ(starts.bSplitHash, bSplit);
    if (starts.bPrefixHash) {
      ASSERT_EQ(starts.lPrefixHashBits, bShort ? ki::kPrefixHashBitsShort : ki::kPrefixHashBits);
    }
    // The sampled hash comes with the prefix hash when the shortest record passes four bytes,
    // over a scan of 4 KiB or more.
    ASSERT_EQ(starts.bSampledHash, starts.bPrefixHash && ullShortest > 4 && ullScanSize >= 4096);
    if (starts.bSampledHash) {
      ASSERT_GE(starts.lSampleStep, 2);
      ASSERT_LE(static_cast<unsigned long long>(starts.lSampleStep) + 3, ullShortest);
    }
    // The wide masks come with the masks of a short list whose shortest record is shorter
    // than three bytes and whose longest passes them, over a scan of 2 KiB or more; a record
    // passes them whatever follows.
    ASSERT_EQ(starts.bNibbleWide, starts.bNibbleMasks && uRecords <= 16 && ullShortest < 3 &&
                                      uLongest > 3 && ullScanSize >= 2048);
    for (const Bytes& pattern : patterns) {
      if (pattern.empty() || !starts.bNibbleWide) continue;
      for (int v = 0; v < 256; v += 85) {
        Bytes padded = pattern;
        padded.resize(3 + pattern.size(), static_cast<unsigned char>(v));
        unsigned uBuckets = 0xFF;
        for (int k = 0; k < starts.lNibbleWideBytes; ++k) {
          uBuckets &= starts.aucNibbleWideLow[k][padded[k] & 15] &
                      starts.aucNibbleWideHigh[k][padded[k] >> 4];
        }
        ASSERT_NE(uBuckets, 0u) << v;
      }
    }
    for (const Bytes& pattern : patterns) {
      if (pattern.empty()) continue;
      for (int o = 0; starts.bSampledHash && o < starts.lSampleStep; ++o) {
        const uint32_t uBit = ki::PrefixHash(ki::PrefixKey(pattern.data() + o, 4), ki::kPrefixHashBits);
        ASSERT_TRUE((starts.aucSampledHash[uBit >> 3] >> (uBit & 7)) & 1) << o;
      }
      if (starts.bSplitHash) {
        ASSERT_TRUE(ki::SplitHashPass(starts, pattern.data(), pattern.size()));
      } else if (starts.bNibbleMasks) {
        ASSERT_EQ(starts.lNibbleBytes, lNibbleBytes);
        ASSERT_TRUE(ki::NibbleMasksPass(starts, pattern.data(), lNibbleBytes));
      } else {
        ASSERT_EQ(starts.lPrefixBytes, ullShortest < 4 ? static_cast<int>(ullShortest) : 4);
        ASSERT_TRUE(ki::PrefixHashHas(starts, ki::PrefixKey(pattern.data(), starts.lPrefixBytes)));
      }
    }
  }
}

TEST(Scan, OutValuesAreWrittenOnlyWhenFound) {
  const Bytes text = BytesOfText("xyzzy");
  // A value that is in neither the text nor the sets, so any write by a failed search shows.
  unsigned char ucFound = 0x77;
  EXPECT_EQ(ki::FindBytes(text.data(), text.size(), reinterpret_cast<const unsigned char*>("ab"), 2,
                          &ucFound),
            nullptr);
  EXPECT_EQ(ucFound, 0x77);
  EXPECT_EQ(ki::FindBytes(text.data(), text.size(), reinterpret_cast<const unsigned char*>("az"), 2,
                          &ucFound),
            text.data() + 2);
  EXPECT_EQ(ucFound, 'z');

  Records records = RecordsOf({"ab", "zy"});
  unsigned long long ullIdx = 99;
  // The range is only "xyz". The record "zy" starts at offset 3 of the full text, so it is found
  // only when the whole text is searched, and then with index 1.
  EXPECT_EQ(ki::FindBlocks(text.data(), 3, records.data(), records.size(), &ullIdx), nullptr);
  EXPECT_EQ(ullIdx, 99u);
  EXPECT_EQ(ki::FindBlocks(text.data(), text.size(), records.data(), records.size(), &ullIdx),
            text.data() + 3);
  EXPECT_EQ(ullIdx, 1u);

  unsigned long long ullWeight = 99;
  // Unlike the searches, the count writes its output even when nothing occurs: the 99 must become
  // 0.
  EXPECT_EQ(ki::CountBlocks(text.data(), 3, records.data(), records.size(), &ullWeight), 0u);
  EXPECT_EQ(ullWeight, 0u);
}

TEST(Scan, WorkFieldsAfterAListSearch) {
  const Bytes text = BytesOfText("xabcx");
  Records records = RecordsOf({"abd", "ab", "abc", "x", "ab"});
  unsigned long long ullIdx = 99;
  // The range is "abcx". Records 1, 2 and 4 all match at its first byte, and the longest, "abc" at
  // index 2, is the one reported.
  ASSERT_EQ(ki::FindBlocks(text.data() + 1, 4, records.data(), records.size(), &ullIdx),
            text.data() + 1);
  EXPECT_EQ(ullIdx, 2u);
  // The records that match wholly at the position found are Complete there; the others hold
  // no candidate.
  const int lComplete = KMemory::BlockStatus_Complete;
  const int lNone = KMemory::BlockStatus_None;
  // Both copies of "ab" are Complete although neither was reported. "x" occurs only later in the
  // range, so it holds no candidate at the position found.
  const int alStatus[] = {lNone, lComplete, lComplete, lNone, lComplete};
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].lBlockStatus, alStatus[i]);
    if (alStatus[i] == lComplete) {
      EXPECT_EQ(records[i].pucBlockStart, text.data() + 1);
      EXPECT_EQ(records[i].ullBlockMatched, records[i].ullBlockSize);
    } else {
      EXPECT_EQ(records[i].pucBlockStart, nullptr);
      EXPECT_EQ(records[i].ullBlockMatched, 0u);
    }
  }
  // A search that finds nothing leaves every record without a candidate.
  EXPECT_EQ(ki::FindBlocks(text.data() + 4, 1, records.data(), records.size(), &ullIdx),
            text.data() + 4);
  // The range is "bc", where no record occurs. The search just before left "x" Complete, so this
  // one also has to clear what it finds in the records.
  EXPECT_EQ(ki::FindBlocks(text.data() + 2, 2, records.data(), records.size(), &ullIdx), nullptr);
  for (const auto& record : records) {
    EXPECT_EQ(record.lBlockStatus, lNone);
    EXPECT_EQ(record.pucBlockStart, nullptr);
    EXPECT_EQ(record.ullBlockMatched, 0u);
  }
}

// Ranges of up to a few hundred bytes at every alignment, over alphabets of random byte values
// (high values included), so that the runs tested as a whole, the memchr and memcmp paths and
// the tables all meet occurrences at their edges.
TEST(Scan, MatchesTheModelsOnRandomRanges) {
  // The seed is fixed, so a failure can be repeated from the seed and case number in the trace.
  const unsigned uSeed = 20240519;
  kmemory_test::RandomInputs random(uSeed);
  for (int lCase = 0; lCase < 6000; ++lCase) {
    // Mostly two or three letters, where occurrences are dense; sometimes up to eight, where
    // they are rare and sets outgrow the scans' few-member form.
    const size_t uAlphabet = random.Below(4) == 0 ? 5 + random.Below(4) : 2 + random.Below(2);
    // Nine letters cover the largest alphabet of eight and one more. Two of them may get the same
    // value, which does no harm, as the models work on the final bytes.
    unsigned char aucLetters[9];
    for (auto& uc : aucLetters) uc = static_cast<unsigned char>(random.Below(256));
    // Text is drawn as letters counted from 'a', and each is then replaced by the byte in its
    // place: 'c' becomes aucLetters[2]. uFrom must therefore not exceed nine, or the index would
    // leave the array.
    const auto letters = [&](size_t uLength, size_t uFrom) {
      Bytes bytes = random.Text(uLength, uFrom);
      for (auto& uc : bytes) uc = aucLetters[uc - 'a'];
      return bytes;
    };
    const size_t uLength = random.Below(4) == 0 ? random.Below(600) : random.Below(40);
    const Bytes text = letters(uLength, uAlphabet);
    const size_t uBegin = random.Below(uLength + 1);
    // The + 1 lets the range be empty or reach the end of the text: with length 10 and begin 4,
    // the end is 4 to 10. An empty text gives the empty range 0 to 0.
    const size_t uEnd = uBegin + random.Below(uLength - uBegin + 1);
    // The range points into the full text, so real bytes usually follow its end. A scan that reads
    // too far can find an occurrence the model does not count.
    const unsigned char* pStart = text.data() + uBegin;
    const unsigned long long ullSize = uEnd - uBegin;
    SCOPED_TRACE(testing::Message() << "seed " << uSeed << " case " << lCase << " length "
                                    << uLength << " range [" << uBegin << ", " << uEnd << ")");
    // The scans return pointers and the models return offsets from the start of the whole text,
    // not of the range. A null result becomes the models' value for a miss.
    const auto positionOf = [&](const unsigned char* p) {
      return p == nullptr ? kMissed : static_cast<size_t>(p - text.data());
    };

    // The text uses only the first uAlphabet letters. Drawing from one more sometimes asks for a
    // byte that the text is unlikely to hold, so misses are tested too.
    const unsigned char ucByte = letters(1, uAlphabet + 1)[0];
    ASSERT_EQ(positionOf(ki::FindByte(pStart, ullSize, ucByte)),
              kmemory_test::ModelFindByte(text, uBegin, uEnd, ucByte));
    ASSERT_EQ(ki::CountByte(pStart, ullSize, ucByte),
              kmemory_test::ModelCountByte(text, uBegin, uEnd, ucByte));

    const Bytes set = letters(1 + random.Below(uAlphabet + 1), uAlphabet + 1);
    unsigned char ucFound = 0;
    const size_t uSetAt = kmemory_test::ModelFindBytes(text, uBegin, uEnd, set);
    ASSERT_EQ(positionOf(ki::FindBytes(pStart, ullSize, set.data(), set.size(), &ucFound)), uSetAt);
    // The found byte is compared only after a hit, because a miss leaves the output untouched.
    if (uSetAt != kMissed) {
      ASSERT_EQ(ucFound, text[uSetAt]);
    }
    ASSERT_EQ(ki::CountBytes(pStart, ullSize, set.data(), set.size()),
              kmemory_test::ModelCountBytes(text, uBegin, uEnd, set));

    const Bytes block = letters(1 + random.Below(5), uAlphabet);
    ASSERT_EQ(positionOf(ki::FindBlock(pStart, ullSize, block.data(), block.size())),
              kmemory_test::ModelFindBlock(text, uBegin, uEnd, block));
    ASSERT_EQ(ki::CountBlock(pStart, ullSize, block.data(), block.size()),
              kmemory_test::ModelCountBlock(text, uBegin, uEnd, block));

    // The list gets its final size here and is never extended, because the records below keep
    // pointers into the patterns' own buffers.
    std::vector<Bytes> patterns(1 + random.Below(7));
    Records records;
    for (auto& pattern : patterns) {
      // Lengths run from 0 to 5, so inert records are mixed in with real ones. The pattern gets
      // its bytes before its address is stored, as the assignment may replace its buffer.
      pattern = letters(random.Below(6), uAlphabet);
      records.push_back({pattern.data(), pattern.size()});
    }
    size_t uIdx = 0;
    unsigned long long ullIdx = 99;
    const size_t uBlocksAt = kmemory_test::ModelFindBlocks(text, uBegin, uEnd, patterns, &uIdx);
    ASSERT_EQ(positionOf(ki::FindBlocks(pStart, ullSize, records.data(), records.size(), &ullIdx)),
              uBlocksAt);
    if (uBlocksAt != kMissed) {
      ASSERT_EQ(ullIdx, uIdx);
    }
    unsigned long long ullWeight = 99, ullModelWeight = 0;
    ASSERT_EQ(ki::CountBlocks(pStart, ullSize, records.data(), records.size(), &ullWeight),
              kmemory_test::ModelCountBlocks(text, uBegin, uEnd, patterns, &ullModelWeight));
    ASSERT_EQ(ullWeight, ullModelWeight);
  }
}

}  // namespace
