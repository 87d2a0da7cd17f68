// The typed writers of diagnostic messages: decimal, fixed-width hexadecimal, pointers and
// characters, and a message that never passes its capacity.

#include "diagnostics/message_text.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>

#include <string>

namespace {

using kmemory_internal::MessageText;

// Each row keeps its text in a std::wstring, so it owns its characters after the temporary writer
// that built it is gone. The second argument of Hexa is a least width: 42 in width 8 gives
// 0000002A, while all ten digits of 0x123456789A stay, and a zero in width 0 still prints one
// digit.
TEST(MessageText, NumbersAsTheDumpsPrintThem) {
  struct {
    const char* pszName;
    std::wstring text;
    std::wstring expected;
  } cases[] = {
      {"decimal zero", MessageText().Decimal(0ull).Get(), L"0"},
      {"decimal max", MessageText().Decimal(18446744073709551615ull).Get(),
       L"18446744073709551615"},
      {"int", MessageText().Text(L"code '").Decimal(3).Text(L"'.").Get(), L"code '3'."},
      {"int min", MessageText().Decimal(INT_MIN).Get(), L"-2147483648"},
      {"int negative", MessageText().Decimal(-7).Get(), L"-7"},
      {"hexa padded", MessageText().Text(L"'0x").Hexa(42, 8).Char(L'\'').Get(), L"'0x0000002A'"},
      {"hexa full", MessageText().Hexa(0xDEADBEEF, 8).Get(), L"DEADBEEF"},
      {"hexa wider", MessageText().Hexa(0x123456789Aull, 8).Get(), L"123456789A"},
      {"hexa max", MessageText().Hexa(~0ull, 8).Get(), L"FFFFFFFFFFFFFFFF"},
      {"hexa zero", MessageText().Hexa(0, 0).Get(), L"0"},
      {"char", MessageText().Char(L'[').Char(static_cast<wchar_t>(0xE9)).Char(L']').Get(),
       L"[\u00e9]"},
      {"null text", MessageText().Text(nullptr).Text(L"x").Get(), L"x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    EXPECT_EQ(c.text, c.expected);
  }
}

TEST(MessageText, PointersPrintUpperCaseHexOfThePointerWidth) {
  EXPECT_EQ(std::wstring(MessageText().Pointer(nullptr).Get()),
            std::wstring(2 * sizeof(void*), L'0'));
  // 0xAB12 takes four digits, hence the minus 4: with 8-byte pointers twelve zeros come before
  // AB12. The 0x comes from Text, since Pointer writes digits only.
  EXPECT_EQ(std::wstring(MessageText().Text(L"0x").Pointer(reinterpret_cast<void*>(0xAB12)).Get()),
            L"0x" + std::wstring(2 * sizeof(void*) - 4, L'0') + L"AB12");
}

#if defined(NDEBUG)
// A text longer than the capacity stops at its last place, terminated (debug builds assert).
TEST(MessageText, StopsAtItsCapacity) {
  const std::wstring longText(MessageText::kCapacity + 10, L'x');
  MessageText text;
  // The first text alone is longer than the capacity, so the writer is already full when Decimal
  // is called and the number must leave no trace.
  text.Text(longText.c_str()).Decimal(12345ull);
  // One place of the capacity goes to the terminating null, which Length does not count.
  EXPECT_EQ(text.Length(), MessageText::kCapacity - 1);
  EXPECT_EQ(std::wstring(text.Get()), std::wstring(MessageText::kCapacity - 1, L'x'));
}
#endif

}  // namespace
