// kmem: result lines.

#include "output.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "failure.h"
#include "file_io.h"

namespace kmem {

namespace {

// The buffer is written when it holds kFlushSize bytes; a line is at most kHitLineMax bytes.
constexpr size_t kFlushSize = 1 << 20;
constexpr size_t kBufferSize = kFlushSize + kHitLineMax;

#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__

// The eight decimal digits of ulValue (< 10^8) as the bytes of a word, first digit in the
// lowest byte (so in memory order on this host), each 0 to 9: the two halves of four digits
// are split into pairs and the pairs into digits in all lanes at once. (n * 10486) >> 20 is
// n / 100 for n < 10^4 and (n * 103) >> 10 is n / 10 for n < 100; no product reaches the next
// lane's bits that the masks keep.
inline uint64_t EightDigits(uint32_t ulValue) {
  uint64_t x = (ulValue / 10000) | (static_cast<uint64_t>(ulValue % 10000) << 32);
  uint64_t q = ((x * 10486) >> 20) & 0x0000007F0000007Full;
  x = q | ((x - q * 100) << 16);
  q = ((x * 103) >> 10) & 0x000F000F000F000Full;
  return q | ((x - q * 10) << 8);
}

// Writes ulValue (< 10^8) in decimal at pcOut; returns the end. Writes 8 bytes whatever the
// digits: up to 7 past the end. The leading zero digits are the lowest zero bytes; the last
// digit always stays.
inline char* SmallDecimalPut(char* pcOut, uint32_t ulValue) {
  const uint64_t ullDigits = EightDigits(ulValue);
  const unsigned uZeros = static_cast<unsigned>(__builtin_ctzll(ullDigits | (1ull << 56))) / 8;
  const uint64_t ullText = (ullDigits >> (8 * uZeros)) + (0x3030303030303030ull >> (8 * uZeros));
  memcpy(pcOut, &ullText, 8);
  return pcOut + (8 - uZeros);
}

// The four digits of each number below 10^4, leading zeros included.
struct FourDigits {
  char aac[10000][4];
};

constexpr FourDigits FourDigitsBuild() {
  FourDigits table{};
  for (int k = 0; k < 10000; ++k) {
    table.aac[k][0] = static_cast<char>('0' + k / 1000);
    table.aac[k][1] = static_cast<char>('0' + k / 100 % 10);
    table.aac[k][2] = static_cast<char>('0' + k / 10 % 10);
    table.aac[k][3] = static_cast<char>('0' + k % 10);
  }
  return table;
}

constexpr FourDigits kFourDigits = FourDigitsBuild();

// Writes the eight digits of ulValue (< 10^8), leading zeros included, at pcOut: two entries
// of the table, which takes fewer operations a line than splitting the digits in a word
// (measured on find's lines: 2.4 against 3.0-3.6 ns a line).
inline char* EightDigitsPut(char* pcOut, uint32_t ulValue) {
  const uint32_t ulHigh = ulValue / 10000;
  memcpy(pcOut, kFourDigits.aac[ulHigh], 4);
  memcpy(pcOut + 4, kFourDigits.aac[ulValue - ulHigh * 10000], 4);
  return pcOut + 8;
}

// Writes ullValue in decimal at pcOut; returns the end. May write up to 7 bytes past the end
// (the buffers keep kHitLineMax bytes of room for a line). Inline up to 16 digits (every
// offset below 10^16 bytes), which is all that find's lines hold in practice.
inline char* DecimalPut(char* pcOut, unsigned long long ullValue) {
  if (ullValue < 100000000) return SmallDecimalPut(pcOut, static_cast<uint32_t>(ullValue));
  char* pc;
  const unsigned long long ullHigh = ullValue / 100000000;
  if (ullHigh < 100000000) {
    pc = SmallDecimalPut(pcOut, static_cast<uint32_t>(ullHigh));
  } else {
    pc = SmallDecimalPut(pcOut, static_cast<uint32_t>(ullHigh / 100000000));
    pc = EightDigitsPut(pc, static_cast<uint32_t>(ullHigh % 100000000));
  }
  return EightDigitsPut(pc, static_cast<uint32_t>(ullValue % 100000000));
}

#else

// Writes the eight digits of ulValue (< 10^8), leading zeros included, at pcOut.
inline char* EightDigitsPut(char* pcOut, uint32_t ulValue) {
  for (int k = 7; k >= 0; --k) {
    pcOut[k] = static_cast<char>('0' + ulValue % 10);
    ulValue /= 10;
  }
  return pcOut + 8;
}

// The number of decimal digits of ullValue.
size_t DecimalDigitsCount(unsigned long long ullValue) {
  size_t uCount = 1;
  for (; ullValue >= 10; ullValue /= 10) ++uCount;
  return uCount;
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

#endif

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

char* HitLinesFormat(char* pcOut, const HitBatch& batch, size_t uCount, unsigned long long ullBase,
                     const HitStyle& style) {
  if (!style.bJson && !style.bHex && !style.bSet && !style.bList && style.sPrefix.empty()) {
    // The usual form, offsets alone, in a loop of its own. Offsets found near one another
    // share their digits above the last eight: those are written once, for the run of 10^8
    // offsets from ullHighFrom, and then copied; the last eight come from the distance to
    // ullHighFrom, with no division. Offsets below 10^8 (ullHighFrom 0) have no such digits.
    char acHigh[32];
    size_t uHighDigits = 0;
    unsigned long long ullHighFrom = 0;
    for (size_t k = 0; k < uCount; ++k) {
      const unsigned long long ullOffset = ullBase + batch.aullOffsets[k];
      if (ullOffset - ullHighFrom >= 100000000 || ullHighFrom == 0) {
        if (ullOffset < 100000000) {
          pcOut = DecimalPut(pcOut, ullOffset);
          *pcOut++ = '\n';
          continue;
        }
        const unsigned long long ullHigh = ullOffset / 100000000;
        ullHighFrom = ullHigh * 100000000;
        uHighDigits = static_cast<size_t>(DecimalPut(acHigh, ullHigh) - acHigh);
      }
      memcpy(pcOut, acHigh, 16);  // at most 12 digits; the rest is overwritten
      pcOut = EightDigitsPut(pcOut + uHighDigits, static_cast<uint32_t>(ullOffset - ullHighFrom));
      *pcOut++ = '\n';
    }
    return pcOut;
  }
  for (size_t k = 0; k < uCount; ++k) {
    Hit hit;
    hit.ullOffset = ullBase + batch.aullOffsets[k];
    if (style.bSet) hit.ucByte = batch.aucBytes[k];
    if (style.bList) hit.ullIndex = batch.aullIndexes[k];
    pcOut = HitLineFormat(pcOut, hit, style);
  }
  return pcOut;
}

char* HitLineFormat(char* pcOut, const Hit& hit, const HitStyle& style) {
  char* pc = pcOut;
  if (style.bJson) {
    *pc++ = '{';
    memcpy(pc, style.sPrefix.data(), style.sPrefix.size());
    pc += style.sPrefix.size();
    pc = DecimalPut(TextPut(pc, "\"offset\":"), hit.ullOffset);
    if (style.bSet) {
      pc = DecimalPut(TextPut(pc, ",\"byte\":"), hit.ucByte);
    } else if (style.bList) {
      pc = DecimalPut(TextPut(pc, ",\"index\":"), hit.ullIndex);
    }
    *pc++ = '}';
  } else {
    memcpy(pc, style.sPrefix.data(), style.sPrefix.size());
    pc += style.sPrefix.size();
    pc = style.bHex ? HexPut(TextPut(pc, "0x"), hit.ullOffset, 1) : DecimalPut(pc, hit.ullOffset);
    if (style.bSet) {
      *pc++ = ' ';
      pc = HexPut(pc, hit.ucByte, 2);
    } else if (style.bList) {
      *pc++ = ' ';
      pc = DecimalPut(pc, hit.ullIndex);
    }
  }
  *pc++ = '\n';
  return pc;
}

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

void LinePrinter::HitTake(const Hit& hit) { m_pWriter->HitWrite(hit, m_style); }

void LinePrinter::TextWrite(const char* pcText, size_t uSize) {
  m_pWriter->Flush();
  StandardOutputWrite(pcText, uSize);
}

void ResultWriter::HitWrite(const Hit& hit, const HitStyle& style) {
  if (!style.sPrefix.empty()) {
    // A line with a file name may be longer than the buffer's room: formatted apart.
    m_sLine.resize(kHitLineMax + style.sPrefix.size());
    Append(&m_sLine[0], static_cast<size_t>(HitLineFormat(&m_sLine[0], hit, style) - &m_sLine[0]));
    return;
  }
  // The line goes straight into the buffer, which always has room for one (kHitLineMax).
  char* const pcLine = m_pBuffer.get() + m_uUsed;
  m_uUsed += static_cast<size_t>(HitLineFormat(pcLine, hit, style) - pcLine);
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
