// kmem insert-every, remove-every, swap, reverse, move and fill: the members that insert,
// cut, exchange, move and fill spaces.

#include "edits.h"
#include "failure.h"
#include "pattern.h"

namespace kmem {

namespace {

// The one pattern a command inserts or fills with.
Bytes SinglePattern(const Options& options) {
  // Checked before index 0 is read, so both no pattern and several end as usage failures.
  if (options.aPatterns.size() != 1) {
    UsageFail(options.sCommand + " needs exactly one pattern (-e, -x or -f)");
  }
  Bytes aPattern = PatternBytes(options.aPatterns[0]);
  // One pattern may be given and still hold no bytes, so the size is tested after parsing.
  if (aPattern.empty()) UsageFail(options.sCommand + ": the pattern is empty");
  return aPattern;
}

}  // namespace

// The numbers and the pattern are parsed here, while the step is built, so a bad option fails
// before EditRun loads the input. The returned step holds its own copies and does not depend on
// this call's locals.
EditStep InsertEveryStep(const Options& options) {
  const Bytes aPattern = SinglePattern(options);
  const unsigned long long ullEvery = NumberParse(options.sEvery, "--every");
  if (ullEvery == 0) UsageFail("insert-every: --every must be at least 1");
  return [options, aPattern, ullEvery](KMemory& kMem, unsigned long long ullOffset,
                                       unsigned long long ullLength) {
    unsigned long long ullCount = 0;
    LibraryCheck(kMem.BlockInsertEach(&ullCount, aPattern.data(), aPattern.size(), ullEvery,
                                      options.bAtStart ? 1 : 0, ullOffset, ullLength),
                 options.sFile, EditContext(options, kMem, ullOffset, ullLength));
    // Reached only on success, since LibraryCheck throws for every other result code.
    return std::to_string(ullCount) + " inserted";
  };
}

EditStep RemoveEveryStep(const Options& options) {
  const unsigned long long ullEvery = NumberParse(options.sEvery, "--every");
  const unsigned long long ullSize = NumberParse(options.sSize, "--size");
  // Zero is refused here for both numbers, so the step runs with a spacing and a size of at least
  // 1.
  if (ullEvery == 0) UsageFail("remove-every: --every must be at least 1");
  if (ullSize == 0) UsageFail("remove-every: --size must be at least 1");
  return [options, ullEvery, ullSize](KMemory& kMem, unsigned long long ullOffset,
                                      unsigned long long ullLength) {
    unsigned long long ullCount = 0;
    LibraryCheck(kMem.SpaceSuppressEach(&ullCount, ullSize, ullEvery, options.bAtStart ? 1 : 0,
                                        ullOffset, ullLength),
                 options.sFile, EditContext(options, kMem, ullOffset, ullLength));
    return std::to_string(ullCount) + " removed";
  };
}

EditStep SwapStep(const Options& options) {
  // The two sides are equal when both options are missing or both are given, so exactly one of
  // --unit and --word gets through.
  if (options.sUnit.empty() == options.sWord.empty()) {
    UsageFail("swap needs --unit N (exchange adjacent units) or --word 16|32|64 (byte order)");
  }
  if (!options.sUnit.empty()) {
    const unsigned long long ullUnit = NumberParse(options.sUnit, "--unit");
    if (ullUnit == 0) UsageFail("swap: --unit must be at least 1");
    return [options, ullUnit](KMemory& kMem, unsigned long long ullOffset,
                              unsigned long long ullLength) {
      LibraryCheck(kMem.SpaceSwapAdjacent(ullUnit, ullOffset, ullLength), options.sFile,
                   EditContext(options, kMem, ullOffset, ullLength));
      return std::string("units of ") + std::to_string(ullUnit) + " bytes swapped";
    };
  }
  // Only --word is left here, as the --unit branch has returned its step.
  const unsigned long long ullBits = NumberParse(options.sWord, "--word");
  if (ullBits != 16 && ullBits != 32 && ullBits != 64) {
    UsageFail("swap: --word must be 16, 32 or 64");
  }
  // Bits become bytes: --word 32 gives words of 4 bytes.
  const unsigned long long ullWord = ullBits / 8;
  return [options, ullWord](KMemory& kMem, unsigned long long ullOffset,
                            unsigned long long ullLength) {
    // The whole words of the range; a last partial word stays as it is. The byte order of a
    // word of 2^k bytes is reversed by exchanging its halves, then the halves of each half,
    // down to single bytes.
    const std::string sContext = EditContext(options, kMem, ullOffset, ullLength);
    unsigned long long ullSpan = ullLength;
    // SizeToEnd is a marker and not a length that can be divided into words, so the library
    // supplies the real span from ullOffset.
    if (ullLength == KMemory::SizeToEnd) {
      LibraryCheck(kMem.SizeGet(&ullSpan, ullOffset), options.sFile, sContext);
    } else if (kMem.OffsetStatusSizeGet(ullOffset, ullLength) == KMemory::OffsetStatus_Outside ||
               kMem.OffsetStatusSizeGet(ullOffset, ullLength) == KMemory::OffsetStatus_Overrun) {
      // The range is checked before it is rounded down, because rounding could hide an overrun:
      // length 11 on 10 bytes of data with 4-byte words would shrink to 8 and seem to fit.
      LibraryCheck(KMemory::ErrorCode_OffsetLimit, options.sFile, sContext);
    }
    // A span of 10 bytes with 4-byte words gives 2 words, and the last 2 bytes stay out of the
    // swaps.
    const unsigned long long ullWords = ullSpan / ullWord;
    // For a 4-byte word ABCD, unit 2 gives CDAB and unit 1 then gives DCBA; halving 1 gives 0 and
    // ends the loop. A range shorter than one word skips the loop and reports 0 words as a
    // success.
    for (unsigned long long ullUnit = ullWord / 2; ullWords != 0 && ullUnit != 0; ullUnit /= 2) {
      // The length is a multiple of the word size, so each pass has only whole pairs of units to
      // exchange.
      LibraryCheck(kMem.SpaceSwapAdjacent(ullUnit, ullOffset, ullWords * ullWord), options.sFile,
                   sContext);
    }
    return std::to_string(ullWords) + " words of " + std::to_string(ullWord * 8) + " bits swapped";
  };
}

EditStep ReverseStep(const Options& options) {
  // Without --unit the range is reversed byte by byte.
  const unsigned long long ullUnit =
      options.sUnit.empty() ? 1 : NumberParse(options.sUnit, "--unit");
  if (ullUnit == 0) UsageFail("reverse: --unit must be at least 1");
  return [options, ullUnit](KMemory& kMem, unsigned long long ullOffset,
                            unsigned long long ullLength) {
    LibraryCheck(kMem.SpaceSwapSymetric(ullUnit, ullOffset, ullLength), options.sFile,
                 EditContext(options, kMem, ullOffset, ullLength));
    return std::string("range reversed in units of ") + std::to_string(ullUnit) + " bytes";
  };
}

EditStep MoveStep(const Options& options) {
  // Without --length EditRun would pass SizeToEnd, and the step needs a real number of bytes both
  // for the move and for its summary.
  if (options.sLength.empty()) UsageFail("move needs the range's --length");
  const unsigned long long ullTo = NumberParse(options.sTo, "--to");
  return
      [options, ullTo](KMemory& kMem, unsigned long long ullOffset, unsigned long long ullLength) {
        // The argument order differs from the other edits: length first, then the destination,
        // then the start of the range.
        LibraryCheck(kMem.SpaceMove(ullLength, ullTo, ullOffset), options.sFile,
                     EditContext(options, kMem, ullOffset, ullLength) + " to offset " +
                         std::to_string(ullTo));
        return std::to_string(ullLength) + " bytes moved";
      };
}

EditStep FillStep(const Options& options) {
  const Bytes aPattern = SinglePattern(options);
  return [options, aPattern](KMemory& kMem, unsigned long long ullOffset,
                             unsigned long long ullLength) {
    // Built before the fill, so a failure message gives the size of the data as it was loaded.
    const std::string sContext = EditContext(options, kMem, ullOffset, ullLength);
    LibraryCheck(kMem.BlockFill(aPattern.data(), aPattern.size(), ullOffset, ullLength),
                 options.sFile, sContext);
    return std::string("range filled");
  };
}

}  // namespace kmem
