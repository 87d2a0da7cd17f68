// kmem replace and kmem remove: the substitution and suppression members.

#include <memory>

#include "edits.h"
#include "failure.h"
#include "matcher.h"

namespace kmem {

std::string EditContext(const Options& options, const KMemory& kMem, unsigned long long ullOffset,
                        unsigned long long ullLength) {
  return options.sCommand + " at offset " + std::to_string(ullOffset) + ", length " +
         (ullLength == KMemory::SizeToEnd ? std::string("to the end") : std::to_string(ullLength)) +
         " (the data holds " + std::to_string(kMem.SizeGet()) + " bytes)";
}

EditStep ReplaceStep(const Request& request) {
  const Options& options = request.options;
  const std::shared_ptr<Matcher> pMatcher = request.pMatcher;
  const std::shared_ptr<PatternList> pList = request.pList;
  const unsigned long long ullMax = request.ullMax;
  return [options, pList, pMatcher, ullMax](KMemory& kMem, unsigned long long ullOffset,
                                            unsigned long long ullLength) {
    const unsigned long long ullCount =
        pMatcher->Substitute(kMem, ullOffset, ullLength, ullMax,
                             FileLabel(options.sFile) + ": " +
                                 EditContext(options, kMem, ullOffset, ullLength));
    return std::to_string(ullCount) + " replaced";
  };
}

EditStep RemoveStep(const Request& request) {
  const Options& options = request.options;
  if (!request.pMatcher) {
    // No pattern: the range itself goes.
    return [options](KMemory& kMem, unsigned long long ullOffset, unsigned long long ullLength) {
      const unsigned long long ullBefore = kMem.SizeGet();
      LibraryCheck(kMem.SpaceSuppress(ullOffset, ullLength), options.sFile,
                   EditContext(options, kMem, ullOffset, ullLength));
      return std::to_string(ullBefore - kMem.SizeGet()) + " bytes removed";
    };
  }
  const std::shared_ptr<Matcher> pMatcher = request.pMatcher;
  const std::shared_ptr<PatternList> pList = request.pList;
  const unsigned long long ullMax = request.ullMax;
  return [options, pList, pMatcher, ullMax](KMemory& kMem, unsigned long long ullOffset,
                                            unsigned long long ullLength) {
    const unsigned long long ullCount =
        pMatcher->Suppress(kMem, ullOffset, ullLength, ullMax,
                           FileLabel(options.sFile) + ": " +
                               EditContext(options, kMem, ullOffset, ullLength));
    return std::to_string(ullCount) + " removed";
  };
}

}  // namespace kmem
