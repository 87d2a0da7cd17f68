// kmem: one validated request, built from the parsed options before any input is opened:
// every number, range, pattern and replacement is checked here, so that a usage failure never
// comes after a byte was read or written. The commands take the request, never the options'
// text.

#ifndef KMEM_REQUEST_H_
#define KMEM_REQUEST_H_

#include <memory>
#include <string>
#include <vector>

#include "matcher.h"
#include "options.h"
#include "pattern.h"
#include "stream_scan.h"

namespace kmem {

struct CommandSpec;

// How file names prefix result lines: as grep does, only with more than one input unless -H
// or -h says otherwise.
enum class FileNames { kAuto, kAlways, kNever };

struct Request {
  Options options;  // as parsed; kept for the messages that quote an option
  const CommandSpec* pCommand = nullptr;
  std::string sCommand;
  std::vector<std::string> asInputs;  // at least one; "-" is standard input
  StreamRange range;
  Destination destination;  // where an edit's (or dump -r's) bytes go

  // The patterns (with their replacements for replace) and the matcher over them; null for a
  // command that takes none (or remove of a range).
  std::shared_ptr<PatternList> pList;
  std::shared_ptr<Matcher> pMatcher;
  unsigned long long ullMax = KMemory::SizeToEnd;  // --max: the first N occurrences only
  bool bIgnoreCase = false;

  // The single pattern of insert-every and fill.
  Bytes aPattern;
  unsigned long long ullEvery = 0, ullSize = 0, ullTo = 0;  // --every, --size, --to
  unsigned long long ullUnit = 0;  // swap --unit, reverse --unit (reverse: 1 by default)
  unsigned long long ullWord = 0;  // swap --word, in bytes (2, 4, 8); 0 when not given
  bool bAtStart = false;

  // What is reported, and how.
  bool bJson = false, bStats = false, bQuiet = false, bHex = false;
  bool bFirst = false, bLast = false, bEach = false;
  FileNames fileNames = FileNames::kAuto;
  unsigned uThreads = 1;  // -j: the scans' threads

  bool bDumpReverse = false;  // dump -r
  bool bDumpTrace = false;    // dump --format trace
};

// Checks the options and builds the request (a usage failure for anything wrong; a pattern
// file that cannot be read is an I/O failure naming it).
Request RequestBuild(const Options& options, const CommandSpec* pCommand);

// The processors this process may run on (its affinity mask), at least 1.
unsigned ProcessorsAvailable();

}  // namespace kmem

#endif  // KMEM_REQUEST_H_
