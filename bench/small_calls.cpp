// The members' fixed cost, for valgrind's instruction counts: one member called N times on an
// object of SIZE random lowercase bytes, nothing found. Linked with the shared library, as a
// caller would be, so that the count includes how the calls reach the library.
//
//   small_calls MEMBER SIZE N
//
// The instructions of one call are the difference between two runs' totals over the difference
// of their N (say 2001 and 1), which removes the program's start and end:
//
//   valgrind --tool=callgrind --callgrind-out-file=/dev/null small_calls ByteFind 16 2001

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "k_memory.h"
#include "lowercase_text.h"

namespace {

using Records = std::vector<KMemory::SC_BLOCK>;

// Each record borrows its pattern's pointer and copies no bytes, so the patterns must outlive the
// list; the string literals passed here last for the whole run. Lengths come from strlen, so a
// pattern cannot contain a zero byte.
Records RecordsOf(const std::vector<const char*>& patterns) {
  Records records;
  for (const char* psz : patterns) records.push_back({psz, strlen(psz)});
  return records;
}

}  // namespace

// Builds the inputs of all members before looking up the one asked for, so this set-up costs the
// same whatever N is and cancels out between two runs. Returns 0 after a measurement, 2 for a
// wrong argument count or an unknown member.
int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s MEMBER SIZE N\n", argv[0]);
    return 2;
  }
  const std::string member = argv[1];
  const unsigned long long ullSize = strtoull(argv[2], nullptr, 10);
  const long lCalls = strtol(argv[3], nullptr, 10);

  // The fixed seed gives the same text and patterns on every run with the same SIZE. The state
  // runs on from the text into the patterns below, so changing the order of generation changes the
  // patterns.
  unsigned uState = 977;
  std::string text = LowercaseText(ullSize, &uState);
  const KMemory kMem(text.data(), ullSize);
  const char* const pszSet4 = "0123";
  std::string set64;
  // Byte values 128 to 191: none is a lowercase letter, so the search for this set runs through
  // the whole text.
  for (int i = 0; i < 64; ++i) set64 += static_cast<char>(128 + i);
  Records absent8 = RecordsOf({"qzvxjkwb", "hellobcd", "worldxyz", "kittenss", "xyzzypqr",
                               "plughabc", "foobarqq", "quuxquux"});
  // Patterns of 2 to 5 bytes that random text can contain, some of them prefixes of others: at
  // "abcd" the first three match and the longest wins, adding 4 to the weight.
  Records present8 = RecordsOf({"ab", "abc", "abcd", "ze", "zeb", "qq", "mno", "mnopq"});
  // 64 random lowercase patterns of 8 bytes, and of 2 to 24: more prefixes than the nibble
  // masks serve.
  std::vector<std::string> patterns64, mixed64;
  for (int k = 0; k < 128; ++k) {
    std::string pattern;
    // The first 64 patterns have 8 bytes. The rest have 2 to 24: k = 69 gives 2 + 0 = 2, k = 91
    // gives 2 + 22 = 24.
    for (int i = 0; i < (k < 64 ? 8 : 2 + k % 23); ++i) {
      pattern += LowercaseLetter(&uState);
    }
    (k < 64 ? patterns64 : mixed64).push_back(pattern);
  }
  Records absent64, mixed64Records;
  // The records point into the strings, so they are taken only once both vectors have stopped
  // growing: a reallocation could move the characters of short strings.
  for (const std::string& pattern : patterns64) absent64.push_back({pattern.data(), 8});
  for (const std::string& pattern : mixed64) mixed64Records.push_back({pattern.data(), pattern.size()});

  unsigned long long ullSum = 0, ullValue = 0, ullOther = 0;
  unsigned char ucFound = 0;
  // One signature serves all entries, so a plain loop can call any of them through a pointer. What
  // pSet and pList point to depends on the entry, and the selection below must agree with each
  // lambda's cast.
  const struct {
    const char* pszName;
    int (*fCall)(const KMemory&, unsigned long long, const void*, void*, unsigned long long*,
                 unsigned long long*, unsigned char*);
  } kMembers[] = {
      {"ByteFind",
       [](const KMemory& k, unsigned long long n, const void*, void*, unsigned long long* p,
          unsigned long long*, unsigned char*) { return k.ByteFind(p, 'Z', 0, n); }},
      {"ByteFindLast",
       [](const KMemory& k, unsigned long long n, const void*, void*, unsigned long long* p,
          unsigned long long*, unsigned char*) { return k.ByteFindLast(p, 'Z', 0, n); }},
      {"ByteCountGet",
       [](const KMemory& k, unsigned long long n, const void*, void*, unsigned long long* p,
          unsigned long long*, unsigned char*) { return k.ByteCountGet(p, 'e', 0, n); }},
      {"BytesFind4",
       [](const KMemory& k, unsigned long long n, const void* pSet, void*, unsigned long long* p,
          unsigned long long*, unsigned char* puc) { return k.BytesFind(p, puc, pSet, 4, 0, n); }},
      {"BytesFind64",
       [](const KMemory& k, unsigned long long n, const void* pSet, void*, unsigned long long* p,
          unsigned long long*, unsigned char* puc) {
         return k.BytesFind(p, puc, static_cast<const std::string*>(pSet)->data(), 64, 0, n);
       }},
      {"BlockFind",
       [](const KMemory& k, unsigned long long n, const void*, void*, unsigned long long* p,
          unsigned long long*, unsigned char*) { return k.BlockFind(p, "qzvxjkwb", 8, 0, n); }},
      {"BlockCountGet",
       [](const KMemory& k, unsigned long long n, const void*, void*, unsigned long long* p,
          unsigned long long*, unsigned char*) { return k.BlockCountGet(p, "ab", 2, 0, n); }},
      {"BlocksFind8",
       [](const KMemory& k, unsigned long long n, const void*, void* pList, unsigned long long* p,
          unsigned long long* pOther, unsigned char*) {
         // The list is passed as writable because the search uses the records' work fields.
         Records& records = *static_cast<Records*>(pList);
         return k.BlocksFind(p, pOther, records.data(), records.size(), 0, n);
       }},
      {"BlocksFind64",
       [](const KMemory& k, unsigned long long n, const void*, void* pList, unsigned long long* p,
          unsigned long long* pOther, unsigned char*) {
         Records& records = *static_cast<Records*>(pList);
         return k.BlocksFind(p, pOther, records.data(), records.size(), 0, n);
       }},
      {"BlocksFind64Mixed",
       [](const KMemory& k, unsigned long long n, const void*, void* pList, unsigned long long* p,
          unsigned long long* pOther, unsigned char*) {
         // The shortest patterns here have 2 bytes and may occur in a long text, which ends the
         // search early.
         Records& records = *static_cast<Records*>(pList);
         return k.BlocksFind(p, pOther, records.data(), records.size(), 0, n);
       }},
      {"BlocksCountGet8",
       [](const KMemory& k, unsigned long long n, const void*, void* pList, unsigned long long* p,
          unsigned long long* pOther, unsigned char*) {
         // For this member pOther receives the bytes covered, not a record index.
         Records& records = *static_cast<Records*>(pList);
         return k.BlocksCountGet(p, pOther, records.data(), records.size(), 0, n);
       }},
  };
  for (const auto& m : kMembers) {
    if (member != m.pszName) continue;
    const bool bPresent = member == "BlocksCountGet8";
    // BytesFind64 expects the address of the std::string itself, the other set search the
    // characters directly.
    const void* pSet = member == "BytesFind64" ? static_cast<const void*>(&set64) : pszSet4;
    void* pList = bPresent                           ? static_cast<void*>(&present8)
                  : member == "BlocksFind64"         ? &absent64
                  : member == "BlocksFind64Mixed"    ? &mixed64Records
                                                     : &absent8;
    for (long l = 0; l < lCalls; ++l) {
      // Adds the result code, then the value. A miss leaves the offset at all ones, so each one
      // lowers the sum by 1 modulo 2^64: three misses print 18446744073709551613.
      ullSum += static_cast<unsigned long long>(
          m.fCall(kMem, ullSize, pSet, pList, &ullValue, &ullOther, &ucFound));
      ullSum += ullValue;
    }
    printf("%s over %llu bytes, %ld calls: %llu\n", m.pszName, ullSize, lCalls, ullSum);
    return 0;
  }
  fprintf(stderr, "%s: no member %s\n", argv[0], member.c_str());
  return 2;
}
