// kmem: xxd's text layout.

#include "dump_text.h"

#include <string.h>

namespace kmem {

namespace {

struct DumpTables {
  char aacPair[256][2];  // each byte in two lower-case hexadecimal digits
  char acShown[256];     // each byte as the characters column shows it
};

constexpr DumpTables DumpTablesBuild() {
  DumpTables tables{};
  const char* const pszDigits = "0123456789abcdef";
  for (int k = 0; k < 256; ++k) {
    tables.aacPair[k][0] = pszDigits[k >> 4];
    tables.aacPair[k][1] = pszDigits[k & 15];
    tables.acShown[k] = k >= 0x20 && k < 0x7F ? static_cast<char>(k) : '.';
  }
  return tables;
}

constexpr DumpTables kTables = DumpTablesBuild();

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

char* DumpLineFormat(char* pcOut, const unsigned char* pucBytes, size_t uCount,
                     unsigned long long ullOffset) {
  char* pc = pcOut;
  // The offset: eight digits, more when it needs them.
  size_t uDigits = 8;
  while (uDigits < 16 && (ullOffset >> (4 * uDigits)) != 0) ++uDigits;
  for (size_t k = uDigits; k != 0; --k) {
    *pc++ = "0123456789abcdef"[(ullOffset >> (4 * (k - 1))) & 15];
  }
  *pc++ = ':';
  *pc++ = ' ';
  if (uCount == 16) {
    for (size_t k = 0; k < 16; k += 2) {
      memcpy(pc, kTables.aacPair[pucBytes[k]], 2);
      memcpy(pc + 2, kTables.aacPair[pucBytes[k + 1]], 2);
      pc[4] = ' ';
      pc += 5;
    }
  } else {
    memset(pc, ' ', 40);
    for (size_t k = 0; k < uCount; ++k)
      memcpy(pc + 5 * (k / 2) + 2 * (k % 2), kTables.aacPair[pucBytes[k]], 2);
    pc += 40;
  }
  *pc++ = ' ';
  for (size_t k = 0; k < uCount; ++k) pc[k] = kTables.acShown[pucBytes[k]];
  pc += uCount;
  *pc++ = '\n';
  return pc;
}

std::string DumpLineJson(const unsigned char* pucBytes, size_t uCount,
                         unsigned long long ullOffset) {
  std::string sLine = "{\"offset\":" + std::to_string(ullOffset) + ",\"hex\":\"";
  for (size_t k = 0; k < uCount; ++k) sLine.append(kTables.aacPair[pucBytes[k]], 2);
  sLine += "\",\"text\":\"";
  for (size_t k = 0; k < uCount; ++k) {
    const char c = kTables.acShown[pucBytes[k]];
    if (c == '"' || c == '\\') sLine += '\\';
    sLine += c;
  }
  return sLine + "\"}\n";
}

bool DumpTextReader::LineParse(const char* pcLine, size_t uSize, unsigned long long* pullOffset,
                               unsigned char* pucBytes, size_t* puCount) {
  size_t uAt = 0;
  while (uAt < uSize && (pcLine[uAt] == ' ' || pcLine[uAt] == '\t')) ++uAt;
  unsigned long long ullOffset = 0;
  size_t uDigits = 0;
  for (; uAt < uSize && HexValue(pcLine[uAt]) >= 0; ++uAt, ++uDigits) {
    ullOffset = (ullOffset << 4) | static_cast<unsigned>(HexValue(pcLine[uAt]));
  }
  if (uDigits == 0 || uDigits > 16 || uAt == uSize || pcLine[uAt] != ':') return false;
  ++uAt;
  // Pairs of digits, blanks between them skipped; two blanks and then not a digit, or anything
  // else, ends the bytes (the characters column begins after two blanks).
  size_t uCount = 0;
  size_t uBlanks = 0;
  while (uAt < uSize && uCount < 16) {
    const char c = pcLine[uAt];
    if (c == ' ' || c == '\t') {
      ++uBlanks;
      ++uAt;
      continue;
    }
    if (uBlanks >= 2 && uCount != 0) break;
    const int lHigh = HexValue(c);
    const int lLow = uAt + 1 < uSize ? HexValue(pcLine[uAt + 1]) : -1;
    if (lHigh < 0 || lLow < 0) break;
    pucBytes[uCount++] = static_cast<unsigned char>(lHigh * 16 + lLow);
    uAt += 2;
    uBlanks = 0;
  }
  *pullOffset = ullOffset;
  *puCount = uCount;
  return uCount != 0;
}

}  // namespace kmem
