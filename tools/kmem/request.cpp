// kmem: from options to one checked request.

#include "request.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <thread>
#include <utility>

#include "commands.h"
#include "failure.h"

namespace kmem {

// Under taskset with 2 of 16 processors this gives 2 on Linux, where the affinity mask is asked
// first. If that call fails or counts nothing, and on other systems, the standard library's count
// stands in.
unsigned ProcessorsAvailable() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  // Process id 0 means the calling thread.
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int lCount = CPU_COUNT(&set);
    if (lCount > 0) return static_cast<unsigned>(lCount);
  }
#endif
  const unsigned uCount = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when it cannot tell, so 1 keeps the promise of at least one.
  return uCount != 0 ? uCount : 1;
}

namespace {

// An empty text counts as an option not given; the checks below go by the presence of text, not by
// its value.
bool Given(const std::string& sText) { return !sText.empty(); }

// The patterns of the command line, each with its replacement: one --with for every pattern,
// or one after each pattern argument (-e A --with X -e B --with Y), which then replaces the
// patterns of that argument (all the lines of a -f file).
void PatternsBuild(const Options& options, bool bReplace, Request* pRequest) {
  std::vector<Bytes> aPatterns, aReplacements;
  // Runs parallel to aPatterns: a -f file of three lines followed by one -e gives 0, 0, 0, 1.
  std::vector<size_t> auArgument;  // each pattern's argument
  // With --set the arguments describe a set of bytes, which SetParse reads further down, so no
  // patterns are gathered here.
  if (!options.bSet) {
    for (size_t k = 0; k < options.aPatterns.size(); ++k) {
      for (Bytes& aPattern : ArgumentPatterns(options.aPatterns[k])) {
        if (aPattern.empty()) {
          UsageFail("empty pattern in " +
                    std::string(options.aPatterns[k].cKind == 'e' ? "-e" : "-x") +
                    " \"\": a "
                    "pattern needs at least one byte");
        }
        aPatterns.push_back(std::move(aPattern));
        auArgument.push_back(k);
      }
    }
  }
  if (bReplace) {
    const std::vector<ReplacementArgument>& aGiven = options.aReplacements;
    if (aGiven.empty()) UsageFail("replace needs the replacement: --with TEXT or --with-hex HEX");
    std::vector<Bytes> aValues;
    for (const ReplacementArgument& given : aGiven) {
      aValues.push_back(given.argument.cKind == 'e'
                            ? EscapedTextParse(given.argument.sValue, "--with")
                            : HexParse(given.argument.sValue, "--with-hex"));
    }
    if (options.bSet) {
      // aGiven is not empty here, so aValues[0] exists whenever the size test lets the second test
      // run.
      if (aValues.size() != 1 || aValues[0].size() != 1) {
        UsageFail("replace --set needs one replacement of exactly one byte");
      }
      aReplacements = aValues;
    } else if (aValues.size() == 1) {
      // One replacement is copied for every pattern, so that both lists have the same length and
      // index k means the same pair in each.
      aReplacements.assign(aPatterns.size(), aValues[0]);
    } else {
      // Pairs: the k-th replacement follows the k-th pattern argument (and precedes the next).
      bool bPaired = aValues.size() == options.aPatterns.size();
      // For -e A --with X -e B --with Y the counts of patterns before are 1 and 2, which match k +
      // 1. For -e A -e B --with X --with Y they are 2 and 2, so the first comparison already
      // fails.
      for (size_t k = 0; bPaired && k < aGiven.size(); ++k) {
        bPaired = aGiven[k].uPatternsBefore == k + 1;
      }
      if (!bPaired) {
        UsageFail("replace: " + std::to_string(options.aPatterns.size()) + " patterns and " +
                  std::to_string(aValues.size()) +
                  " replacements: give one --with for all the patterns, or one right after "
                  "each pattern (-e A --with X -e B --with Y)");
      }
      // Spreads the values from arguments to patterns: auArgument 0, 0, 1 with values X, Y gives
      // X, X, Y.
      for (size_t uArgument : auArgument) aReplacements.push_back(aValues[uArgument]);
    }
  }
  if (options.bSet) {
    // The matcher is handed a plain pointer to the list, so the list has to be built first; the
    // request holds both. Without replace, aReplacements is still empty here.
    pRequest->pList =
        std::shared_ptr<PatternList>(new PatternList(std::vector<Bytes>(), aReplacements, false));
    pRequest->pMatcher.reset(
        new Matcher(pRequest->pList.get(),
                    SetParse(options.aPatterns, options.bComplement, options.bIgnoreCase)));
    return;
  }
  // shared_ptr over new: make_shared compares type_info, which clang and MinGW's libstdc++
  // define twice in a static link.
  pRequest->pList.reset(
      new PatternList(std::move(aPatterns), std::move(aReplacements), options.bIgnoreCase));
  pRequest->pMatcher.reset(new Matcher(pRequest->pList.get(), false));
}

// The one pattern that insert-every and fill take.
Bytes SinglePattern(const Options& options) {
  // The count is checked before aPatterns[0] is touched, and counts arguments.
  if (options.aPatterns.size() != 1) {
    UsageFail(options.sCommand + " needs exactly one pattern (-e, -x or --whole-file)");
  }
  Bytes aPattern = PatternBytes(options.aPatterns[0]);
  if (aPattern.empty()) UsageFail(options.sCommand + ": the pattern is empty");
  return aPattern;
}

unsigned long long AtLeastOne(const std::string& sText, const char* pszOption,
                              const std::string& sCommand) {
  const unsigned long long ullValue = NumberParse(sText, pszOption);
  // Zero is refused here, for steps and sizes where it would make no progress or no sense; a
  // number that may be zero goes through NumberParse directly.
  if (ullValue == 0) UsageFail(sCommand + ": " + pszOption + " must be at least 1");
  return ullValue;
}

}  // namespace

// Works from inputs to range, destination, patterns, the command's own numbers and then the
// reporting flags. UsageFail does not return, so each step may rely on what the steps before it
// have checked.
Request RequestBuild(const Options& options, const CommandSpec* pCommand) {
  Request request;
  request.options = options;
  request.pCommand = pCommand;
  request.sCommand = options.sCommand;
  const std::string& sCommand = options.sCommand;

  request.asInputs = options.asFiles;
  // No FILE means standard input; for info the list stays empty instead.
  if (request.asInputs.empty() && sCommand != "info") request.asInputs.push_back("-");
  if (request.asInputs.size() > 1 && sCommand != "find" && sCommand != "count") {
    UsageFail(sCommand + " takes one FILE (" + std::to_string(request.asInputs.size()) +
              " were given)");
  }
  size_t uStandardInputs = 0;
  // Each comparison adds 0 or 1, so the inputs "-", "a", "-" give 2 and are refused.
  for (const std::string& sInput : request.asInputs) uStandardInputs += sInput == "-";
  if (uStandardInputs > 1) UsageFail(sCommand + ": standard input ('-') can be read only once");
  for (const PatternArgument& argument : options.aPatterns) {
    // Only pattern files are meant: -e - is the text "-". The default input was filled in above,
    // so find -f - without a FILE is refused too.
    if ((argument.cKind == 'f' || argument.cKind == 'F') && argument.sValue == "-" &&
        uStandardInputs != 0) {
      UsageFail(sCommand + ": the patterns and the input cannot both come from standard input");
    }
  }

  if (Given(options.sOffset)) {
    // An offset from the end stays unresolved, as the input is not open yet and its size is
    // needed; RangeResolve does that later.
    request.range.ullOffset = OffsetParse(options.sOffset, "--offset", &request.range.bFromEnd);
  }
  if (Given(options.sLength)) {
    request.range.ullLength = NumberParse(options.sLength, "--length");
    // Tells --length 0, which reads nothing, from no --length, which reads to the end; ullLength
    // is 0 in both.
    request.range.bLengthGiven = true;
  }

  // With neither -i nor a named -o, and also with -o -, the destination keeps its default kind.
  if (options.bInPlace) {
    request.destination.kind = Destination::Kind::kInPlace;
    request.destination.sPath = request.asInputs[0];
  } else if (Given(options.sOutput) && options.sOutput != "-") {
    request.destination.kind = Destination::Kind::kFile;
    request.destination.sPath = options.sOutput;
  }
  if (options.bInPlace && request.asInputs[0] == "-") {
    UsageFail(sCommand + ": -i needs a FILE, not standard input");
  }
  // Any -o text conflicts with -i, even "-".
  if (options.bInPlace && Given(options.sOutput)) {
    UsageFail(sCommand + ": -i and -o exclude each other");
  }

  // remove works in two ways: with patterns it searches, without them it cuts a range and the
  // matcher stays null.
  const bool bSearch = sCommand == "find" || sCommand == "count" || sCommand == "replace" ||
                       (sCommand == "remove" && !options.aPatterns.empty());
  if (bSearch) {
    PatternsBuild(options, sCommand == "replace", &request);
  } else if (sCommand == "remove") {
    // Either option is enough: --offset 10 alone runs to the end, --length 4 alone starts at 0.
    // With neither, the range would be the whole input.
    if (!Given(options.sOffset) && !Given(options.sLength)) {
      UsageFail("remove needs a pattern (-e, -x, -f) or a range (--offset, --length)");
    }
  } else if (sCommand == "insert-every" || sCommand == "fill") {
    request.aPattern = SinglePattern(options);
  }
  request.bIgnoreCase = options.bIgnoreCase;
  // Without --max the field keeps KMemory::SizeToEnd.
  if (Given(options.sMax)) request.ullMax = NumberParse(options.sMax, "--max");

  if (sCommand == "insert-every") {
    request.ullEvery = AtLeastOne(options.sEvery, "--every", sCommand);
  } else if (sCommand == "remove-every") {
    request.ullEvery = AtLeastOne(options.sEvery, "--every", sCommand);
    request.ullSize = AtLeastOne(options.sSize, "--size", sCommand);
  } else if (sCommand == "swap") {
    // The two are equal when both or neither are given, so this one test demands exactly one.
    if (Given(options.sUnit) == Given(options.sWord)) {
      UsageFail("swap needs --unit N (exchange adjacent units) or --word 16|32|64 (byte order)");
    }
    if (Given(options.sUnit)) request.ullUnit = AtLeastOne(options.sUnit, "--unit", sCommand);
    if (Given(options.sWord)) {
      const unsigned long long ullBits = NumberParse(options.sWord, "--word");
      if (ullBits != 16 && ullBits != 32 && ullBits != 64) {
        UsageFail("swap: --word must be 16, 32 or 64");
      }
      // Bits become bytes: 16, 32 and 64 give 2, 4 and 8.
      request.ullWord = ullBits / 8;
    }
  } else if (sCommand == "reverse") {
    request.ullUnit = Given(options.sUnit) ? AtLeastOne(options.sUnit, "--unit", sCommand) : 1;
  } else if (sCommand == "move") {
    // Elsewhere a missing length means to the end; move insists on an explicit one.
    if (!Given(options.sLength)) UsageFail("move needs the range's --length");
    request.ullTo = NumberParse(options.sTo, "--to");
  }
  request.bAtStart = options.bAtStart;

  request.bJson = options.bJson;
  request.bStats = options.bStats;
  request.bQuiet = options.bQuiet;
  request.bHex = options.bHex;
  request.bFirst = options.bFirst;
  request.bLast = options.bLast;
  request.bEach = options.bEach;
  if (options.bFirst && options.bLast) UsageFail("find: --first and --last exclude each other");
  if (options.bWithNames && options.bNoNames)
    UsageFail(sCommand + ": -H and -h exclude each other");
  // At most one of the two flags is set by now, so the order of the tests does not matter.
  request.fileNames = options.bWithNames ? FileNames::kAlways
                      : options.bNoNames ? FileNames::kNever
                                         : FileNames::kAuto;
  // The cap of 1024 is applied before the narrowing cast: 4294967297 would otherwise turn into 1
  // where unsigned has 32 bits. The processor count is not capped.
  request.uThreads = Given(options.sThreads)
                         ? static_cast<unsigned>(std::min<unsigned long long>(
                               AtLeastOne(options.sThreads, "--threads", sCommand), 1024))
                         : ProcessorsAvailable();

  request.bDumpReverse = options.bReverse;
  if (Given(options.sFormat)) {
    if (options.sFormat != "xxd" && options.sFormat != "trace") {
      UsageFail("dump: --format must be xxd or trace, not " + Quoted(options.sFormat));
    }
    request.bDumpTrace = options.sFormat == "trace";
  }
  // This tests the text of -o, so -o - is refused as well.
  if (request.bDumpTrace && Given(options.sOutput)) {
    UsageFail("dump --format trace writes on standard output: no -o with it");
  }
  // Depends on bDumpTrace, so it has to follow the parsing of --format.
  if (options.bReverse &&
      (request.bDumpTrace || Given(options.sOffset) || Given(options.sLength))) {
    UsageFail("dump -r reads xxd's text whole: no --format, --offset or --length with it");
  }
  return request;
}

}  // namespace kmem
