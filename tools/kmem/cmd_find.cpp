// kmem find and kmem count: the matcher over each input, streamed; the occurrences go to a
// line printer (find) or into counts (count).

#include <stdio.h>

#include <vector>

#include "commands.h"
#include "failure.h"
#include "output.h"

namespace kmem {

namespace {

// Whether result lines name their file: as grep, when more than one was given, unless -H or -h.
bool NamesShown(const Request& request) {
  return request.fileNames == FileNames::kAlways ||
         (request.fileNames == FileNames::kAuto && request.asInputs.size() > 1);
}

// What begins each result line of sInput: "NAME:" in text, "\"file\":\"NAME\"," in JSON.
std::string LinePrefix(const Request& request, const std::string& sInput) {
  if (!NamesShown(request)) return "";
  return request.bJson ? "\"file\":" + JsonString(FileLabel(sInput)) + ","
                       : FileLabel(sInput) + ":";
}

// Runs scanOne on each input in turn. With one input a failure ends the command; with several,
// its line is written and the others are still scanned, and the exit code says a file failed.
template <typename ScanOne>
int EachInput(const Request& request, ResultWriter* pWriter, const ScanOne& scanOne,
              unsigned long long* pullTotal) {
  int lFailed = 0;
  for (const std::string& sInput : request.asInputs) {
    if (request.asInputs.size() == 1) {
      *pullTotal += scanOne(sInput);
      continue;
    }
    try {
      *pullTotal += scanOne(sInput);
    } catch (const Failure& failure) {
      pWriter->Flush();
      fprintf(stderr, "kmem: %s\n", failure.sMessage.c_str());
      if (failure.lExit > lFailed) lFailed = failure.lExit;
    }
  }
  return lFailed;
}

// --stats: what the scan found, on standard error.
void StatsWrite(const Request& request, const char* pszWhat, unsigned long long ullTotal) {
  if (!request.bStats) return;
  if (request.bJson) {
    fprintf(stderr, "{\"command\":%s,\"%s\":%llu,\"files\":%llu}\n",
            JsonString(request.sCommand).c_str(), pszWhat, ullTotal,
            static_cast<unsigned long long>(request.asInputs.size()));
  } else {
    fprintf(stderr, "kmem %s: %llu %s in %llu file%s\n", request.sCommand.c_str(), ullTotal,
            pszWhat, static_cast<unsigned long long>(request.asInputs.size()),
            request.asInputs.size() == 1 ? "" : "s");
  }
}

// The end of a scan: the results out, --stats, and the exit code (a failed input's first).
int ScanEnd(const Request& request, ResultWriter* pWriter, int lFailed,
            unsigned long long ullTotal) {
  pWriter->Flush();
  StatsWrite(request, "occurrences", ullTotal);
  if (lFailed != 0) return lFailed;
  return ullTotal != 0 ? kExitSuccess : kExitNotFound;
}

}  // namespace

int CommandFind(const Request& request) {
  const Matcher& matcher = *request.pMatcher;
  Progress progress(request.bQuiet);
  ResultWriter writer(request.bJson);
  // --first is --max 1.
  const unsigned long long ullMax = request.bFirst ? 1 : request.ullMax;
  unsigned long long ullTotal = 0;
  const int lFailed = EachInput(
      request, &writer,
      [&](const std::string& sInput) -> unsigned long long {
        Input input(sInput);
        StreamScan scan(&input, request.range, matcher, &progress, request.uThreads);
        HitStyle style;
        style.bJson = request.bJson;
        style.bList = matcher.IsList();
        style.bSet = matcher.IsSet();
        style.bHex = request.bHex;
        style.sPrefix = LinePrefix(request, sInput);
        LinePrinter printer(style, &writer);
        unsigned long long ullFound = 0;
        if (request.bLast) {
          Hit hit;
          if (scan.FindLast(&hit)) {
            progress.Clear();
            printer.HitTake(hit);
            ullFound = 1;
          }
        } else if (ullMax != KMemory::SizeToEnd) {
          if (ullMax != 0) {
            scan.FindAll([&](const Hit& hit) {
              progress.Clear();
              printer.HitTake(hit);
              return ++ullFound < ullMax;
            });
          }
        } else {
          ullFound = scan.FindAll(&printer);
        }
        progress.Clear();
        return ullFound;
      },
      &ullTotal);
  return ScanEnd(request, &writer, lFailed, ullTotal);
}

int CommandCount(const Request& request) {
  const Matcher& matcher = *request.pMatcher;
  Progress progress(request.bQuiet);
  ResultWriter writer(false);
  unsigned long long ullTotal = 0;
  const int lFailed = EachInput(
      request, &writer,
      [&](const std::string& sInput) -> unsigned long long {
        Input input(sInput);
        StreamScan scan(&input, request.range, matcher, &progress, request.uThreads);
        const std::string sPrefix = LinePrefix(request, sInput);
        if (!request.bEach) {
          const unsigned long long ullCount = scan.Count();
          progress.Clear();
          writer.Text(request.bJson
                          ? "{" + sPrefix + "\"count\":" + std::to_string(ullCount) + "}\n"
                          : sPrefix + std::to_string(ullCount) + "\n");
          return ullCount;
        }
        // One count a pattern of the list, or a byte value of the set.
        std::vector<unsigned long long> aullCounts(matcher.IsSet() ? 256
                                                                   : matcher.ListGet().CountGet());
        unsigned long long ullCount = 0;
        scan.FindAll([&](const Hit& hit) {
          ++aullCounts[matcher.IsSet() ? hit.ucByte : static_cast<size_t>(hit.ullIndex)];
          ++ullCount;
          return true;
        });
        progress.Clear();
        const Bytes& aSet = matcher.SetBytesGet();
        const size_t uLines = matcher.IsSet() ? aSet.size() : aullCounts.size();
        for (size_t k = 0; k < uLines; ++k) {
          const size_t uSlot = matcher.IsSet() ? aSet[k] : k;
          char szKey[32];
          snprintf(szKey, sizeof(szKey), matcher.IsSet() ? (request.bJson ? "%u" : "%02X") : "%u",
                   static_cast<unsigned>(uSlot));
          const std::string sCount = std::to_string(aullCounts[uSlot]);
          writer.Text(request.bJson
                          ? "{" + sPrefix + (matcher.IsSet() ? "\"byte\":" : "\"index\":") + szKey +
                                ",\"count\":" + sCount + "}\n"
                          : sPrefix + szKey + " " + sCount + "\n");
        }
        return ullCount;
      },
      &ullTotal);
  return ScanEnd(request, &writer, lFailed, ullTotal);
}

}  // namespace kmem
