// The debug-output routines: one message per call, wide text as UTF-8, and a caller's receiver
// as a sink beside the channel.

#include "diagnostics/debug_output.h"

#include <gtest/gtest.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "diagnostics/message_text.h"
#include "support/test_support.h"

namespace {

namespace ki = kmemory_internal;
using kmemory_test::DebugCapture;

void Collect(const char* pszMessage, void* pContext) {
  static_cast<std::vector<std::string>*>(pContext)->push_back(pszMessage);
}

TEST(DebugOutput, EachCallIsOneMessage) {
  DebugCapture capture;
  ki::DebugOutputA("narrow\n");
  ki::DebugOutputW(L"wide\n");
  ki::DebugOutputW(ki::MessageText()
                       .Text(L"# Object address='0x")
                       .Pointer(nullptr)
                       .Text(L"', status='KMemory::ObjectStatus_Free' (code '")
                       .Decimal(1)
                       .Text(L"').\n")
                       .Get());
  const std::string zeros(2 * sizeof(void*), '0');
  ASSERT_EQ(capture.Messages(),
            (std::vector<std::string>{"narrow\n", "wide\n",
                                      "# Object address='0x" + zeros +
                                          "', status='KMemory::ObjectStatus_Free' (code '1').\n"}));
}

TEST(DebugOutput, WideTextArrivesAsUtf8) {
  DebugCapture capture;
  ki::DebugOutputW(L"[abc\u00e9~\u007f\u00ff]");
  ki::DebugOutputW(L"\u00e9\u20ac");
  ASSERT_EQ(capture.Messages(),
            (std::vector<std::string>{"[abc\xC3\xA9~\x7F\xC3\xBF]", "\xC3\xA9\xE2\x82\xAC"}));
}

TEST(DebugOutput, NullTextSendsNothing) {
  DebugCapture capture;
  ki::DebugOutputA(nullptr);
  ki::DebugOutputW(nullptr);
  EXPECT_TRUE(capture.Messages().empty());
}

// The conversion a receiver gets: every length of UTF-8 sequence, and U+FFFD for what is no
// character. A surrogate pair is one character where wchar_t has 16 bits.
TEST(DebugOutput, Utf8OfEveryLength) {
  struct {
    const char* pszName;
    std::wstring text;
    std::string expected;
  } cases[] = {
    {"ascii", L"abc\n", "abc\n"},
    {"two bytes", std::wstring(1, static_cast<wchar_t>(0x7FF)), "\xDF\xBF"},
    {"three bytes", std::wstring(1, static_cast<wchar_t>(0xFFFD)), "\xEF\xBF\xBD"},
    {"lone surrogate", std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x", "\xEF\xBF\xBDx"},
    {"lone low surrogate", std::wstring(1, static_cast<wchar_t>(0xDC00)), "\xEF\xBF\xBD"},
#if WCHAR_MAX > 0xFFFF
    {"four bytes", std::wstring(1, static_cast<wchar_t>(0x1F600)), "\xF0\x9F\x98\x80"},
    {"beyond unicode", std::wstring(1, static_cast<wchar_t>(0x110000)), "\xEF\xBF\xBD"},
#else
    {"four bytes", std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)},
     "\xF0\x9F\x98\x80"},
#endif
    {"empty", L"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    std::vector<std::string> messages;
    ki::Utf8Send(c.text.c_str(), &Collect, &messages);
    ASSERT_EQ(messages, std::vector<std::string>{c.expected});
  }
}

// A receiver sink gets the messages the channel would, and the channel gets none of them.
TEST(DebugOutput, ReceiverSinkLeavesTheChannelAlone) {
  DebugCapture capture;
  std::vector<std::string> messages;
  const ki::ReceiverSink sink(&Collect, &messages);
  const ki::MessageSink& any = sink;
  any.Narrow("narrow \xE9");
  any.Wide(L"wide \u00e9");
  any.Narrow(nullptr);
  any.Wide(nullptr);
  EXPECT_EQ(messages, (std::vector<std::string>{"narrow \xE9", "wide \xC3\xA9"}));
  EXPECT_TRUE(capture.Messages().empty());
  const ki::ReceiverSink none(nullptr, nullptr);
  none.Wide(L"dropped");
  none.Narrow("dropped");
  EXPECT_TRUE(capture.Messages().empty());
}

#if !defined(_WIN32)
// Off Windows the channel falls back to standard error; on Windows it is OutputDebugString.
TEST(DebugOutput, WithoutAReceiverTextGoesToStandardError) {
  testing::internal::CaptureStderr();
  ki::DebugOutputA("to stderr\n");
  ki::DebugOutputW(ki::MessageText().Decimal(5).Char(L'\n').Get());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n5\n");
}
#endif

}  // namespace
