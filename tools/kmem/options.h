// kmem: what the command line asked for, as the command-line parser leaves it. Numbers and
// patterns stay text here; pattern.h turns them into values with messages that name the option.

#ifndef KMEM_OPTIONS_H_
#define KMEM_OPTIONS_H_

#include <string>
#include <vector>

namespace kmem {

// One pattern as given, in command-line order: -e TEXT, -x HEX or -f FILE.
struct PatternArgument {
  char cKind;          // 'e', 'x' or 'f'
  std::string sValue;  // the text after the option
};

struct Options {
  std::string sCommand;  // find, count, replace, ...
  std::string sFile = "-";
  std::string sOutput;  // -o FILE; empty: standard output
  std::vector<PatternArgument> aPatterns;
  std::string sOffset, sLength;  // --offset, --length (empty when not given)
  std::string sWith, sWithHex;   // replace: --with, --with-hex
  bool bWith = false, bWithHex = false;
  std::string sEvery, sSize, sTo, sUnit, sWord;  // --every, --size, --to, --unit, --word
  bool bSet = false;      // --set: the patterns' bytes form one set of byte values
  bool bFirst = false;    // find --first
  bool bLast = false;     // find --last
  bool bAtStart = false;  // insert-every / remove-every: a space before the first interval too
  bool bHex = false;      // find: offsets in hexadecimal
  bool bJson = false;     // JSON lines
  bool bQuiet = false;    // no progress bar, no summary
  bool bInPlace = false;  // -i
};

// Parses argv into *pOptions; sVersion is what --version shows after "kmem ". Returns -1 when
// a command is to run, otherwise the exit code to leave with (0 after --help or --version, 2
// after a usage error, whose line is already written).
int CommandLineParse(int argc, char** argv, const std::string& sVersion, Options* pOptions);

}  // namespace kmem

#endif  // KMEM_OPTIONS_H_
