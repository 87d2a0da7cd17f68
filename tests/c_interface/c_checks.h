/* The C program's checks of the C interface, written in C99 against k_memory_c.h alone: a
 * hosted runner (c_consumer_main.c), the GoogleTest suite and the MSVC-ABI programs built for
 * Windows (msvc_consumer_main.c) run the same checks. */

#ifndef K_MEMORY_TESTS_C_INTERFACE_C_CHECKS_H_
#define K_MEMORY_TESTS_C_INTERFACE_C_CHECKS_H_

#ifdef __cplusplus
extern "C" {
#endif

/* Receives each failed check: the line in c_checks.c and the condition's text. */
typedef void (*KMemoryCheckFail)(int lLine, const char* pszCondition);

/* Runs every check and returns how many failed. bUnicode and bDynamic: what the library under
 * test was built as (its version flags must agree). */
int KMemoryCChecksRun(KMemoryCheckFail pFail, int bUnicode, int bDynamic);

#ifdef __cplusplus
}
#endif

#endif /* K_MEMORY_TESTS_C_INTERFACE_C_CHECKS_H_ */
