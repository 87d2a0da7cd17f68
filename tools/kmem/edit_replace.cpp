// kmem replace and kmem remove: the substitution and suppression members.

#include <memory>

#include "edits.h"
#include "failure.h"
#include "matcher.h"

namespace kmem {

// Builds the replace and remove steps and the context text that the edit steps put into their
// failure messages. Options and patterns are checked while a step is built, before EditRun loads
// the data. The step then picks a library call by the kind of matcher: a byte set, a pattern list
// or a single pattern. The library code goes through LibraryCheck, and only a success reaches the
// summary.
std::string EditContext(const Options& options, const KMemory& kMem, unsigned long long ullOffset,
                        unsigned long long ullLength) {
  return options.sCommand + " at offset " + std::to_string(ullOffset) + ", length " +
         (ullLength == KMemory::SizeToEnd ? std::string("to the end") : std::to_string(ullLength)) +
         " (the data holds " + std::to_string(kMem.SizeGet()) + " bytes)";
}

EditStep ReplaceStep(const Options& options) {
  // The flags are tested and not the strings, so an empty --with TEXT still counts as given.
  if (!options.bWith && !options.bWithHex) {
    UsageFail("replace needs the replacement: --with TEXT or --with-hex HEX");
  }
  // shared_ptr over new: make_shared compares type_info, which clang and MinGW's libstdc++
  // define twice in a static link.
  std::shared_ptr<PatternList> pList(new PatternList(options.aPatterns));
  // The matcher is built on a raw pointer to the list, so the step captures both shared pointers
  // to keep the list alive as long as it may run.
  std::shared_ptr<Matcher> pMatcher(new Matcher(pList.get(), options.bSet));
  const Bytes aWith = options.bWith ? EscapedTextParse(options.sWith, "--with")
                                    : HexParse(options.sWithHex, "--with-hex");
  // The set branch below passes only aWith[0] to the library, so any other size is refused here.
  if (options.bSet && aWith.size() != 1) {
    UsageFail("replace --set needs a replacement of exactly one byte");
  }
  return [options, pList, pMatcher, aWith](KMemory& kMem, unsigned long long ullOffset,
                                           unsigned long long ullLength) {
    unsigned long long ullCount = 0;
    int lResult;
    if (pMatcher->IsSet()) {
      const Bytes& aSet = pMatcher->SetBytesGet();
      lResult =
          kMem.BytesSubstitute(&ullCount, aWith[0], aSet.data(), aSet.size(), ullOffset, ullLength);
    } else if (pMatcher->IsList()) {
      lResult = kMem.BlocksSubstitute(&ullCount, aWith.data(), aWith.size(), pList->RecordsGet(),
                                      pList->CountGet(), ullOffset, ullLength);
    } else {
      const Bytes& aPattern = pList->PatternGet(0);
      lResult = kMem.BlockSubstitute(&ullCount, aWith.data(), aWith.size(), aPattern.data(),
                                     aPattern.size(), ullOffset, ullLength);
    }
    // One check serves all three branches, so each of them must set lResult.
    LibraryCheck(lResult, options.sFile, EditContext(options, kMem, ullOffset, ullLength));
    return std::to_string(ullCount) + " replaced";
  };
}

EditStep RemoveStep(const Options& options) {
  if (options.aPatterns.empty()) {
    // No pattern: the range itself goes.
    if (options.sOffset.empty() && options.sLength.empty()) {
      UsageFail("remove needs a pattern (-e, -x, -f) or a range (--offset, --length)");
    }
    // With only --offset the removal runs to the end of the data; with only --length it starts at
    // offset 0.
    return [options](KMemory& kMem, unsigned long long ullOffset, unsigned long long ullLength) {
      // This call hands back no count, so the summary is the difference in size: 100 bytes before
      // and 90 after read "10 bytes removed".
      const unsigned long long ullBefore = kMem.SizeGet();
      LibraryCheck(kMem.SpaceSuppress(ullOffset, ullLength), options.sFile,
                   EditContext(options, kMem, ullOffset, ullLength));
      return std::to_string(ullBefore - kMem.SizeGet()) + " bytes removed";
    };
  }
  std::shared_ptr<PatternList> pList(new PatternList(options.aPatterns));
  std::shared_ptr<Matcher> pMatcher(new Matcher(pList.get(), options.bSet));
  return [options, pList, pMatcher](KMemory& kMem, unsigned long long ullOffset,
                                    unsigned long long ullLength) {
    unsigned long long ullCount = 0;
    int lResult;
    // The set is tested before the list, so a matcher that reports both is handled byte by byte.
    if (pMatcher->IsSet()) {
      const Bytes& aSet = pMatcher->SetBytesGet();
      lResult = kMem.BytesSuppress(&ullCount, aSet.data(), aSet.size(), ullOffset, ullLength);
    } else if (pMatcher->IsList()) {
      lResult = kMem.BlocksSuppress(&ullCount, nullptr, pList->RecordsGet(), pList->CountGet(),
                                    ullOffset, ullLength);
    } else {
      const Bytes& aPattern = pList->PatternGet(0);
      lResult =
          kMem.BlockSuppress(&ullCount, aPattern.data(), aPattern.size(), ullOffset, ullLength);
    }
    LibraryCheck(lResult, options.sFile, EditContext(options, kMem, ullOffset, ullLength));
    return std::to_string(ullCount) + " removed";
  };
}

}  // namespace kmem
