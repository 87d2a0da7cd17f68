// Instructions a step of each kernel family takes, counted rather than timed, so that levels
// and architectures compare where timing means nothing (an aarch64 build under qemu): one
// member, or the C library routine beside it, called N times over SIZE random lowercase bytes
// (for SuppressB, "abab..."). An edit works on the text restored before each call; "Restore" is
// that restore alone, which scripts/step_counts.sh takes off.
//
//   step_counts MEMBER SIZE N
//
// scripts/step_counts.sh runs it under callgrind (x86 levels) and under qemu-aarch64 counting
// every instruction executed (neon and generic), and prints instructions per 16 bytes.

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "k_memory.h"
#include "lowercase_text.h"

namespace {

struct Subject {
  KMemory* pk;
  unsigned char* pOut;  // SIZE bytes for the C library's copies and fills
  const unsigned char* pText;
  unsigned long long n;
};

using Call = unsigned long long (*)(const Subject&);

// The records of a list search are written (their work fields), so they are not const.
KMemory::SC_BLOCK g_aList8[] = {{"qzvxjkwb", 8}, {"hellobcd", 8}, {"worldxyz", 8}, {"kittenss", 8},
                                {"xyzzypqr", 8}, {"plughabc", 8}, {"foobarqq", 8}, {"quuxquux", 8}};
const char* const kSet16 = "0123456789ABCDEF";

unsigned long long Offset(int lResult, unsigned long long ullValue) {
  return ullValue + static_cast<unsigned long long>(lResult);
}

const struct {
  const char* pszName;
  bool bEdit;  // the text is restored before each call
  Call fCall;
} kSubjects[] = {
    {"FindByte", false,
     [](const Subject& s) {
       unsigned long long v = 0;
       return Offset(s.pk->ByteFind(&v, 'Z', 0, s.n), v);
     }},
    {"FindByteLast", false,
     [](const Subject& s) {
       unsigned long long v = 0;
       return Offset(s.pk->ByteFindLast(&v, 'Z', 0, s.n), v);
     }},
    {"CountByte", false,
     [](const Subject& s) {
       unsigned long long v = 0;
       return Offset(s.pk->ByteCountGet(&v, 'e', 0, s.n), v);
     }},
    {"FindSet3", false,
     [](const Subject& s) {
       unsigned long long v = 0;
       unsigned char uc = 0;
       return Offset(s.pk->BytesFind(&v, &uc, "012", 3, 0, s.n), v);
     }},
    {"FindSet16", false,
     [](const Subject& s) {
       unsigned long long v = 0;
       unsigned char uc = 0;
       return Offset(s.pk->BytesFind(&v, &uc, kSet16, 16, 0, s.n), v);
     }},
    {"FindSet16Last", false,
     [](const Subject& s) {
       unsigned long long v = 0;
       unsigned char uc = 0;
       return Offset(s.pk->BytesFindLast(&v, &uc, kSet16, 16, 0, s.n), v);
     }},
    {"CountSet5", false,
     [](const Subject& s) {
       unsigned long long v = 0;
       return Offset(s.pk->BytesCountGet(&v, "aeiou", 5, 0, s.n), v);
     }},
    {"FindBlock", false,
     [](const Subject& s) {
       unsigned long long v = 0;
       return Offset(s.pk->BlockFind(&v, "qzvxjkwb", 8, 0, s.n), v);
     }},
    {"FindBlockLast", false,
     [](const Subject& s) {
       unsigned long long v = 0;
       return Offset(s.pk->BlockFindLast(&v, "qzvxjkwb", 8, 0, s.n), v);
     }},
    {"FindBlocks8", false,
     [](const Subject& s) {
       unsigned long long v = 0, w = 0;
       return Offset(s.pk->BlocksFind(&v, &w, g_aList8, 8, 0, s.n), v);
     }},
    {"Substitute", true,
     [](const Subject& s) {
       unsigned long long v = 0;
       return Offset(s.pk->ByteSubstitute(&v, 'E', 'e', 0, s.n), v);
     }},
    {"SubstituteSet", true,
     [](const Subject& s) {
       unsigned long long v = 0;
       return Offset(s.pk->BytesSubstitute(&v, '_', "aeiou", 5, 0, s.n), v);
     }},
    {"Suppress", true,
     [](const Subject& s) {
       unsigned long long v = 0;
       return Offset(s.pk->ByteSuppress(&v, 'e', 0, s.n), v);
     }},
    {"SuppressB", true,
     [](const Subject& s) {
       unsigned long long v = 0;
       return Offset(s.pk->ByteSuppress(&v, 'b', 0, s.n), v);
     }},
    {"SuppressSet", true,
     [](const Subject& s) {
       unsigned long long v = 0;
       return Offset(s.pk->BytesSuppress(&v, "aeiou", 5, 0, s.n), v);
     }},
    {"Fill7", true,
     [](const Subject& s) { return Offset(s.pk->BlockFill("1234567", 7, 0, s.n), 0); }},
    {"Mirror1", true,
     [](const Subject& s) { return Offset(s.pk->SpaceSwapSymetric(1, 0, s.n), 0); }},
    {"Mirror4", true,
     [](const Subject& s) { return Offset(s.pk->SpaceSwapSymetric(4, 0, s.n), 0); }},
    {"Adjacent1", true,
     [](const Subject& s) { return Offset(s.pk->SpaceSwapAdjacent(1, 0, s.n), 0); }},
    {"Adjacent2", true,
     [](const Subject& s) { return Offset(s.pk->SpaceSwapAdjacent(2, 0, s.n), 0); }},
    {"Exchange", true,
     [](const Subject& s) { return Offset(s.pk->SpaceSwap(0, s.n / 2, s.n / 2), 0); }},
    {"Restore", true, [](const Subject&) { return 0ull; }},
    {"libc-memchr", false,
     [](const Subject& s) {
       return static_cast<unsigned long long>(
           reinterpret_cast<uintptr_t>(memchr(s.pText, 'Z', s.n)));
     }},
    {"libc-memrchr", false,
     [](const Subject& s) {
       return static_cast<unsigned long long>(
           reinterpret_cast<uintptr_t>(memrchr(s.pText, 'Z', s.n)));
     }},
    {"libc-memcpy", false,
     [](const Subject& s) {
       memcpy(s.pOut, s.pText, s.n);
       return static_cast<unsigned long long>(s.pOut[s.n / 2]);
     }},
    {"libc-memset", false,
     [](const Subject& s) {
       memset(s.pOut, 'x', s.n);
       return static_cast<unsigned long long>(s.pOut[s.n / 2]);
     }},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s MEMBER SIZE N\n", argv[0]);
    return 2;
  }
  const std::string member = argv[1];
  const unsigned long long ullSize = strtoull(argv[2], nullptr, 10);
  const long lCalls = strtol(argv[3], nullptr, 10);
  unsigned uState = 977;
  std::string text = LowercaseText(ullSize, &uState);
  if (member == "SuppressB") {
    for (size_t i = 1; i < ullSize; i += 2) text[i] = 'b';
  }
  std::vector<unsigned char> out(ullSize + 1);
  KMemory kMem(text.data(), ullSize);
  const Subject subject{&kMem, out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        ullSize};
  for (const auto& s : kSubjects) {
    if (member != s.pszName) continue;
    unsigned long long ullSum = 0;
    for (long l = 0; l < lCalls; ++l) {
      if (s.bEdit) kMem.BlockCopyExact(text.data(), ullSize);
      ullSum += s.fCall(subject);
    }
    printf("%s over %llu bytes, %ld calls: %llu\n", s.pszName, ullSize, lCalls, ullSum);
    return 0;
  }
  fprintf(stderr, "%s: no member %s\n", argv[0], member.c_str());
  return 2;
}
