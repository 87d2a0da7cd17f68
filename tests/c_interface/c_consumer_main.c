/* A hosted C program that runs the C interface's checks against the library and prints each
 * failure; exits 0 when every check passed. */

#include <stdio.h>

#include "c_checks.h"
#include "k_memory_c.h"

static void PrintFailure(int lLine, const char* pszCondition) {
  printf("c_checks.c:%d: check failed: %s\n", lLine, pszCondition);
}

int main(void) {
  int lFailures = KMemoryCChecksRun(PrintFailure, KMEMORY_UNICODE, KMEMORY_TEST_DYNAMIC);
  printf("%s: %d check(s) failed\n", lFailures == 0 ? "PASSED" : "FAILED", lFailures);
  return lFailures == 0 ? 0 : 1;
}
