// kmem find and kmem count: the search and count members over the input, streamed.

#include "commands.h"
#include "failure.h"
#include "output.h"

namespace kmem {

// Turns the parsed options into a pattern matcher and a byte range, runs a StreamScan of the input
// over them and writes hits or a count. Both commands build the same chain, in which the scan
// works on the list, matcher, input and progress declared before it. The exit code tells whether
// anything was found.
StreamRange RangeFromOptions(const Options& options) {
  StreamRange range;
  if (!options.sOffset.empty()) range.ullOffset = NumberParse(options.sOffset, "--offset");
  if (!options.sLength.empty()) {
    range.ullLength = NumberParse(options.sLength, "--length");
    // Keeps a given --length 0 apart from no --length, which EditRun turns into "to the end".
    range.bLengthGiven = true;
  }
  return range;
}

int CommandFind(const Options& options) {
  PatternList list(options.aPatterns);
  const Matcher matcher(&list, options.bSet);
  const StreamRange range = RangeFromOptions(options);
  Progress progress(options.bQuiet);
  Input input(options.sFile);
  StreamScan scan(&input, range, matcher, &progress);
  ResultWriter writer(options.bJson);
  HitStyle style;
  style.bJson = options.bJson;
  style.bList = matcher.IsList();
  style.bSet = matcher.IsSet();
  style.bHex = options.bHex;
  bool bFound = false;
  // With both options set, the last hit wins.
  if (options.bLast || options.bFirst) {
    Hit hit;
    if (options.bLast) {
      bFound = scan.FindLast(&hit);
    } else {
      // The callback keeps the hit it is handed and returns false, as one is enough.
      scan.FindAll([&](const Hit& hitFirst) {
        hit = hitFirst;
        bFound = true;
        return false;
      });
    }
    progress.Clear();
    if (bFound) writer.HitWrite(hit, style);
  } else {
    bFound = scan.LinesWrite(style, &writer) != 0;
    progress.Clear();
  }
  writer.Flush();
  return bFound ? kExitSuccess : kExitNotFound;
}

int CommandCount(const Options& options) {
  PatternList list(options.aPatterns);
  const Matcher matcher(&list, options.bSet);
  const StreamRange range = RangeFromOptions(options);
  Progress progress(options.bQuiet);
  Input input(options.sFile);
  StreamScan scan(&input, range, matcher, &progress);
  const unsigned long long ullCount = scan.Count();
  // The progress display is cleared before the result is written.
  progress.Clear();
  ResultWriter writer(options.bJson);
  if (options.bJson) {
    writer.Field("count", ullCount);
    writer.LineEnd();
  } else {
    writer.Text(std::to_string(ullCount) + "\n");
  }
  writer.Flush();
  return ullCount != 0 ? kExitSuccess : kExitNotFound;
}

}  // namespace kmem
