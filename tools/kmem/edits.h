// kmem: the edit commands as streaming edits (edit_stream.h). Each ...Edit function builds the
// edit from the request, checked before anything was read (request.h); the edits themselves
// never see the command line.

#ifndef KMEM_EDITS_H_
#define KMEM_EDITS_H_

#include <memory>
#include <string>

#include "edit_stream.h"
#include "matcher.h"
#include "options.h"
#include "pattern.h"
#include "request.h"

namespace kmem {

// replace and remove with patterns: the occurrences that count counts (the first ullMax of
// them) become their pattern's replacement (the list's), or go.
struct PatternEditRequest {
  std::string sCommand;
  std::shared_ptr<PatternList> pList;
  std::shared_ptr<Matcher> pMatcher;  // over *pList
  bool bRemove = false;
  unsigned long long ullMax = KMemory::SizeToEnd;
};
std::unique_ptr<RangeEdit> PatternEditCreate(const PatternEditRequest& request);

std::unique_ptr<RangeEdit> ReplaceEdit(const Request& request);  // Matcher::Substitute
// Matcher::Suppress; without a pattern the range itself goes.
std::unique_ptr<RangeEdit> RemoveEdit(const Request& request);
std::unique_ptr<RangeEdit> InsertEveryEdit(const Request& request);  // BlockInsertEach
std::unique_ptr<RangeEdit> RemoveEveryEdit(const Request& request);  // SpaceSuppressEach
std::unique_ptr<RangeEdit> SwapEdit(const Request& request);         // SpaceSwapAdjacent
std::unique_ptr<RangeEdit> FillEdit(const Request& request);         // BlockFill
std::unique_ptr<RangeEdit> ReverseEdit(const Request& request);      // SpaceSwapSymetric
std::unique_ptr<RangeEdit> MoveEdit(const Request& request);         // the pieces reordered

}  // namespace kmem

#endif  // KMEM_EDITS_H_
