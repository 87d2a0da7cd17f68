// kmem: the values the command line gives as text: numbers (decimal or 0x-hexadecimal, with
// K, M, G or T), offsets (negative: from the end), byte strings (text with C escapes,
// hexadecimal, a file's lines or its whole content), byte sets with ranges and a complement,
// and the pattern list built from them for the library's list members.

#ifndef KMEM_PATTERN_H_
#define KMEM_PATTERN_H_

#include <string>
#include <vector>

#include "k_memory.h"
#include "options.h"

namespace kmem {

typedef std::vector<unsigned char> Bytes;

// A number in decimal or with a 0x prefix in hexadecimal, up to 2^64 - 1, optionally followed
// by K, M, G or T (times 2^10, 2^20, 2^30, 2^40; either case). A usage failure naming
// pszOption for anything else.
unsigned long long NumberParse(const std::string& sText, const char* pszOption);
// An offset: a number as above, or a '-' and a number, counted back from the end
// (*pbFromEnd set).
unsigned long long OffsetParse(const std::string& sText, const char* pszOption, bool* pbFromEnd);

// sText in double quotes with its control bytes and backslashes written as C escapes, for
// messages: a line break inside an argument never splits the error line.
std::string Quoted(const std::string& sText);

// Text with C escapes: \n \t \r \0 \a \b \f \v \e \\ \" \' \?, \xH or \xHH, and octal \N to
// \NNN. A usage failure for an escape it does not know or a trailing backslash.
Bytes EscapedTextParse(const std::string& sText, const char* pszOption);

// Hexadecimal bytes, two digits each, optionally separated by spaces, tabs, ':', ',' or '-'
// and each group optionally prefixed with 0x ("DE AD BE EF", "deadbeef", "0xDE,0xAD").
Bytes HexParse(const std::string& sText, const char* pszOption);

// The byte strings of one argument: -e and -x give one, -f FILE one a line (the line breaks,
// \n or \r\n, not included; empty lines skipped), --whole-file FILE its whole content as one.
// FILE "-" is standard input. An I/O failure naming the pattern file when it cannot be read.
std::vector<Bytes> ArgumentPatterns(const PatternArgument& argument);
// The one byte string of a -e, -x or --with-hex argument (a file's whole content for -f).
Bytes PatternBytes(const PatternArgument& argument);

// The set of byte values that --set arguments describe: each -e argument's bytes, where X-Y
// (after escapes) is every byte from X to Y as tr reads it, and a '^' that begins the first
// argument, or bComplement, takes every byte value but those; -x arguments add their bytes.
// With bIgnoreCase an ASCII letter brings its other case. Sorted, each value once; a usage
// failure for a reversed range.
Bytes SetParse(const std::vector<PatternArgument>& aArguments, bool bComplement, bool bIgnoreCase);

// ASCII upper-case letters of [pucBytes, pucBytes + uSize) made lower case, in place.
void CaseFold(unsigned char* pucBytes, size_t uSize);

// The patterns of a request in their order, each with its replacement (replace), and the
// library's record list over them. Empty patterns are refused (a usage failure), so every
// record is live. With bFolded the patterns are stored case-folded (CaseFold): the data they
// are searched in must be folded too.
class PatternList {
 public:
  PatternList(std::vector<Bytes> aPatterns, std::vector<Bytes> aReplacements, bool bFolded);
  // The patterns of the arguments, in their order, without replacements.
  explicit PatternList(const std::vector<PatternArgument>& aArguments);
  PatternList(const PatternList&) = delete;
  PatternList& operator=(const PatternList&) = delete;

  size_t CountGet() const { return m_aPatterns.size(); }
  const Bytes& PatternGet(size_t uIndex) const { return m_aPatterns[uIndex]; }
  bool FoldedGet() const { return m_bFolded; }
  // The replacement of pattern uIndex. REQUIRES: the list has replacements.
  const Bytes& ReplacementGet(size_t uIndex) const { return m_aReplacements[uIndex]; }
  bool ReplacementsGiven() const { return !m_aReplacements.empty(); }
  // Every pattern has the same replacement: one library call replaces them all.
  bool ReplacementUniform() const;
  // The records for the list members (BlocksFind, BlocksCountGet, ...). Their work fields are
  // rewritten by every call, so the list serves one search at a time.
  KMemory::SC_BLOCK* RecordsGet() { return m_aRecords.data(); }
  unsigned long long LongestGet() const { return m_ullLongest; }
  // Every pattern's bytes one after another.
  Bytes AllBytes() const;
  // True when two occurrences (of one pattern or of two) can never overlap: then a count of a
  // range is the sum of the counts of its pieces cut at any offsets, as long as each
  // occurrence is counted in the piece where it starts.
  bool OccurrencesDisjoint() const;

 private:
  void RecordsBuild();

  std::vector<Bytes> m_aPatterns;
  std::vector<Bytes> m_aReplacements;
  std::vector<KMemory::SC_BLOCK> m_aRecords;
  unsigned long long m_ullLongest = 0;
  bool m_bFolded = false;
};

}  // namespace kmem

#endif  // KMEM_PATTERN_H_
