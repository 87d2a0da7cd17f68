// kmem: the values the command line gives as text: numbers (decimal or 0x-hexadecimal), byte
// strings (text with C escapes, hexadecimal, a file's bytes), and the pattern list built from
// them for the library's list members.

#ifndef KMEM_PATTERN_H_
#define KMEM_PATTERN_H_

#include <string>
#include <vector>

#include "k_memory.h"
#include "options.h"

namespace kmem {

typedef std::vector<unsigned char> Bytes;

// A number in decimal or with a 0x prefix in hexadecimal, up to 2^64 - 1. A usage failure
// naming pszOption for anything else.
unsigned long long NumberParse(const std::string& sText, const char* pszOption);

// Text with C escapes: \n \t \r \0 \a \b \f \v \e \\ \" \' \?, \xH or \xHH, and octal \N to
// \NNN. A usage failure for an escape it does not know or a trailing backslash.
Bytes EscapedTextParse(const std::string& sText, const char* pszOption);

// Hexadecimal bytes, two digits each, optionally separated by spaces, tabs, ':', ',' or '-'
// and each group optionally prefixed with 0x ("DE AD BE EF", "deadbeef", "0xDE,0xAD").
Bytes HexParse(const std::string& sText, const char* pszOption);

// The bytes of one -e, -x or -f argument.
Bytes PatternBytes(const PatternArgument& argument);

// The patterns of the command line, in their order, and the library's record list over them.
// Empty patterns are refused (a usage failure), so every record is live.
class PatternList {
 public:
  explicit PatternList(const std::vector<PatternArgument>& aArguments);
  PatternList(const PatternList&) = delete;
  PatternList& operator=(const PatternList&) = delete;

  size_t CountGet() const { return m_aPatterns.size(); }
  const Bytes& PatternGet(size_t uIndex) const { return m_aPatterns[uIndex]; }
  // The records for the list members (BlocksFind, BlocksCountGet, ...). Their work fields are
  // rewritten by every call, so the list serves one search at a time.
  KMemory::SC_BLOCK* RecordsGet() { return m_aRecords.data(); }
  unsigned long long LongestGet() const { return m_ullLongest; }
  // Every pattern's bytes one after another: the members of a byte set (--set).
  Bytes AllBytes() const;
  // True when two occurrences (of one pattern or of two) can never overlap: then a count of a
  // range is the sum of the counts of its pieces cut at any offsets, as long as each
  // occurrence is counted in the piece where it starts.
  bool OccurrencesDisjoint() const;

 private:
  std::vector<Bytes> m_aPatterns;
  std::vector<KMemory::SC_BLOCK> m_aRecords;
  unsigned long long m_ullLongest = 0;
};

}  // namespace kmem

#endif  // KMEM_PATTERN_H_
