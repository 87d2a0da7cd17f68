// kmem: result lines.

#include "output.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "failure.h"
#include "file_io.h"

namespace kmem {

namespace {

// The buffer is written when it holds kFlushSize bytes; a line is at most kLineMax bytes.
constexpr size_t kFlushSize = 1 << 20;
constexpr size_t kLineMax = 96;
constexpr size_t kBufferSize = kFlushSize + kLineMax;

// The number of decimal digits of ullValue. From the bit length: bits * 1233 / 4096 is
// floor(log10(2^bits)), one less than the digits or the digits themselves; one comparison with
// a power of ten decides.
size_t DecimalDigitsCount(unsigned long long ullValue) {
  if (ullValue < 10) return 1;
#if defined(__GNUC__)
  static const unsigned long long kPowersOfTen[20] = {1ull,
                                                      10ull,
                                                      100ull,
                                                      1000ull,
                                                      10000ull,
                                                      100000ull,
                                                      1000000ull,
                                                      10000000ull,
                                                      100000000ull,
                                                      1000000000ull,
                                                      10000000000ull,
                                                      100000000000ull,
                                                      1000000000000ull,
                                                      10000000000000ull,
                                                      100000000000000ull,
                                                      1000000000000000ull,
                                                      10000000000000000ull,
                                                      100000000000000000ull,
                                                      1000000000000000000ull,
                                                      10000000000000000000ull};
  const size_t uBits = static_cast<size_t>(64 - __builtin_clzll(ullValue | 1));
  const size_t uGuess = (uBits * 1233) >> 12;  // at most 19
  return uGuess + (ullValue >= kPowersOfTen[uGuess] ? 1 : 0);
#else
  size_t uCount = 2;
  for (ullValue /= 10; ullValue >= 10; ullValue /= 10) ++uCount;
  return uCount;
#endif
}

// Writes ullValue in decimal at pcOut; returns the end. The digits are counted first and then
// written from the back, two at a time.
char* DecimalPut(char* pcOut, unsigned long long ullValue) {
  static const char kDigitPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const size_t uCount = DecimalDigitsCount(ullValue);
  char* pcDigit = pcOut + uCount;
  while (ullValue >= 100) {
    const size_t uPair = static_cast<size_t>(ullValue % 100) * 2;
    ullValue /= 100;
    *--pcDigit = kDigitPairs[uPair + 1];
    *--pcDigit = kDigitPairs[uPair];
  }
  if (ullValue >= 10) {
    const size_t uPair = static_cast<size_t>(ullValue) * 2;
    *--pcDigit = kDigitPairs[uPair + 1];
    *--pcDigit = kDigitPairs[uPair];
  } else {
    *--pcDigit = static_cast<char>('0' + ullValue);
  }
  return pcOut + uCount;
}

// Writes ullValue in upper-case hexadecimal with at least uMinDigits digits; returns the end.
char* HexPut(char* pcOut, unsigned long long ullValue, size_t uMinDigits) {
  static const char kHexDigits[] = "0123456789ABCDEF";
  size_t uCount = 1;
  while (uCount < 16 && (ullValue >> (4 * uCount)) != 0) ++uCount;
  if (uCount < uMinDigits) uCount = uMinDigits;
  for (size_t k = uCount; k != 0; --k) {
    *pcOut++ = kHexDigits[(ullValue >> (4 * (k - 1))) & 0xF];
  }
  return pcOut;
}

// Writes the literal szText (without its terminator); returns the end.
template <size_t N>
char* TextPut(char* pcOut, const char (&szText)[N]) {
  memcpy(pcOut, szText, N - 1);
  return pcOut + N - 1;
}

}  // namespace

std::string JsonString(const std::string& sText) {
  std::string sOut = "\"";
  for (const char c : sText) {
    const unsigned char uc = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      sOut += '\\';
      sOut += c;
    } else if (uc < 0x20) {
      char szEscape[8];
      snprintf(szEscape, sizeof(szEscape), "\\u%04x", uc);
      sOut += szEscape;
    } else {
      sOut += c;
    }
  }
  return sOut + "\"";
}

ResultWriter::ResultWriter(bool bJson) : m_bJson(bJson), m_pBuffer(new char[kBufferSize]) {}

ResultWriter::~ResultWriter() {
  try {
    Flush();
  } catch (const Failure&) {
  }
}

void ResultWriter::Append(const char* pText, size_t uSize) {
  while (uSize != 0) {
    const size_t uPiece = std::min(uSize, kBufferSize - m_uUsed);
    memcpy(m_pBuffer.get() + m_uUsed, pText, uPiece);
    m_uUsed += uPiece;
    pText += uPiece;
    uSize -= uPiece;
    if (m_uUsed >= kFlushSize) Flush();
  }
}

void ResultWriter::HitWrite(const Hit& hit, bool bList, bool bSet, bool bHex) {
  // The line goes straight into the buffer, which always has room for one (kLineMax).
  char* const pcLine = m_pBuffer.get() + m_uUsed;
  char* pc = pcLine;
  if (m_bJson) {
    pc = DecimalPut(TextPut(pc, "{\"offset\":"), hit.ullOffset);
    if (bSet) {
      pc = DecimalPut(TextPut(pc, ",\"byte\":"), hit.ucByte);
    } else if (bList) {
      pc = DecimalPut(TextPut(pc, ",\"index\":"), hit.ullIndex);
    }
    *pc++ = '}';
  } else {
    pc = bHex ? HexPut(TextPut(pc, "0x"), hit.ullOffset, 1) : DecimalPut(pc, hit.ullOffset);
    if (bSet) {
      *pc++ = ' ';
      pc = HexPut(pc, hit.ucByte, 2);
    } else if (bList) {
      *pc++ = ' ';
      pc = DecimalPut(pc, hit.ullIndex);
    }
  }
  *pc++ = '\n';
  m_uUsed += static_cast<size_t>(pc - pcLine);
  if (m_uUsed >= kFlushSize) Flush();
}

void ResultWriter::Field(const char* pszName, unsigned long long ullValue) {
  FieldWrite(pszName, std::to_string(ullValue), true);
}

void ResultWriter::Field(const char* pszName, const std::string& sValue) {
  FieldWrite(pszName, sValue, false);
}

void ResultWriter::Text(const std::string& sLine) { Append(sLine); }

void ResultWriter::FieldWrite(const char* pszName, const std::string& sText, bool bNumber) {
  std::string sPart;
  if (m_bJson) {
    sPart = (m_bLineOpen ? "," : "{") + JsonString(pszName) + ":" +
            (bNumber ? sText : JsonString(sText));
  } else {
    sPart = std::string(m_bLineOpen ? "\n" : "") + pszName + ": " + sText;
  }
  m_bLineOpen = true;
  Append(sPart);
}

void ResultWriter::LineEnd() {
  if (!m_bLineOpen) return;
  Append(m_bJson ? std::string("}\n") : std::string("\n"));
  m_bLineOpen = false;
}

void ResultWriter::Flush() {
  if (m_uUsed == 0) return;
  // Emptied first: a failed write is reported once, and the destructor does not repeat it.
  const size_t uUsed = m_uUsed;
  m_uUsed = 0;
  StandardOutputWrite(m_pBuffer.get(), uUsed);
}

}  // namespace kmem
