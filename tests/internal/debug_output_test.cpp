// The debug-output routines: one message per call, wide text as UTF-8, and DebugPrintW's
// growing buffer.

#include "diagnostics/debug_output.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

namespace ki = kmemory_internal;
using kmemory_test::DebugCapture;

TEST(DebugOutput, EachCallIsOneMessage) {
  DebugCapture capture;
  ki::DebugOutputA("narrow\n");
  ki::DebugOutputW(L"wide\n");
  ki::DebugPrintW(L"# Object address='0x%p', status='%s' (code '%d').\n",
                  static_cast<void*>(nullptr), L"KMemory::ObjectStatus_Free", 1);
  ki::DebugPrintW(L"%I64u byte(s).\n", 20ull);
  const std::string zeros(2 * sizeof(void*), '0');
  ASSERT_EQ(capture.Messages(),
            (std::vector<std::string>{
                "narrow\n", "wide\n",
                "# Object address='0x" + zeros +
                    "', status='KMemory::ObjectStatus_Free' (code '1').\n",
                "20 byte(s).\n"}));
}

TEST(DebugOutput, WideTextArrivesAsUtf8) {
  DebugCapture capture;
  ki::DebugOutputW(L"[abc\u00e9~\u007f\u00ff]");
  ki::DebugPrintW(L"%c%c", static_cast<wchar_t>(0xE9), static_cast<wchar_t>(0x20AC));
  ASSERT_EQ(capture.Messages(),
            (std::vector<std::string>{"[abc\xC3\xA9~\x7F\xC3\xBF]", "\xC3\xA9\xE2\x82\xAC"}));
}

TEST(DebugOutput, NullTextSendsNothing) {
  DebugCapture capture;
  ki::DebugOutputA(nullptr);
  ki::DebugOutputW(nullptr);
  ki::DebugPrintW(nullptr);
  EXPECT_TRUE(capture.Messages().empty());
}

TEST(DebugOutput, PrintGrowsItsBufferUntilTheTextFits) {
  for (size_t uLength : {0u, 1u, 511u, 512u, 513u, 1023u, 1024u, 5000u}) {
    SCOPED_TRACE(uLength);
    DebugCapture capture;
    const std::wstring text(uLength, L'x');
    ki::DebugPrintW(L"%s", text.c_str());
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0], std::string(uLength, 'x'));
  }
}

#if !defined(_WIN32)
// Off Windows the channel falls back to standard error; on Windows it is OutputDebugString.
TEST(DebugOutput, WithoutAReceiverTextGoesToStandardError) {
  testing::internal::CaptureStderr();
  ki::DebugOutputA("to stderr\n");
  ki::DebugPrintW(L"%d\n", 5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n5\n");
}
#endif

}  // namespace
