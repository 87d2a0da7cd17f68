// The version queries answer from the build, on every object alike, and VersionTrace sends
// them as one message.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "k_memory.h"
#include "support/test_support.h"

namespace {

using kmemory_test::DebugCapture;

// What this test program sees of the build it was compiled with, found independently of the
// library: NDEBUG is set by every configuration but Debug, KMEMORY_STATIC and KMEMORY_UNICODE
// reach callers through the library's public definitions.
#if defined(NDEBUG)
constexpr int kExpectDebug = 0;
#else
constexpr int kExpectDebug = 1;
#endif
#if defined(KMEMORY_STATIC)
constexpr int kExpectDynamic = 0;
#else
constexpr int kExpectDynamic = 1;
#endif
constexpr int kExpectUnicode = KMEMORY_UNICODE ? 1 : 0;
constexpr int kExpect32 = sizeof(void*) == 4 ? 1 : 0;

struct FlagPair {
  const char* name;
  int (KMemory::*pOne)() const;
  int (KMemory::*pOther)() const;
  int lExpectOne;
};

const FlagPair kPairs[] = {
    {"Debug / Release", &KMemory::VersionDebugGet, &KMemory::VersionReleaseGet, kExpectDebug},
    {"Dynamic / Static", &KMemory::VersionDynamicGet, &KMemory::VersionStaticGet, kExpectDynamic},
    {"Unicode / Ascii", &KMemory::VersionUnicodeGet, &KMemory::VersionAsciiGet, kExpectUnicode},
    {"32 / 64", &KMemory::Version32Get, &KMemory::Version64Get, kExpect32},
};

TEST(Version, NumbersComeFromTheProjectVersion) {
  const KMemory kMem;
  EXPECT_EQ(kMem.VersionMajorGet(), KMEMORY_TEST_VERSION_MAJOR);
  EXPECT_EQ(kMem.VersionMinorGet(), KMEMORY_TEST_VERSION_MINOR);
  EXPECT_EQ(kMem.VersionRevisionGet(), KMEMORY_TEST_VERSION_REVISION);
}

TEST(Version, EachPairAnswersTheBuildWithExactlyOneFlag) {
  const KMemory kMem;
  for (const FlagPair& pair : kPairs) {
    SCOPED_TRACE(pair.name);
    const int lOne = (kMem.*pair.pOne)();
    const int lOther = (kMem.*pair.pOther)();
    EXPECT_EQ(lOne, pair.lExpectOne);
    EXPECT_EQ(lOther, 1 - pair.lExpectOne);
  }
}

TEST(Version, EveryObjectGivesTheSameAnswers) {
  KMemory kFree;
  KMemory kEmpty(0);
  KMemory kFilled(5, static_cast<unsigned char>(0xAA));
  ASSERT_EQ(kEmpty.ObjectStatusGet(), KMemory::ObjectStatus_Empty);
  ASSERT_EQ(kFilled.ObjectStatusGet(), KMemory::ObjectStatus_Enable);
  const KMemory* const objects[] = {&kFree, &kEmpty, &kFilled};
  for (const KMemory* pMem : objects) {
    SCOPED_TRACE(pMem->ObjectStatusGet());
    EXPECT_EQ(pMem->VersionMajorGet(), kFree.VersionMajorGet());
    EXPECT_EQ(pMem->VersionMinorGet(), kFree.VersionMinorGet());
    EXPECT_EQ(pMem->VersionRevisionGet(), kFree.VersionRevisionGet());
    for (const FlagPair& pair : kPairs) {
      SCOPED_TRACE(pair.name);
      EXPECT_EQ((pMem->*pair.pOne)(), pair.lExpectOne);
      EXPECT_EQ((pMem->*pair.pOther)(), 1 - pair.lExpectOne);
    }
  }
  EXPECT_EQ(kFree.ObjectStatusGet(), KMemory::ObjectStatus_Free);
  EXPECT_EQ(kFilled.SizeGet(), 5u);
}

std::string YesNo(int lFlag) { return lFlag ? "Yes" : "No"; }

TEST(Version, TraceSendsOneMessage) {
  const struct {
    const char* pszLabel;
    std::string value;
  } lines[] = {
      {"Major", std::to_string(KMEMORY_TEST_VERSION_MAJOR)},
      {"Minor", std::to_string(KMEMORY_TEST_VERSION_MINOR)},
      {"Revision", std::to_string(KMEMORY_TEST_VERSION_REVISION)},
      {"Debug", YesNo(kExpectDebug)},
      {"Release", YesNo(!kExpectDebug)},
      {"Dynamic", YesNo(kExpectDynamic)},
      {"Static", YesNo(!kExpectDynamic)},
      {"Ascii", YesNo(!kExpectUnicode)},
      {"Unicode", YesNo(kExpectUnicode)},
      {"32 bits", YesNo(kExpect32)},
      {"64 bits", YesNo(!kExpect32)},
  };
  std::string expected = "## KMemory Version Trace\n";
  for (const auto& line : lines) {
    expected += std::string("# ") + line.pszLabel + " : " + line.value + ".\n";
  }
  expected += "## End\n\n";

  const KMemory kMem;
  DebugCapture capture;
  kMem.VersionTrace();
  EXPECT_EQ(capture.Messages(), std::vector<std::string>{expected});
}

TEST(Version, TheDefaultBuildReadsDebugDynamicUnicode) {
  // The shape of the default text, line by line, for the Debug shared Unicode build; other
  // builds are covered by the tests above.
  if (!kExpectDebug || !kExpectDynamic || !kExpectUnicode) GTEST_SKIP() << "not the default build";
  const KMemory kMem;
  DebugCapture capture;
  kMem.VersionTrace();
  ASSERT_EQ(capture.Messages().size(), 1u);
  const std::string bits =
      kExpect32 ? "# 32 bits : Yes.\n# 64 bits : No.\n" : "# 32 bits : No.\n# 64 bits : Yes.\n";
  EXPECT_EQ(capture.Messages()[0],
            "## KMemory Version Trace\n# Major : 1.\n# Minor : 0.\n# Revision : 0.\n"
            "# Debug : Yes.\n# Release : No.\n# Dynamic : Yes.\n# Static : No.\n"
            "# Ascii : No.\n# Unicode : Yes.\n" +
                bits + "## End\n\n");
}

}  // namespace

namespace {

// The level the kernels run at: one of the four, named consistently, the same on every object,
// and never above a cap set through KMEMORY_CPU.
TEST(CpuLevel, AnswersOneNamedLevel) {
  const KMemory kFree;
  const KMemory kHolding("abc", 3);
  const int lLevel = kFree.CpuLevelGet();
  EXPECT_GE(lLevel, KMemory::CpuLevel_Generic);
  EXPECT_LE(lLevel, KMemory::CpuLevel_Neon);
  EXPECT_EQ(kHolding.CpuLevelGet(), lLevel);
  const char* const apszNames[] = {"generic", "sse4.2", "avx2", "avx512", "neon"};
  EXPECT_STREQ(kFree.CpuLevelNameGet(), apszNames[lLevel]);
  const char* pszCap = getenv("KMEMORY_CPU");
  for (int l = 0; pszCap != nullptr && l < 5; ++l) {
    if (strcmp(pszCap, apszNames[l]) == 0) {
      EXPECT_LE(lLevel, l);
    }
  }
  // A test run that knows which level it means to exercise (scripts/test.sh under an emulator)
  // names it in KMEMORY_TEST_EXPECT_LEVEL, so that a level silently not chosen fails the run.
  if (const char* pszExpected = getenv("KMEMORY_TEST_EXPECT_LEVEL")) {
    EXPECT_STREQ(kFree.CpuLevelNameGet(), pszExpected);
  }
}

}  // namespace
