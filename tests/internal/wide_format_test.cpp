// The wide formatter reads formats as the Windows runtime does.

#include "diagnostics/wide_format.h"

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdint.h>

#include <string>

namespace {

// Formats into a buffer of the given capacity; returns the result and the text.
std::wstring Format(int* plResult, size_t uCapacity, const wchar_t* pszFormat, ...) {
  // The '#' fill shows a missing terminator: without a null from the formatter, the fill would
  // appear in the returned text.
  std::wstring buffer(uCapacity, L'#');
  va_list args;
  va_start(args, pszFormat);
  *plResult = kmemory_internal::FormatWide(&buffer[0], uCapacity, pszFormat, args);
  va_end(args);
  // Building from c_str() ends the text at the first null. Returning the buffer itself would give
  // uCapacity characters, fill included.
  return std::wstring(buffer.c_str());
}

// The result must be the number of characters without the null. The buffer of 256 is larger than
// any text expected here, so a cut never plays a part. The expected text is evaluated twice and
// should be a plain literal.
#define EXPECT_FORMAT(expected, ...)                                       \
  do {                                                                     \
    int lResult = 0;                                                       \
    const std::wstring text = Format(&lResult, 256, __VA_ARGS__);          \
    EXPECT_EQ(text, std::wstring(expected));                               \
    EXPECT_EQ(lResult, static_cast<int>(std::wstring(expected).size()));   \
  } while (0)

TEST(WideFormat, TheConversionsTheLibraryUses) {
  EXPECT_FORMAT(L"code '3'.", L"code '%d'.", 3);
  EXPECT_FORMAT(L"-2147483648", L"%d", INT32_MIN);
  EXPECT_FORMAT(L"18446744073709551615 byte(s)", L"%I64u byte(s)", 18446744073709551615ull);
  // If the formatter fetched only 32 bits for the first value, the next conversion could read the
  // rest of it instead of the 1.
  EXPECT_FORMAT(L"0 1", L"%I64u %d", 0ull, 1);  // the 64-bit value takes its full width
  EXPECT_FORMAT(L"'0x0000002A'", L"'0x%08X'", 42u);
  EXPECT_FORMAT(L"DEADBEEF", L"%08X", 0xDEADBEEFu);
  // The width counts digits only, as the 0x is plain text of the format: nine digits get seven
  // zeros in front.
  EXPECT_FORMAT(L"0x0000000123456789", L"0x%016I64X", 0x123456789ull);
  EXPECT_FORMAT(L"123456789A", L"%08I64X", 0x123456789Aull);
  EXPECT_FORMAT(L"KMemory::ObjectStatus_Free", L"%s", L"KMemory::ObjectStatus_Free");
  EXPECT_FORMAT(L"[\u00e9]", L"[%c]", static_cast<wchar_t>(0xE9));
  EXPECT_FORMAT(L"100%", L"100%%");
}

// The expected text is built from sizeof(void*), so the test holds for 4-byte and 8-byte pointers
// alike. %p adds no prefix, and a null pointer prints as zeros.
TEST(WideFormat, PointersPrintUpperCaseHexOfThePointerWidth) {
  int lResult = 0;
  const std::wstring null = Format(&lResult, 64, L"%p", static_cast<void*>(nullptr));
  EXPECT_EQ(null, std::wstring(2 * sizeof(void*), L'0'));
  const std::wstring some = Format(&lResult, 64, L"0x%p", reinterpret_cast<void*>(0xAB12));
  EXPECT_EQ(some, L"0x" + std::wstring(2 * sizeof(void*) - 4, L'0') + L"AB12");
}

// In a wide format of the Windows runtime, %s takes wide text and %S narrow text, the reverse of
// what the capital suggests. The prefix h forces narrow, and l or w forces wide. A null string
// prints as (null).
TEST(WideFormat, NarrowAndWideArgumentsFollowTheWindowsReading) {
  EXPECT_FORMAT(L"narrow", L"%S", "narrow");
  EXPECT_FORMAT(L"narrow", L"%hs", "narrow");
  EXPECT_FORMAT(L"wide", L"%ls", L"wide");
  EXPECT_FORMAT(L"wide", L"%ws", L"wide");
  EXPECT_FORMAT(L"(null)", L"%s", static_cast<const wchar_t*>(nullptr));
  EXPECT_FORMAT(L"A", L"%C", 'A');
  EXPECT_FORMAT(L"A", L"%hc", 'A');
}

TEST(WideFormat, FlagsWidthAndPrecision) {
  EXPECT_FORMAT(L"   42", L"%5d", 42);
  EXPECT_FORMAT(L"42   |", L"%-5d|", 42);
  EXPECT_FORMAT(L"00042", L"%05d", 42);
  // The zeros go between the sign and the digits, and the sign counts towards the width of 5.
  EXPECT_FORMAT(L"-0042", L"%05d", -42);
  EXPECT_FORMAT(L"+42", L"%+d", 42);
  EXPECT_FORMAT(L" 42", L"% d", 42);
  // The precision sets the least number of digits, giving 042, and the width then pads that with
  // spaces.
  EXPECT_FORMAT(L"  042", L"%5.3d", 42);
  // A zero value with a precision of zero prints no digits at all.
  EXPECT_FORMAT(L"", L"%.0d", 0);
  EXPECT_FORMAT(L"0x2a 0X2A", L"%#x %#X", 42u, 42u);
  EXPECT_FORMAT(L"052", L"%#o", 42u);
  EXPECT_FORMAT(L"   ab", L"%5.2s", L"abcdef");
  EXPECT_FORMAT(L"   42", L"%*d", 5, 42);
  // A negative width from an argument means left alignment, so -5 acts like the flag '-' with
  // width 5.
  EXPECT_FORMAT(L"42   |", L"%*d|", -5, 42);
  // The arguments arrive as int and are cut to the size named: 65535 as a signed short is -1, and
  // 511 keeps only its low byte, 255.
  EXPECT_FORMAT(L"-1 65535 255", L"%hd %hu %hhu", 65535, 65535, 511);
  EXPECT_FORMAT(L"%y", L"%y");  // unknown conversions stand as they are
}

TEST(WideFormat, TextThatDoesNotFitIsCutAndReported) {
  int lResult = 0;
  // Capacity 6 holds five characters and the null.
  EXPECT_EQ(Format(&lResult, 6, L"abcde"), L"abcde");
  EXPECT_EQ(lResult, 5);
  EXPECT_EQ(Format(&lResult, 6, L"abcdef"), L"abcde");
  EXPECT_EQ(lResult, -1);
  // Capacity 1 has room for the null alone, so the text is empty and the lost digit is reported as
  // -1.
  EXPECT_EQ(Format(&lResult, 1, L"%d", 7), L"");
  EXPECT_EQ(lResult, -1);
}

#if defined(_WIN32)
// The Windows runtime's own expansion, through the bounded print the library calls there.
std::wstring RuntimeFormat(int* plResult, size_t uCapacity, const wchar_t* pszFormat, ...) {
  // The call below passes a count one less than the buffer. With that, the runtime cuts the text,
  // terminates it and returns -1. A count as large as the buffer would send text that does not fit
  // to the invalid parameter handler.
  std::wstring buffer(uCapacity, L'#');
  va_list args;
  va_start(args, pszFormat);
  *plResult = _vsnwprintf_s(&buffer[0], uCapacity, uCapacity - 1, pszFormat, args);
  va_end(args);
  return std::wstring(buffer.c_str());
}

// Expands the same format and values with the formatter and with the runtime, in a buffer of
// the given capacity, and expects the same text and the same result.
#define EXPECT_AS_RUNTIME(uCapacity, ...)                                          \
  do {                                                                             \
    int lOurs = 0;                                                                 \
    int lRuntime = 0;                                                              \
    const std::wstring ours = Format(&lOurs, uCapacity, __VA_ARGS__);              \
    const std::wstring runtime = RuntimeFormat(&lRuntime, uCapacity, __VA_ARGS__); \
    EXPECT_EQ(ours, runtime) << #__VA_ARGS__;                                      \
    EXPECT_EQ(lOurs, lRuntime) << #__VA_ARGS__;                                    \
  } while (0)

TEST(WideFormat, ReadsFormatsAsTheWindowsRuntimeDoes) {
  // The conversions the library's diagnostic text uses.
  EXPECT_AS_RUNTIME(256, L"# Object address='0x%p', status='%s' (code '%d').\n",
                    static_cast<void*>(nullptr), L"KMemory::ObjectStatus_Free", 1);
  EXPECT_AS_RUNTIME(256, L"0x%p", reinterpret_cast<void*>(0xAB12));
  EXPECT_AS_RUNTIME(256, L"%p", reinterpret_cast<void*>(static_cast<uintptr_t>(-1)));
  EXPECT_AS_RUNTIME(256, L"%d %d %d", 0, INT32_MIN, INT32_MAX);
  EXPECT_AS_RUNTIME(256, L"%I64u byte(s), %I64u", 18446744073709551615ull, 0ull);
  EXPECT_AS_RUNTIME(256, L"'0x%08X' '%08X'", 42u, 0xDEADBEEFu);
  EXPECT_AS_RUNTIME(256, L"%08I64X %08I64X", 0x2Aull, 0x123456789Aull);
  EXPECT_AS_RUNTIME(256, L"0x%016I64X", 0x123456789ull);
  EXPECT_AS_RUNTIME(256, L"[%c][%c]", static_cast<wchar_t>(0xE9), static_cast<wchar_t>(L'A'));
  EXPECT_AS_RUNTIME(256, L"%s|%s", L"", L"wide \u00e9");
  EXPECT_AS_RUNTIME(256, L"100%%");
  // The rest of the dialect the formatter claims.
  EXPECT_AS_RUNTIME(256, L"%5d|%-5d|%05d|%05d|%+d|% d", 42, 42, 42, -42, 42, 42);
  EXPECT_AS_RUNTIME(256, L"%5.3d|%.0d|%#x|%#X|%#o|%o", 42, 0, 42u, 42u, 42u, 8u);
  // Each star takes an int before the value it applies to, so the order of arguments matters: 5
  // and 42, -5 and 42, then precision 2 with "xyz", which prints xy.
  EXPECT_AS_RUNTIME(256, L"%5.2s|%-4s|%*d|%*d|%.*s", L"abcdef", L"ab", 5, 42, -5, 42, 2, L"xyz");
  EXPECT_AS_RUNTIME(256, L"%hd %hu %ld %lu %lld %llu", 65535, 65535, -5L, 5UL, -7LL, 7ULL);
  EXPECT_AS_RUNTIME(256, L"%I32d %I32u %Iu %Id", -3, 3u, static_cast<size_t>(9),
                    static_cast<ptrdiff_t>(-9));
  // Each argument must be of the kind its conversion reads on Windows, since the runtime receives
  // the same list: two narrow strings, then two wide ones.
  EXPECT_AS_RUNTIME(256, L"%S|%hs|%ls|%ws", "narrow", "narrow", L"wide", L"wide");
  EXPECT_AS_RUNTIME(256, L"%C|%hc|%lc|%wc", 'A', 'B', L'C', L'D');
  EXPECT_AS_RUNTIME(256, L"%s", static_cast<const wchar_t*>(nullptr));
  // Width 10 pads the pointer only where it prints eight digits. With 8-byte pointers the sixteen
  // digits already exceed it.
  EXPECT_AS_RUNTIME(256, L"%10p|%-10s|", reinterpret_cast<void*>(0x1F), L"left");
}

TEST(WideFormat, CutsTextAsTheWindowsRuntimeDoes) {
  // The runtime is told to write at most one character less than the buffer holds.
  EXPECT_AS_RUNTIME(6, L"abcd");
  EXPECT_AS_RUNTIME(6, L"abcde");
  EXPECT_AS_RUNTIME(6, L"abcdef");
  // The cut falls inside a number: only five of the thirteen digits fit, so converted values must
  // be cut like plain text.
  EXPECT_AS_RUNTIME(6, L"%I64u", 1234567890123ull);
  EXPECT_AS_RUNTIME(2, L"%d", 77);
}
#endif

}  // namespace
