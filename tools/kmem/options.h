// kmem: what the command line asked for, as the parser leaves it (cli.cpp). Numbers and
// patterns stay text here; request.h checks them and turns them into one request before any
// input is opened.

#ifndef KMEM_OPTIONS_H_
#define KMEM_OPTIONS_H_

#include <string>
#include <vector>

namespace kmem {

// One byte-string argument as given, in command-line order: a pattern (-e TEXT, -x HEX,
// -f FILE: one pattern a line, 'F' --whole-file FILE: the file as one pattern) or a
// replacement (--with TEXT: 'e', --with-hex HEX: 'x').
struct PatternArgument {
  char cKind;          // 'e', 'x', 'f' or 'F'
  std::string sValue;  // the text after the option
};

// A replacement and how many pattern arguments came before it on the command line.
struct ReplacementArgument {
  PatternArgument argument;
  size_t uPatternsBefore = 0;
};

struct Options {
  std::string sCommand;              // find, count, replace, ...
  std::vector<std::string> asFiles;  // the inputs as given (none: standard input)
  std::string sOutput;               // -o FILE; empty: standard output
  std::vector<PatternArgument> aPatterns;
  std::vector<ReplacementArgument> aReplacements;  // --with, --with-hex in order
  std::string sOffset, sLength;                    // --offset, --length (empty when not given)
  std::string sEvery, sSize, sTo, sUnit, sWord;    // --every, --size, --to, --unit, --word
  std::string sMax;                                // --max
  std::string sThreads;                            // -j, --threads
  std::string sFormat;                             // dump --format
  bool bSet = false;         // --set: the patterns' bytes form one set of byte values
  bool bComplement = false;  // --complement: the set is every byte value but those given
  bool bIgnoreCase = false;  // -I: ASCII letters match either case
  bool bFirst = false;       // find --first
  bool bLast = false;        // find --last
  bool bEach = false;        // count --each: one count a pattern
  bool bAtStart = false;     // insert-every / remove-every: a space before the first interval too
  bool bHex = false;         // find: offsets in hexadecimal
  bool bJson = false;        // JSON lines
  bool bQuiet = false;       // no progress bar
  bool bStats = false;       // the summary of an edit, the counts of a scan
  bool bInPlace = false;     // -i
  bool bReverse = false;     // dump -r: hexadecimal text back into bytes
  bool bWithNames = false;   // -H: every result line names its file
  bool bNoNames = false;     // -h: no result line names its file
};

// Parses argv into *pOptions; sVersion is what --version shows after "kmem ". Returns -1 when
// a command is to run, otherwise the exit code to leave with (0 after help or --version, 2
// after a usage error, whose line is already written).
int CommandLineParse(int argc, char** argv, const std::string& sVersion, Options* pOptions);

}  // namespace kmem

#endif  // KMEM_OPTIONS_H_
