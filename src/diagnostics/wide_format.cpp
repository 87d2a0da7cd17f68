// The Windows runtime's reading of wide format strings, written out for platforms whose C
// library reads them differently.

#include "diagnostics/wide_format.h"

#include <stdint.h>
#include <string.h>
#include <wchar.h>

namespace kmemory_internal {

namespace {

// Appends characters to a bounded buffer, counting what did not fit.
class WideSink {
 public:
  // The buffer belongs to the caller and is only borrowed. The capacity counts the terminating
  // null, so it must be at least 1: Finish writes a null even when no character was put.
  WideSink(wchar_t* pszBuffer, size_t uCapacity) : m_pszBuffer(pszBuffer), m_uCapacity(uCapacity) {}

  // Stores the character only while a place remains after it for the null. With a capacity of 4,
  // three characters fit and the fourth sets m_bOverflow.
  void Put(wchar_t cChar) {
    if (m_uLength + 1 < m_uCapacity) {
      m_pszBuffer[m_uLength] = cChar;
    } else {
      m_bOverflow = true;
    }
    // The length grows even when nothing was stored, so once one character is dropped every later
    // one is too, and the buffer holds an unbroken beginning of the text.
    ++m_uLength;
  }

  void Repeat(wchar_t cChar, size_t uCount) {
    for (size_t i = 0; i < uCount; ++i) Put(cChar);
  }

  // Must be called once the last character is put, since Put leaves the buffer unterminated. After
  // an overflow m_uLength lies beyond the buffer, so the null goes to the last place instead. A
  // length that an int cannot hold also gives -1.
  int Finish() {
    const size_t uEnd = m_bOverflow ? m_uCapacity - 1 : m_uLength;
    m_pszBuffer[uEnd] = L'\0';
    return m_bOverflow || m_uLength > static_cast<size_t>(INT32_MAX) ? -1
                                                                     : static_cast<int>(m_uLength);
  }

 private:
  wchar_t* m_pszBuffer;
  size_t m_uCapacity;
  size_t m_uLength = 0;
  bool m_bOverflow = false;
};

// One conversion of the format, as parsed: its flags, width, precision and size prefix.
struct Conversion {
  bool bLeft = false;
  bool bPlus = false;
  bool bSpace = false;
  bool bAlternate = false;
  bool bZero = false;
  // Zero means that no width was given, and then no padding is added.
  size_t uWidth = 0;
  bool bHasPrecision = false;
  // Meaningful only with bHasPrecision: an absent precision and an explicit 0 differ, as "%d"
  // prints the value 0 as "0" while "%.0d" prints nothing.
  size_t uPrecision = 0;
  // kWide matters to characters and strings only; the integer readers treat it, like kInt32 and
  // kDefault, as a plain int.
  enum Size {
    kDefault,
    kChar,
    kShort,
    kLong,
    kLongLong,
    kInt32,
    kInt64,
    kPointer,
    kWide
  } eSize = kDefault;
};

// Pads the converted text (given as a prefix, leading zeros and a body) to the field width.
template <typename EmitBody>
void EmitField(WideSink& sink, const Conversion& conversion, const wchar_t* pszPrefix,
               size_t uZeros, size_t uBodyLength, EmitBody emitBody, bool bZeroPadAllowed) {
  const size_t uPrefixLength = wcslen(pszPrefix);
  const size_t uLength = uPrefixLength + uZeros + uBodyLength;
  const size_t uPad = conversion.uWidth > uLength ? conversion.uWidth - uLength : 0;
  // Left-justification overrides the zero flag, because zeros added on the right would change a
  // number's value.
  const bool bZeroPad = conversion.bZero && !conversion.bLeft && bZeroPadAllowed;
  // Spaces go before the prefix but padding zeros go after it, so that the sign stays in front: 42
  // under "%+06d" has a length of 3 and a pad of 3, giving "+00042", while "%+6d" gives three
  // spaces and "+42".
  if (!conversion.bLeft && !bZeroPad) sink.Repeat(L' ', uPad);
  for (size_t i = 0; i < uPrefixLength; ++i) sink.Put(pszPrefix[i]);
  if (bZeroPad) sink.Repeat(L'0', uPad);
  sink.Repeat(L'0', uZeros);
  emitBody();
  if (conversion.bLeft) sink.Repeat(L' ', uPad);
}

// Takes the magnitude and the sign apart, so one digit loop serves signed and unsigned values over
// the full 64 bits.
void EmitInteger(WideSink& sink, const Conversion& conversion, wchar_t cConversion,
                 unsigned long long ullValue, bool bNegative) {
  const unsigned uBase = cConversion == L'o'                            ? 8
                         : (cConversion == L'x' || cConversion == L'X') ? 16
                                                                        : 10;
  const wchar_t* pszDigits = cConversion == L'X' ? L"0123456789ABCDEF" : L"0123456789abcdef";
  // The longest case is a 64-bit value in octal, 22 digits. Digits are produced from the lowest up
  // and emitted in reverse.
  wchar_t cszDigits[32];
  // The value 0 yields no digits in the loop below; its single "0" comes from the default minimum
  // of one digit.
  size_t uDigits = 0;
  for (unsigned long long ull = ullValue; ull != 0; ull /= uBase)
    cszDigits[uDigits++] = pszDigits[ull % uBase];
  // A precision is the least number of digits; precision 0 with the value 0 prints none.
  const size_t uMinimum = conversion.bHasPrecision ? conversion.uPrecision : 1;
  size_t uZeros = uMinimum > uDigits ? uMinimum - uDigits : 0;

  const wchar_t* pszPrefix = L"";
  if (bNegative) {
    pszPrefix = L"-";
  } else if (cConversion == L'd' || cConversion == L'i') {
    if (conversion.bPlus)
      pszPrefix = L"+";
    else if (conversion.bSpace)
      pszPrefix = L" ";
  }
  // No signed conversion reaches these prefixes, so they never replace a sign. For octal the mark
  // is a leading zero, added only if the precision has not already supplied one: 8 under "%#o"
  // gives "010", and under "%#.4o" gives "0010".
  if (conversion.bAlternate && ullValue != 0) {
    if (cConversion == L'x') pszPrefix = L"0x";
    if (cConversion == L'X') pszPrefix = L"0X";
    if (cConversion == L'o' && uZeros == 0) uZeros = 1;
  }
  EmitField(
      sink, conversion, pszPrefix, uZeros, uDigits,
      [&] {
        for (size_t i = uDigits; i > 0; --i) sink.Put(cszDigits[i - 1]);
      },
      !conversion.bHasPrecision);
}

// Reads a signed integer argument of the given size, widened to 64 bits.
long long SignedArgument(va_list& args, Conversion::Size eSize) {
  // Arguments narrower than int arrive promoted to int, so they are read as int and then cut down:
  // 200 under "%hhd" becomes -56. The list is taken by reference so that the caller's position
  // advances.
  switch (eSize) {
    case Conversion::kChar:
      return static_cast<signed char>(va_arg(args, int));
    case Conversion::kShort:
      return static_cast<short>(va_arg(args, int));
    case Conversion::kLong:
      return va_arg(args, long);
    case Conversion::kLongLong:
    case Conversion::kInt64:
      return va_arg(args, long long);
    case Conversion::kPointer:
      return static_cast<long long>(va_arg(args, intptr_t));
    default:
      return va_arg(args, int);
  }
}

unsigned long long UnsignedArgument(va_list& args, Conversion::Size eSize) {
  // Each size must consume the same argument type the caller passed, or the later arguments would
  // be misread. The narrowing drops the promoted sign bits: -1 passed for "%hhx" prints "ff".
  switch (eSize) {
    case Conversion::kChar:
      return static_cast<unsigned char>(va_arg(args, unsigned int));
    case Conversion::kShort:
      return static_cast<unsigned short>(va_arg(args, unsigned int));
    case Conversion::kLong:
      return va_arg(args, unsigned long);
    case Conversion::kLongLong:
    case Conversion::kInt64:
      return va_arg(args, unsigned long long);
    case Conversion::kPointer:
      return static_cast<unsigned long long>(va_arg(args, uintptr_t));
    default:
      return va_arg(args, unsigned int);
  }
}

// Reads a decimal number or "*" (taken from the arguments).
size_t ReadCount(const wchar_t*& pszFormat, va_list& args, bool* pbNegative) {
  *pbNegative = false;
  if (*pszFormat == L'*') {
    ++pszFormat;
    const int lValue = va_arg(args, int);
    *pbNegative = lValue < 0;
    // Widening before the negation keeps the most negative int from overflowing. A "*" argument of
    // -5 returns 5 with *pbNegative set, and the caller decides what the sign means.
    return lValue < 0 ? static_cast<size_t>(-static_cast<long long>(lValue))
                      : static_cast<size_t>(lValue);
  }
  // Without digits the result is 0 and pszFormat does not move, so "%.s" has a precision of 0 and
  // prints no characters.
  size_t uValue = 0;
  while (*pszFormat >= L'0' && *pszFormat <= L'9') {
    uValue = uValue * 10 + static_cast<size_t>(*pszFormat - L'0');
    ++pszFormat;
  }
  return uValue;
}

// Moves pszFormat only on a match, which lets the caller try one prefix after another. The
// comparison stops at the format's null, so a short tail is not read past its end.
bool SkipPrefix(const wchar_t*& pszFormat, const wchar_t* pszPrefix) {
  const size_t uLength = wcslen(pszPrefix);
  if (wcsncmp(pszFormat, pszPrefix, uLength) != 0) return false;
  pszFormat += uLength;
  return true;
}

}  // namespace

// Makes one pass from left to right. Arguments are consumed in the order of the format: a "*"
// width, then a "*" precision, then the value itself.
int FormatWide(wchar_t* pszBuffer, size_t uCapacity, const wchar_t* pszFormat, va_list argsIn) {
  WideSink sink(pszBuffer, uCapacity);
  va_list args;
  // Working on a copy leaves the caller's list where it was. It also gives the helpers a true
  // va_list to bind by reference, which a parameter is not where va_list is an array type.
  va_copy(args, argsIn);
  while (*pszFormat != L'\0') {
    if (*pszFormat != L'%') {
      sink.Put(*pszFormat++);
      continue;
    }
    // Kept so that an unknown conversion can be copied from its percent sign on.
    const wchar_t* pszStart = pszFormat++;
    Conversion conversion;
    // Flags may come in any order and repeat. A "0" met here is the flag, while one after a
    // non-zero digit belongs to the width: "%010d" is the zero flag with width 10.
    for (bool bFlag = true; bFlag;) {
      switch (*pszFormat) {
        case L'-':
          conversion.bLeft = true;
          break;
        case L'+':
          conversion.bPlus = true;
          break;
        case L' ':
          conversion.bSpace = true;
          break;
        case L'#':
          conversion.bAlternate = true;
          break;
        case L'0':
          conversion.bZero = true;
          break;
        default:
          bFlag = false;
          continue;
      }
      ++pszFormat;
    }
    bool bNegative = false;
    conversion.uWidth = ReadCount(pszFormat, args, &bNegative);
    if (bNegative) conversion.bLeft = true;  // a negative "*" width means left-justified
    if (*pszFormat == L'.') {
      ++pszFormat;
      conversion.uPrecision = ReadCount(pszFormat, args, &bNegative);
      conversion.bHasPrecision = !bNegative;  // a negative "*" precision counts as none
    }
    // Longer prefixes are tried before their own beginnings. If "I" came first, "%I64u" would
    // leave "6" as its conversion and be copied as unknown text.
    if (SkipPrefix(pszFormat, L"I64"))
      conversion.eSize = Conversion::kInt64;
    else if (SkipPrefix(pszFormat, L"I32"))
      conversion.eSize = Conversion::kInt32;
    else if (SkipPrefix(pszFormat, L"I"))
      conversion.eSize = Conversion::kPointer;
    else if (SkipPrefix(pszFormat, L"ll"))
      conversion.eSize = Conversion::kLongLong;
    else if (SkipPrefix(pszFormat, L"hh"))
      conversion.eSize = Conversion::kChar;
    else if (SkipPrefix(pszFormat, L"h"))
      conversion.eSize = Conversion::kShort;
    else if (SkipPrefix(pszFormat, L"l"))
      conversion.eSize = Conversion::kLong;
    else if (SkipPrefix(pszFormat, L"w"))
      conversion.eSize = Conversion::kWide;

    const wchar_t cConversion = *pszFormat;
    // A format that ends inside a conversion stays on its null, so the outer loop stops there and
    // the default case copies the unfinished piece.
    if (cConversion != L'\0') ++pszFormat;
    switch (cConversion) {
      case L'%':
        sink.Put(L'%');
        break;
      case L'd':
      case L'i': {
        const long long llValue = SignedArgument(args, conversion.eSize);
        // Subtracting in unsigned arithmetic is defined for every value, including the lowest long
        // long, whose magnitude of 2^63 has no signed form.
        const unsigned long long ullMagnitude =
            llValue < 0 ? 0ull - static_cast<unsigned long long>(llValue)
                        : static_cast<unsigned long long>(llValue);
        EmitInteger(sink, conversion, cConversion, ullMagnitude, llValue < 0);
        break;
      }
      case L'u':
      case L'o':
      case L'x':
      case L'X':
        EmitInteger(sink, conversion, cConversion, UnsignedArgument(args, conversion.eSize), false);
        break;
      case L'p': {
        // Upper-case hexadecimal, zero-padded to the pointer's width; no "0x".
        Conversion pointerConversion = conversion;
        // The precision supplies the leading zeros, so a null pointer prints as zeros only, 16 of
        // them with 8-byte pointers. A precision written in the format is replaced.
        pointerConversion.bHasPrecision = true;
        pointerConversion.uPrecision = 2 * sizeof(void*);
        pointerConversion.bAlternate = false;
        EmitInteger(sink, pointerConversion, L'X', reinterpret_cast<uintptr_t>(va_arg(args, void*)),
                    false);
        break;
      }
      case L'c':
      case L'C': {
        // In a wide format "%c" is a wide character, "%C" and "%hc" a narrow one.
        const bool bNarrow = conversion.eSize == Conversion::kShort ||
                             (cConversion == L'C' && conversion.eSize != Conversion::kLong &&
                              conversion.eSize != Conversion::kWide);
        const int lValue = va_arg(args, int);
        // Going through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes the wide
        // character 0xE9. No locale conversion takes place.
        const wchar_t cChar = bNarrow ? static_cast<wchar_t>(static_cast<unsigned char>(lValue))
                                      : static_cast<wchar_t>(lValue);
        EmitField(
            sink, conversion, L"", 0, 1, [&] { sink.Put(cChar); }, true);
        break;
      }
      case L's':
      case L'S': {
        const bool bNarrow = conversion.eSize == Conversion::kShort ||
                             (cConversion == L'S' && conversion.eSize != Conversion::kLong &&
                              conversion.eSize != Conversion::kWide);
        const void* pString = va_arg(args, const void*);
        if (pString == nullptr) {
          pString = bNarrow ? static_cast<const void*>("(null)") : L"(null)";
        }
        // The length is measured before the precision is applied, so the string must be
        // null-terminated even when a precision is given.
        size_t uLength = bNarrow ? strlen(static_cast<const char*>(pString))
                                 : wcslen(static_cast<const wchar_t*>(pString));
        if (conversion.bHasPrecision && conversion.uPrecision < uLength)
          uLength = conversion.uPrecision;
        // The final true lets the zero flag pad strings as well: "ab" under "%05s" prints "000ab".
        EmitField(
            sink, conversion, L"", 0, uLength,
            [&] {
              for (size_t i = 0; i < uLength; ++i) {
                sink.Put(bNarrow
                             ? static_cast<wchar_t>(static_cast<const unsigned char*>(pString)[i])
                             : static_cast<const wchar_t*>(pString)[i]);
              }
            },
            true);
        break;
      }
      // No value argument is consumed here, though any "*" already read stays consumed.
      default:
        // Not a conversion this dialect knows: keep the text as it stands.
        for (const wchar_t* p = pszStart; p < pszFormat; ++p) sink.Put(*p);
        break;
    }
  }
  va_end(args);
  return sink.Finish();
}

}  // namespace kmemory_internal
