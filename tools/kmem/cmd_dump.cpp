// kmem dump: the range in xxd's layout (dump_text.h) or as JSON lines, streamed in constant
// memory to standard output or -o FILE; or, with --format trace, the library's trace text of the
// range, streamed a chunk at a time: each chunk is loaded into one object and dumped through
// TraceExToA; the data lines and the range line are given the offsets of the file, the title and
// object lines come from the first chunk and the end lines from the last one. A range that ends
// past the end of the input stops at the end, as xxd -l does.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>

#include "commands.h"
#include "dump_text.h"
#include "failure.h"
#include "file_io.h"
#include "output.h"

namespace kmem {

namespace {

constexpr const char kDataLine[] = "# Offset start 0x";

void TextCollect(const char* pszMessage, void* pContext) {
  static_cast<std::string*>(pContext)->append(pszMessage);
}

// The library's dump text of [0, ullSize) of kMem.
std::string DumpText(const KMemory& kMem, const std::string& sName, unsigned long long ullSize) {
  std::string sText;
  kMem.TraceExToA(TextCollect, &sText, sName.c_str(), 0, ullSize);
  return sText;
}

std::string HexOffset(unsigned long long ullValue) {
  char szValue[32];
  snprintf(szValue, sizeof(szValue), "0x%08llX", ullValue);
  return szValue;
}

// The range line of the whole range, in the library's format, with the file's offsets; a
// length not yet known (standard input longer than one chunk) reads "to the end".
std::string RangeLine(unsigned long long ullOffset, unsigned long long ullLength) {
  if (ullLength == KMemory::SizeToEnd) {
    return "# Array data from offset '" + HexOffset(ullOffset) + "' to the end.\n";
  }
  return std::string(ullLength != 0 ? "# Array data from offset '"
                                    : "# No data to show from offset '") +
         HexOffset(ullOffset) + "' to offset '" +
         HexOffset(ullLength != 0 ? ullOffset + ullLength - 1 : ullOffset) +
         "', length=" + std::to_string(ullLength) + " byte(s).\n";
}

// Opens the range of the dump: a length past the end of a file stops at its end. Returns the
// bytes to dump (0 for an empty range; KMemory::SizeToEnd: up to the end of a pipe).
unsigned long long DumpRangeOpen(Input* pInput, StreamRange* pRange) {
  *pRange = RangeResolve(*pInput, *pRange);
  if (pRange->bLengthGiven && pInput->SizeKnown() && pRange->ullOffset <= pInput->SizeGet() &&
      pRange->ullLength > pInput->SizeGet() - pRange->ullOffset) {
    pRange->ullLength = pInput->SizeGet() - pRange->ullOffset;
  }
  bool bEmpty = false;
  const unsigned long long ullLeft = StreamRangeOpen(pInput, *pRange, &bEmpty);
  return bEmpty ? 0 : ullLeft;
}

int TraceDump(const Request& request) {
  const Options& options = request.options;
  StreamRange range = request.range;
  Progress progress(request.bQuiet);
  Input input(request.asInputs[0]);
  unsigned long long ullLeft = DumpRangeOpen(&input, &range);
  // The length the range line shows: unknown only for standard input read to its end.
  unsigned long long ullRangeLength = ullLeft;
  const std::string sName = FileLabel(request.asInputs[0]);
  // Whole lines of 16 bytes per chunk, so the data lines fall as on the whole range.
  const size_t uChunk = static_cast<size_t>(std::min<unsigned long long>(
      std::max<size_t>(16, ChunkSizeGet() / 16 * 16), std::max<unsigned long long>(ullLeft, 16)));
  KMemory kBuffer;
  if (kBuffer.SizeSet(uChunk) != KMemory::ErrorCode_None) {
    IoFail(sName + ": no memory for a read buffer of " + std::to_string(uChunk) + " bytes");
  }
  ResultWriter writer(false);
  progress.Stage("dumping", input.SizeKnown() ? ullLeft : 0);
  unsigned long long ullBase = range.ullOffset;
  bool bFirst = true;
  for (;;) {
    const size_t uWanted = static_cast<size_t>(std::min<unsigned long long>(uChunk, ullLeft));
    const size_t uGot = uWanted == 0 ? 0 : input.Read(kBuffer.PointerUCharGet(0), uWanted);
    if (ullLeft != KMemory::SizeToEnd) ullLeft -= uGot;
    const bool bFinal = uGot < uWanted || ullLeft == 0;
    if (bFinal && ullLeft != 0 && ullLeft != KMemory::SizeToEnd) ullRangeLength -= ullLeft;
    progress.Update(ullBase + uGot - range.ullOffset);
    if (uGot == 0 && !bFirst) {
      writer.Text("### End #\n\n");
      break;
    }
    // The object holds exactly the bytes read, so the dump's size line tells the chunk's size.
    if (uGot < kBuffer.SizeGet() && kBuffer.SizeSet(uGot) != KMemory::ErrorCode_None) {
      IoFail(sName + ": no memory to dump the last chunk");
    }
    const std::string sText = DumpText(kBuffer, sName, uGot);
    // Header lines (before the data), data lines, end lines (after them).
    size_t uAt = 0;
    bool bSeenData = false;
    while (uAt < sText.size()) {
      size_t uEnd = sText.find('\n', uAt);
      uEnd = uEnd == std::string::npos ? sText.size() : uEnd + 1;
      const std::string sLine = sText.substr(uAt, uEnd - uAt);
      uAt = uEnd;
      if (sLine.compare(0, sizeof(kDataLine) - 1, kDataLine) == 0) {
        bSeenData = true;
        const size_t uDigits = sizeof(kDataLine) - 1;
        const size_t uSpace = sLine.find(' ', uDigits);
        const unsigned long long ullLineOffset =
            strtoull(sLine.substr(uDigits, uSpace - uDigits).c_str(), nullptr, 16);
        writer.Text("# Offset start " + HexOffset(ullBase + ullLineOffset) + sLine.substr(uSpace));
      } else if (!bSeenData) {
        if (!bFirst) continue;
        if (sLine.compare(0, 26, "# Array data from offset '") == 0 ||
            sLine.compare(0, 30, "# No data to show from offset ") == 0) {
          writer.Text(RangeLine(range.ullOffset, ullRangeLength != KMemory::SizeToEnd
                                                     ? ullRangeLength
                                                     : (bFinal ? uGot : KMemory::SizeToEnd)));
        } else {
          writer.Text(sLine);
        }
      } else if (bFinal) {
        writer.Text(sLine);
      }
    }
    bFirst = false;
    ullBase += uGot;
    if (bFinal) break;
  }
  progress.Clear();
  writer.Flush();
  (void)options;
  return kExitSuccess;
}

}  // namespace

int CommandDump(const Request& request) {
  if (request.bDumpReverse) return DumpReverse(request);
  if (request.bDumpTrace) return TraceDump(request);
  StreamRange range = request.range;
  Progress progress(request.bQuiet);
  Input input(request.asInputs[0]);
  unsigned long long ullLeft = DumpRangeOpen(&input, &range);
  Output output(request.destination);
  // Lines of 16 bytes from the range's start; a chunk of whole lines is read, formatted into
  // the text buffer and written.
  constexpr size_t kChunk = size_t{64} << 10;
  const size_t uChunk = std::max<size_t>(16, std::min(ChunkSizeGet(), kChunk) / 16 * 16);
  std::unique_ptr<unsigned char[]> pucChunk(new unsigned char[uChunk]);
  std::unique_ptr<char[]> pcText(new char[uChunk / 16 * kDumpLineMax]);
  progress.Stage("dumping", input.SizeKnown() ? ullLeft : 0);
  unsigned long long ullAt = range.ullOffset, ullDone = 0;
  while (ullLeft != 0) {
    const size_t uWanted = static_cast<size_t>(std::min<unsigned long long>(uChunk, ullLeft));
    const size_t uGot = input.Read(pucChunk.get(), uWanted);
    if (ullLeft != KMemory::SizeToEnd) ullLeft -= uGot;
    progress.Clear();
    if (request.bJson) {
      std::string sLines;
      for (size_t k = 0; k < uGot; k += 16) {
        sLines += DumpLineJson(pucChunk.get() + k, std::min<size_t>(16, uGot - k), ullAt + k);
      }
      output.Write(sLines.data(), sLines.size());
    } else {
      char* pc = pcText.get();
      for (size_t k = 0; k < uGot; k += 16) {
        pc = DumpLineFormat(pc, pucChunk.get() + k, std::min<size_t>(16, uGot - k), ullAt + k);
      }
      output.Write(pcText.get(), static_cast<size_t>(pc - pcText.get()));
    }
    ullAt += uGot;
    ullDone += uGot;
    progress.Update(ullDone);
    if (uGot < uWanted) break;  // the end of the input: the range stops there
  }
  output.Commit();
  progress.Clear();
  if (request.bStats) {
    fprintf(stderr, "kmem dump: %llu bytes from offset %llu\n", ullDone, range.ullOffset);
  }
  return kExitSuccess;
}

}  // namespace kmem
