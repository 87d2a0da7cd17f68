// kmem: numbers, byte strings and pattern lists from command-line text.

#include "pattern.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <utility>

#include "failure.h"

namespace kmem {

namespace {

// Turns argument text and pattern files into numbers, byte strings, byte sets and a searchable
// pattern list. ArgumentPatterns picks a parser by the argument's kind letter; SetParse marks the
// resulting bytes in a table of 256 flags, while PatternList moves them into its own storage and
// then builds records that point into it. The number, escape and hexadecimal parsers share
// HexDigitValue, whose -1 marks a character that is no digit. Bad input goes to UsageFail or
// IoFail, and the code after those calls relies on their not returning.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A pattern file is read whole into memory; past this it is refused (a device such as
// /dev/zero never ends).
constexpr size_t kPatternFileMax = size_t{64} << 20;

}  // namespace

namespace {

// One character in single quotes, escaped as Quoted escapes it.
std::string CharQuoted(char c) {
  // Quoted wraps its result in double quotes; dropping the first and last character leaves the
  // escaped character alone, so a line break comes out as '\n' in single quotes.
  const std::string sQuoted = Quoted(std::string(1, c));
  return "'" + sQuoted.substr(1, sQuoted.size() - 2) + "'";
}

}  // namespace

// Each escape written here is one that EscapedTextParse reads back to the same byte. Bytes from
// 0x80 up are copied unchanged.
std::string Quoted(const std::string& sText) {
  std::string sOut = "\"";
  for (const char c : sText) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for control
    // bytes below 0x20; the unsigned copy prevents that.
    const unsigned char uc = static_cast<unsigned char>(c);
    if (c == '\n') {
      sOut += "\\n";
    } else if (c == '\t') {
      sOut += "\\t";
    } else if (c == '\r') {
      sOut += "\\r";
    } else if (c == '\\' || c == '"') {
      sOut += '\\';
      sOut += c;
    } else if (uc < 0x20 || uc == 0x7F) {
      // The escape takes four characters and the terminating null, as in \x1B, so eight bytes are
      // enough.
      char szEscape[8];
      snprintf(szEscape, sizeof(szEscape), "\\x%02X", uc);
      sOut += szEscape;
    } else {
      sOut += c;
    }
  }
  return sOut + "\"";
}

// Works in three steps: the 0x prefix sets the base, a suffix letter sets a shift, and the digits
// between them are summed up with an overflow check before each step. A sign or a space is refused
// as a bad digit.
unsigned long long NumberParse(const std::string& sText, const char* pszOption) {
  const std::string sWhere = std::string(pszOption) + " " + Quoted(sText);
  size_t uAt = 0;
  int lBase = 10;
  // More than two characters are required, so a bare "0x" stays decimal and is refused at its 'x'.
  if (sText.size() > 2 && sText[0] == '0' && (sText[1] == 'x' || sText[1] == 'X')) {
    lBase = 16;
    uAt = 2;
  }
  // A K, M, G or T at the end multiplies (a hexadecimal number has no suffix: its B, ...
  // are digits, and K, M, G, T are not).
  size_t uEnd = sText.size();
  unsigned uShift = 0;
  if (uEnd > uAt) {
    switch (sText[uEnd - 1]) {
      case 'K':
      case 'k':
        uShift = 10;
        break;
      case 'M':
      case 'm':
        uShift = 20;
        break;
      case 'G':
      case 'g':
        uShift = 30;
        break;
      case 'T':
      case 't':
        uShift = 40;
        break;
      default:
        break;
    }
    // The suffix is cut off for either base: "0x10K" leaves the digits 10, worth 16, and gives 16
    // << 10 = 16384.
    if (uShift != 0) --uEnd;
  }
  // Catches the empty text, a lone suffix such as "K", and "0xK", where nothing is left between
  // prefix and suffix.
  if (uAt == uEnd) UsageFail("bad number in " + sWhere + ": no digits");
  unsigned long long ullValue = 0;
  for (; uAt < uEnd; ++uAt) {
    const int lDigit = HexDigitValue(sText[uAt]);
    if (lDigit < 0 || lDigit >= lBase) {
      UsageFail("bad number in " + sWhere + ": " + CharQuoted(sText[uAt]) + " is not a " +
                (lBase == 16 ? "hexadecimal" : "decimal") + " digit");
    }
    // Tests before multiplying, as unsigned arithmetic would wrap silently. In decimal, after
    // 1844674407370955161 a digit 5 still passes and gives 2^64 - 1, while a digit 6 lowers the
    // bound to 1844674407370955160 and is refused.
    if (ullValue > (~0ull - static_cast<unsigned long long>(lDigit)) /
                       static_cast<unsigned long long>(lBase)) {
      UsageFail("bad number in " + sWhere + ": larger than 2^64 - 1");
    }
    ullValue =
        ullValue * static_cast<unsigned long long>(lBase) + static_cast<unsigned long long>(lDigit);
  }
  // The shift must not push bits out at the top. For T the bound is 2^24 - 1, so 16777215T passes
  // and 16777216T is refused.
  if (uShift != 0 && ullValue > (~0ull >> uShift)) {
    UsageFail("bad number in " + sWhere + ": larger than 2^64 - 1");
  }
  return ullValue << uShift;
}

unsigned long long OffsetParse(const std::string& sText, const char* pszOption, bool* pbFromEnd) {
  *pbFromEnd = !sText.empty() && sText[0] == '-';
  // Only one '-' is removed: "-" alone fails for want of digits and "--5" fails at its second '-'.
  // "-0" gives 0 with *pbFromEnd set, which differs from "0" only by that flag.
  return NumberParse(*pbFromEnd ? sText.substr(1) : sText, pszOption);
}

Bytes EscapedTextParse(const std::string& sText, const char* pszOption) {
  Bytes aBytes;
  for (size_t uAt = 0; uAt < sText.size(); ++uAt) {
    const char c = sText[uAt];
    if (c != '\\') {
      aBytes.push_back(static_cast<unsigned char>(c));
      continue;
    }
    // Steps onto the character after the backslash; the check keeps the read below inside the
    // text.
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
        // Takes at most two digits, so "\x414" is the byte 0x41 followed by the character '4'.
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
          // Takes up to three octal digits, the first already in lValue: "\101" gives 1, 8, 65,
          // and "\018" ends at the 8, giving byte 1 and then '8'.
          while (lDigits < 3 && uAt + 1 < sText.size() && sText[uAt + 1] >= '0' &&
                 sText[uAt + 1] <= '7') {
            lValue = lValue * 8 + (sText[++uAt] - '0');
            ++lDigits;
          }
          // Three octal digits reach 511, which a byte cannot hold: "\400" is 256 and is refused
          // rather than cut to 0.
          if (lValue > 0xFF) {
            UsageFail(std::string("bad escape in ") + pszOption + " " + Quoted(sText) +
                      ": octal value above \\377");
          }
          aBytes.push_back(static_cast<unsigned char>(lValue));
        } else {
          UsageFail(std::string("bad escape in ") + pszOption + " " + Quoted(sText) + ": " + "\\" +
                    CharQuoted(e).substr(1, CharQuoted(e).size() - 2) + " is not an escape");
        }
    }
  }
  return aBytes;
}

// Pairs digits through lPending. A separator may stand only between whole bytes, so "A B" is
// refused, while "DEAD BE" gives three bytes. Text without digits gives an empty result, which the
// caller has to deal with.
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
    // The prefix counts only at the start of a group. In "0xDE,0xAD" the comma opens a new group,
    // so the second 0x is skipped too; in "DE0xAD" the 'x' is refused.
    if (bGroupStart && lPending < 0 && c == '0' && uAt + 1 < sText.size() &&
        (sText[uAt + 1] == 'x' || sText[uAt + 1] == 'X')) {
      ++uAt;
      bGroupStart = false;
      continue;
    }
    bGroupStart = false;
    const int lDigit = HexDigitValue(c);
    if (lDigit < 0) {
      UsageFail("bad hex in " + sWhere + ": " + CharQuoted(c) + " is not a hexadecimal digit");
    }
    if (lPending < 0) {
      lPending = lDigit;
    } else {
      aBytes.push_back(static_cast<unsigned char>(lPending * 16 + lDigit));
      lPending = -1;
    }
  }
  if (lPending >= 0) UsageFail("bad hex in " + sWhere + ": a byte needs two digits");
  return aBytes;
}

namespace {

// The whole content of a pattern file ("-": standard input).
Bytes PatternFileRead(const std::string& sPath, const char* pszOption) {
  const std::string sLabel =
      "pattern file " + (sPath == "-" ? std::string("(standard input)") : Quoted(sPath));
  FILE* pFile = sPath == "-" ? stdin : fopen(sPath.c_str(), "rb");
  if (pFile == nullptr) IoFail(std::string(pszOption) + " " + sLabel + ": " + strerror(errno));
  Bytes aBytes;
  unsigned char aucBuffer[65536];
  size_t uRead;
  bool bTooLarge = false;
  while ((uRead = fread(aucBuffer, 1, sizeof(aucBuffer), pFile)) != 0) {
    // Checked before the block is added, so the memory held never passes the limit; a file of
    // exactly kPatternFileMax bytes is accepted.
    if (aBytes.size() + uRead > kPatternFileMax) {
      bTooLarge = true;
      break;
    }
    aBytes.insert(aBytes.end(), aucBuffer, aucBuffer + uRead);
  }
  // fread returns 0 both at the end and on an error, so ferror tells them apart. It must be asked
  // before fclose, and errno is saved because fclose may change it.
  const bool bError = ferror(pFile) != 0;
  const int lErrno = errno;
  if (pFile != stdin) fclose(pFile);
  if (bTooLarge) {
    UsageFail(std::string(pszOption) + " " + sLabel + ": larger than " +
              std::to_string(kPatternFileMax >> 20) + " MiB");
  }
  if (bError) IoFail(std::string(pszOption) + " " + sLabel + ": cannot read: " + strerror(lErrno));
  return aBytes;
}

}  // namespace

std::vector<Bytes> ArgumentPatterns(const PatternArgument& argument) {
  switch (argument.cKind) {
    case 'e':
      return {EscapedTextParse(argument.sValue, "-e")};
    case 'x':
      return {HexParse(argument.sValue, "-x")};
    case 'F':
      return {PatternFileRead(argument.sValue, "--whole-file")};
    default: {
      const Bytes aAll = PatternFileRead(argument.sValue, "-f");
      std::vector<Bytes> aLines;
      size_t uFrom = 0;
      // Splits at each '\n'; a last line without one counts as well. "a\r\n\nb" gives the two
      // patterns "a" and "b".
      while (uFrom < aAll.size()) {
        size_t uEnd = uFrom;
        while (uEnd < aAll.size() && aAll[uEnd] != '\n') ++uEnd;
        size_t uLineEnd = uEnd;
        // Removes one '\r' at most, so a line "a\r\r\n" keeps its first one as part of the
        // pattern.
        if (uLineEnd > uFrom && aAll[uLineEnd - 1] == '\r') --uLineEnd;
        if (uLineEnd > uFrom) aLines.emplace_back(aAll.begin() + uFrom, aAll.begin() + uLineEnd);
        uFrom = uEnd + 1;
      }
      if (aLines.empty()) {
        const std::string sLabel =
            argument.sValue == "-" ? std::string("(standard input)") : Quoted(argument.sValue);
        UsageFail("-f pattern file " + sLabel + ": no pattern in it (every line is empty)");
      }
      return aLines;
    }
  }
}

// Unlike ArgumentPatterns, takes a file of kind 'f' whole, line breaks included, and accepts an
// empty result.
Bytes PatternBytes(const PatternArgument& argument) {
  switch (argument.cKind) {
    case 'e':
      return EscapedTextParse(argument.sValue, "-e");
    case 'x':
      return HexParse(argument.sValue, "-x");
    default:
      return PatternFileRead(argument.sValue, argument.cKind == 'f' ? "-f" : "--whole-file");
  }
}

Bytes SetParse(const std::vector<PatternArgument>& aArguments, bool bComplement, bool bIgnoreCase) {
  bool abMember[256] = {};
  for (size_t k = 0; k < aArguments.size(); ++k) {
    const PatternArgument& argument = aArguments[k];
    const std::vector<Bytes> aParts = ArgumentPatterns(argument);
    for (const Bytes& aBytes : aParts) {
      size_t uAt = 0;
      // A lone "^" is the character itself. Escapes are already decoded here, so "\x5Ea"
      // complements just as "^a" does. The flag is set, not toggled, so '^' together with a true
      // bComplement still complements once.
      if (argument.cKind == 'e' && k == 0 && aBytes.size() > 1 && aBytes[0] == '^') {
        bComplement = true;
        uAt = 1;
      }
      for (; uAt < aBytes.size(); ++uAt) {
        // X-Y: a range, in text only (in hexadecimal '-' separates bytes); a '-' first or last
        // is itself.
        if (argument.cKind == 'e' && uAt + 2 < aBytes.size() && aBytes[uAt + 1] == '-') {
          const unsigned char ucFrom = aBytes[uAt], ucTo = aBytes[uAt + 2];
          if (ucFrom > ucTo) {
            UsageFail("bad range in --set " + Quoted(argument.sValue) + ": " +
                      CharQuoted(static_cast<char>(ucFrom)) + " comes after " +
                      CharQuoted(static_cast<char>(ucTo)));
          }
          // The counter is wider than a byte: with ucTo at 255, an unsigned char would wrap to 0
          // and the loop would never end.
          for (unsigned v = ucFrom; v <= ucTo; ++v) abMember[v] = true;
          // With the loop's own step this passes all three bytes. In "a-c-e" the next byte is then
          // the second '-', too near the end to start a range, so the set is a, b, c, '-' and e.
          uAt += 2;
          continue;
        }
        abMember[aBytes[uAt]] = true;
      }
    }
  }
  // Done before the complement is applied, so "^a" leaves out both 'a' and 'A'. In ASCII the
  // upper-case letter lies 32 below the lower-case one.
  if (bIgnoreCase) {
    for (unsigned v = 'a'; v <= 'z'; ++v) {
      const bool bEither = abMember[v] || abMember[v - 32];
      abMember[v] = abMember[v - 32] = bEither;
    }
  }
  Bytes aSet;
  for (unsigned v = 0; v < 256; ++v) {
    // Going up through the table yields the values sorted and without duplicates. No members with
    // bComplement set gives all 256 values.
    if (abMember[v] != bComplement) aSet.push_back(static_cast<unsigned char>(v));
  }
  return aSet;
}

void CaseFold(unsigned char* pucBytes, size_t uSize) {
  // Branch-free, so the compiler vectorises the loop.
  for (size_t k = 0; k < uSize; ++k) {
    const unsigned char uc = pucBytes[k];
    // One comparison covers both ends of the range: 'Z' - 'A' is 25, while '@' - 'A' wraps to 255
    // and fails. Setting bit 0x20 turns 0x41 into 0x61.
    pucBytes[k] =
        static_cast<unsigned char>(uc | (static_cast<unsigned char>(uc - 'A') < 26 ? 0x20 : 0));
  }
}

// Takes over both vectors. The replacements are stored as given, neither folded nor matched in
// number against the patterns.
PatternList::PatternList(std::vector<Bytes> aPatterns, std::vector<Bytes> aReplacements,
                         bool bFolded)
    : m_aPatterns(std::move(aPatterns)),
      m_aReplacements(std::move(aReplacements)),
      m_bFolded(bFolded) {
  for (Bytes& aPattern : m_aPatterns) {
    if (aPattern.empty()) UsageFail("empty pattern: a pattern needs at least one byte");
    if (m_bFolded) CaseFold(aPattern.data(), aPattern.size());
  }
  RecordsBuild();
}

PatternList::PatternList(const std::vector<PatternArgument>& aArguments) {
  for (const PatternArgument& argument : aArguments) {
    // The returned vector lives until the loop ends, so its elements can be moved out rather than
    // copied.
    for (Bytes& aPattern : ArgumentPatterns(argument)) {
      if (aPattern.empty()) {
        UsageFail(std::string("empty pattern in -") + argument.cKind + " " +
                  Quoted(argument.sValue));
      }
      m_aPatterns.push_back(std::move(aPattern));
    }
  }
  RecordsBuild();
}

// Each record points at the bytes owned by m_aPatterns, so the patterns must not be resized or
// replaced afterwards. Records are appended, so a second call would enter every pattern twice.
void PatternList::RecordsBuild() {
  for (const Bytes& aPattern : m_aPatterns) {
    if (aPattern.size() > m_ullLongest) m_ullLongest = aPattern.size();
    KMemory::SC_BLOCK record = {aPattern.data(), aPattern.size()};
    m_aRecords.push_back(record);
  }
}

// Compares each replacement with the first, which suffices as equality carries over. A list
// without replacements gives true, so ReplacementsGiven has to be asked separately.
bool PatternList::ReplacementUniform() const {
  for (const Bytes& aReplacement : m_aReplacements) {
    if (aReplacement != m_aReplacements[0]) return false;
  }
  return true;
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
  // The work is estimated in floating point, where large counts cannot wrap. 100 patterns of up to
  // 64 bytes give 40,960,000 and are examined; at 71 bytes it is 50,410,000 and the answer is
  // false at once.
  if (dWork > 5e7) return false;
  for (size_t a = 0; a < m_aPatterns.size(); ++a) {
    const Bytes& aFirst = m_aPatterns[a];
    // Runs over ordered pairs, so either pattern gets its turn as the one that starts first. The
    // same pattern given twice has two indices, matches itself at d = 0 and makes the result
    // false.
    for (size_t b = 0; b < m_aPatterns.size(); ++b) {
      const Bytes& aSecond = m_aPatterns[b];
      for (size_t d = (a == b ? 1 : 0); d < aFirst.size(); ++d) {
        // Only the bytes both patterns cover are compared. For "aba" with itself at d = 2 that is
        // one byte, 'a' against 'a', so two occurrences may overlap; for "abcd" and "bc" at d = 1
        // it is both bytes of "bc".
        const size_t uCommon = std::min(aSecond.size(), aFirst.size() - d);
        if (memcmp(aFirst.data() + d, aSecond.data(), uCommon) == 0) return false;
      }
    }
  }
  return true;
}

}  // namespace kmem
