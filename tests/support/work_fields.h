// A gtest check that two lists' records hold the same work fields after a search (the match's
// size and start, each record's status), record by record.

#ifndef K_MEMORY_TESTS_SUPPORT_WORK_FIELDS_H_
#define K_MEMORY_TESTS_SUPPORT_WORK_FIELDS_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "k_memory.h"

namespace kmemory_test {

inline void ExpectWorkFieldsEqual(const std::vector<KMemory::SC_BLOCK>& a,
                                  const std::vector<KMemory::SC_BLOCK>& b) {
  for (size_t k = 0; k < a.size(); ++k) {
    SCOPED_TRACE("record " + std::to_string(k));
    EXPECT_EQ(a[k].ullBlockMatched, b[k].ullBlockMatched);
    EXPECT_EQ(a[k].pucBlockStart, b[k].pucBlockStart);
    EXPECT_EQ(a[k].lBlockStatus, b[k].lBlockStatus);
  }
}

}  // namespace kmemory_test

#endif  // K_MEMORY_TESTS_SUPPORT_WORK_FIELDS_H_
