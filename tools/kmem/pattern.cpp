// kmem: numbers, byte strings and pattern lists from command-line text.

#include "pattern.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "failure.h"

namespace kmem {

namespace {

// Accepts either case and returns -1 for anything else, so callers test the sign. It knows nothing
// of the base in force: for a decimal number NumberParse itself refuses the values 10 to 15.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Quoted(const std::string& sText) { return "\"" + sText + "\""; }

}  // namespace

// The whole text must be digits after an optional 0x: a sign, a space or a suffix is refused. A
// leading zero does not mean octal, so "010" is ten.
unsigned long long NumberParse(const std::string& sText, const char* pszOption) {
  const std::string sWhere = std::string(pszOption) + " " + Quoted(sText);
  size_t uAt = 0;
  int lBase = 10;
  // The prefix counts only when something follows it. A bare "0x" is read as decimal and refused
  // at the 'x', which leaves the "no digits" failure below to the empty text.
  if (sText.size() > 2 && sText[0] == '0' && (sText[1] == 'x' || sText[1] == 'X')) {
    lBase = 16;
    uAt = 2;
  }
  if (uAt == sText.size()) UsageFail("bad number in " + sWhere + ": no digits");
  unsigned long long ullValue = 0;
  for (; uAt < sText.size(); ++uAt) {
    const int lDigit = HexDigitValue(sText[uAt]);
    if (lDigit < 0 || lDigit >= lBase) {
      UsageFail("bad number in " + sWhere + ": '" + std::string(1, sText[uAt]) + "' is not a " +
                (lBase == 16 ? "hexadecimal" : "decimal") + " digit");
    }
    // Tested before multiplying, because the product would wrap silently. In decimal,
    // 1844674407370955161 may still take a 5, giving 2^64 - 1 exactly; with a 6 the quotient drops
    // to 1844674407370955160 and the number is refused.
    if (ullValue > (~0ull - static_cast<unsigned long long>(lDigit)) /
                       static_cast<unsigned long long>(lBase)) {
      UsageFail("bad number in " + sWhere + ": larger than 2^64 - 1");
    }
    ullValue =
        ullValue * static_cast<unsigned long long>(lBase) + static_cast<unsigned long long>(lDigit);
  }
  return ullValue;
}

// The result may hold zero bytes, so its size, not a terminator, marks its end. Empty text gives
// no bytes and is no error here; PatternList refuses it.
Bytes EscapedTextParse(const std::string& sText, const char* pszOption) {
  Bytes aBytes;
  for (size_t uAt = 0; uAt < sText.size(); ++uAt) {
    const char c = sText[uAt];
    if (c != '\\') {
      aBytes.push_back(static_cast<unsigned char>(c));
      continue;
    }
    if (++uAt == sText.size()) {
      UsageFail(std::string("bad escape in ") + pszOption + " " + Quoted(sText) +
                ": a backslash ends the text");
    }
    const char e = sText[uAt];
    switch (e) {
      case 'n':
        aBytes.push_back('\n');
        break;
      case 't':
        aBytes.push_back('\t');
        break;
      case 'r':
        aBytes.push_back('\r');
        break;
      case 'a':
        aBytes.push_back('\a');
        break;
      case 'b':
        aBytes.push_back('\b');
        break;
      case 'f':
        aBytes.push_back('\f');
        break;
      case 'v':
        aBytes.push_back('\v');
        break;
      case 'e':
        aBytes.push_back(0x1B);
        break;
      case '\\':
      case '"':
      case '\'':
      case '?':
        aBytes.push_back(static_cast<unsigned char>(e));
        break;
      case 'x': {
        int lValue = 0, lDigits = 0;
        // Takes at most two digits, where C would take all that follow: \x414 is the byte 0x41 and
        // then the character '4'. Looking one character ahead leaves uAt on the last digit used,
        // as the outer loop's increment expects.
        while (lDigits < 2 && uAt + 1 < sText.size() && HexDigitValue(sText[uAt + 1]) >= 0) {
          lValue = lValue * 16 + HexDigitValue(sText[++uAt]);
          ++lDigits;
        }
        if (lDigits == 0) {
          UsageFail(std::string("bad escape in ") + pszOption + " " + Quoted(sText) +
                    ": \\x needs a hexadecimal digit");
        }
        aBytes.push_back(static_cast<unsigned char>(lValue));
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          int lValue = e - '0', lDigits = 1;
          // One to three octal digits, the first already in lValue: \101 goes 1, 8, 65. Three
          // digits can reach 511, hence the range check before the value is narrowed to a byte.
          while (lDigits < 3 && uAt + 1 < sText.size() && sText[uAt + 1] >= '0' &&
                 sText[uAt + 1] <= '7') {
            lValue = lValue * 8 + (sText[++uAt] - '0');
            ++lDigits;
          }
          if (lValue > 0xFF) {
            UsageFail(std::string("bad escape in ") + pszOption + " " + Quoted(sText) +
                      ": octal value above \\377");
          }
          aBytes.push_back(static_cast<unsigned char>(lValue));
        } else {
          UsageFail(std::string("bad escape in ") + pszOption + " " + Quoted(sText) + ": \\" +
                    std::string(1, e) + " is not an escape");
        }
    }
  }
  return aBytes;
}

// Separators may stand between bytes but not inside one: "41:42" and "4142" give the same two
// bytes, while "4 1" is refused.
Bytes HexParse(const std::string& sText, const char* pszOption) {
  const std::string sWhere = std::string(pszOption) + " " + Quoted(sText);
  Bytes aBytes;
  int lPending = -1;  // the first digit of a byte, while its second is awaited
  bool bGroupStart = true;
  for (size_t uAt = 0; uAt < sText.size(); ++uAt) {
    const char c = sText[uAt];
    if (c == ' ' || c == '\t' || c == ':' || c == ',' || c == '-' || c == '\n') {
      if (lPending >= 0) UsageFail("bad hex in " + sWhere + ": a byte needs two digits");
      bGroupStart = true;
      continue;
    }
    // A 0x is skipped only at the start of a group, so "0x41 0x42" works but "410x42" fails at the
    // 'x'. This must come before the digit handling, which would take the '0' as half of a byte.
    if (bGroupStart && lPending < 0 && c == '0' && uAt + 1 < sText.size() &&
        (sText[uAt + 1] == 'x' || sText[uAt + 1] == 'X')) {
      ++uAt;
      bGroupStart = false;
      continue;
    }
    bGroupStart = false;
    const int lDigit = HexDigitValue(c);
    if (lDigit < 0) {
      UsageFail("bad hex in " + sWhere + ": '" + std::string(1, c) +
                "' is not a hexadecimal digit");
    }
    if (lPending < 0) {
      lPending = lDigit;
    } else {
      aBytes.push_back(static_cast<unsigned char>(lPending * 16 + lDigit));
      lPending = -1;
    }
  }
  // An odd digit at the very end meets no separator, so it is caught here: "414" leaves the last 4
  // pending.
  if (lPending >= 0) UsageFail("bad hex in " + sWhere + ": a byte needs two digits");
  return aBytes;
}

// Any kind other than 'e' and 'x' takes the value as a file name. The file's bytes are used
// unchanged, a final newline included.
Bytes PatternBytes(const PatternArgument& argument) {
  switch (argument.cKind) {
    case 'e':
      return EscapedTextParse(argument.sValue, "-e");
    case 'x':
      return HexParse(argument.sValue, "-x");
    default: {
      FILE* pFile = fopen(argument.sValue.c_str(), "rb");
      if (pFile == nullptr) {
        IoFail(FileLabel(argument.sValue) + ": cannot read the pattern: " + strerror(errno));
      }
      Bytes aBytes;
      unsigned char aucBuffer[65536];
      size_t uRead;
      while ((uRead = fread(aucBuffer, 1, sizeof(aucBuffer), pFile)) != 0) {
        aBytes.insert(aBytes.end(), aucBuffer, aucBuffer + uRead);
      }
      // fread returns 0 both at the end and on an error, so only ferror tells a complete pattern
      // from a cut one. It has to be asked before fclose, which ends the stream's life.
      const bool bError = ferror(pFile) != 0;
      fclose(pFile);
      if (bError) IoFail(FileLabel(argument.sValue) + ": cannot read the pattern");
      return aBytes;
    }
  }
}

PatternList::PatternList(const std::vector<PatternArgument>& aArguments) {
  for (const PatternArgument& argument : aArguments) {
    m_aPatterns.push_back(PatternBytes(argument));
    // Checked after parsing, since a value that is not empty can still yield no bytes, such as -x
    // with separators alone or an empty file.
    if (m_aPatterns.back().empty()) {
      UsageFail(std::string("empty pattern in -") + argument.cKind + " \"" + argument.sValue +
                "\"");
    }
    if (m_aPatterns.back().size() > m_ullLongest) m_ullLongest = m_aPatterns.back().size();
  }
  // The records refer to the bytes held in m_aPatterns, in the same order, so the patterns must
  // stay unchanged for as long as the records are used.
  for (const Bytes& aPattern : m_aPatterns) {
    KMemory::SC_BLOCK record = {aPattern.data(), aPattern.size()};
    m_aRecords.push_back(record);
  }
}

Bytes PatternList::AllBytes() const {
  Bytes aAll;
  for (const Bytes& aPattern : m_aPatterns)
    aAll.insert(aAll.end(), aPattern.begin(), aPattern.end());
  return aAll;
}

bool PatternList::OccurrencesDisjoint() const {
  // Pattern B placed d bytes after the start of pattern A (0 <= d < |A|; d > 0 for A itself)
  // overlaps it when their common bytes agree. Past a bound on the work, answer "may overlap",
  // which only costs speed.
  const double dWork = static_cast<double>(m_aPatterns.size()) * m_aPatterns.size() *
                       static_cast<double>(m_ullLongest) * static_cast<double>(m_ullLongest);
  // The product is computed in floating point so that it cannot wrap. A single pattern of 7071
  // bytes is still examined (49,999,041); one of 7072 bytes is not.
  if (dWork > 5e7) return false;
  for (size_t a = 0; a < m_aPatterns.size(); ++a) {
    const Bytes& aFirst = m_aPatterns[a];
    for (size_t b = 0; b < m_aPatterns.size(); ++b) {
      const Bytes& aSecond = m_aPatterns[b];
      // Both orders of a pair are tried, as either pattern may begin inside the other. Shift 0 is
      // skipped only for a pattern against itself, so duplicates, or one pattern beginning
      // another, count as overlapping.
      for (size_t d = (a == b ? 1 : 0); d < aFirst.size(); ++d) {
        // Only the stretch both patterns cover is compared, as the second may end inside the first
        // or run past it. For "aba" against itself at shift 2 that is one byte, 'a' with 'a', so
        // the answer is false; "abc" matches at no shift.
        const size_t uCommon = std::min(aSecond.size(), aFirst.size() - d);
        if (memcmp(aFirst.data() + d, aSecond.data(), uCommon) == 0) return false;
      }
    }
  }
  return true;
}

}  // namespace kmem
