// The trace dump: the messages of the title, the object and block lines, the range line, the
// data lines and the end line, their boundaries, and the ranges the dump refuses to read.

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <type_traits>
#include <vector>

#include "k_memory.h"
#include "support/test_support.h"

namespace {

using kmemory_test::Bytes;
using kmemory_test::BytesOfText;
using kmemory_test::DebugCapture;
using kmemory_test::Load;
using Messages = std::vector<std::string>;

// An address as "%p" prints it: upper-case hexadecimal, as many digits as a pointer has.
std::string PointerText(const void* p) {
  // The buffer holds two hexadecimal digits for each byte of a pointer plus the terminating zero,
  // so a 64-bit address takes 16 digits and 17 characters.
  char szText[2 * sizeof(void*) + 1];
  // The star takes the field width from the argument list, which pads small addresses with zeros
  // up to the full pointer width; a null pointer thus gives nothing but zeros.
  snprintf(szText, sizeof(szText), "%0*llX", static_cast<int>(2 * sizeof(void*)),
           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  return szText;
}

// The object line and the block line of kMem, checked against its real addresses.
Messages ObjectLines(const KMemory& kMem, const std::string& status, int lCode) {
  // Each of the two lines is one whole message, newline included. Address and size are read when
  // this is called, so build the expected list while the object is in the same state as when it is
  // traced.
  return {"# Object address='0x" + PointerText(&kMem) + "', status='KMemory::ObjectStatus_" +
              status + "' (code '" + std::to_string(lCode) + "').\n",
          "# Buffer address='0x" + PointerText(kMem.PointerGet()) + "', workspace size='" +
              std::to_string(kMem.SizeGet()) + "' byte(s).\n"};
}

// A labelled title is three messages with the label alone in the middle; without a label it is a
// single message. An empty label still counts as a label and gives three messages, the middle one
// empty.
Messages Title(const char* pszLabel) {
  if (pszLabel == nullptr) return {"### Object KMemory Trace #\n"};
  return {"### Object KMemory '", pszLabel, "' Trace #\n"};
}

// The range line in its five messages, after the one that opens it.
Messages RangeLine(const std::string& first, const std::string& last,
                   unsigned long long ullLength) {
  // Both offsets come in as finished text and the last one is inclusive: offset 5 with length 17
  // ends at 5 + 17 - 1 = 21, written "00000015". The length is decimal. With length 0 only the
  // opening words change, and callers pass the same offset twice.
  return {ullLength != 0 ? "# Array data from offset " : "# No data to show from offset ",
          "'0x" + first + "'",
          " to offset ",
          "'0x" + last + "'",
          ", length=",
          std::to_string(ullLength) + " byte(s).\n"};
}

// A data line is six messages. The hexadecimal text has 16 cells of three characters, with ".. "
// in the cells past the end of the range, while the character text holds only the real bytes and
// is not padded.
Messages DataLine(const std::string& offset, const std::string& hexa, const std::string& chars) {
  return {"# Offset start ", "0x" + offset, " ", hexa, "[" + chars + "]", "\n"};
}

// This message takes the place of the range line and the data lines when a range is refused; the
// end line still follows it.
const char kErrorLine[] = "!! Error ! Offset out of limit !!\n";
// The second newline makes the empty line that separates one dump from the next.
const char kEndLine[] = "### End #\n\n";

// Flattens the groups into one list in the order given. Message boundaries are kept, so a dump
// that sends the same text cut differently does not compare equal.
Messages Join(std::initializer_list<Messages> parts) {
  Messages all;
  for (const Messages& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A workspace of n bytes 'A', 'B', 'C', ... (wrapping after 'Z').
void LoadLetters(KMemory& kMem, size_t n) {
  // The pattern makes a byte's value tell its offset within a run of 26: offset 25 holds 'Z' and
  // offset 26 holds 'A' again. The expected columns in the range tests below are derived from
  // this.
  Bytes bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>('A' + i % 26);
  Load(kMem, bytes);
}

// The 13 characters of text and 7 added bytes make 20, hence one full line of 16 and a second line
// of 4 with 12 empty cells.
TEST(Trace, HelloWorldDumpMessageForMessage) {
  KMemory kMem;
  Bytes bytes = BytesOfText("Hello, World!");
  // CR, LF and NUL have to show as dots. 0xE9 is one byte in the hexadecimal column but two in the
  // character column, C3 A9, its UTF-8 form.
  bytes.insert(bytes.end(), {0x0D, 0x0A, 0x00, 0x61, 0x62, 0xE9, 0x7E});
  Load(kMem, bytes);
  ASSERT_EQ(kMem.SizeGet(), 20u);

  DebugCapture capture;
  // From offset 0, SizeToEnd resolves to the 20 bytes held, so the range line must end at 0x13.
  kMem.TraceExA("buf", 0, KMemory::SizeToEnd);

  const Messages expected = Join({
      Title("buf"),
      ObjectLines(kMem, "Enable", 3),
      RangeLine("00000000", "00000013", 20),
      DataLine("00000000", "48 65 6C 6C 6F 2C 20 57 6F 72 6C 64 21 0D 0A 00 ", "Hello, World!..."),
      DataLine("00000010", "61 62 E9 7E .. .. .. .. .. .. .. .. .. .. .. .. ", "ab\xC3\xA9~"),
      {kEndLine},
  });
  // This comparison pins where each message begins and ends; the joined text checked afterwards
  // would not notice a different split.
  EXPECT_EQ(capture.Messages(), expected);

  // Joined, the messages are the lines of the dump and one empty line.
  const std::string address = PointerText(&kMem);
  const std::string block = PointerText(kMem.PointerGet());
  EXPECT_EQ(capture.Text(),
            "### Object KMemory 'buf' Trace #\n"
            "# Object address='0x" +
                address +
                "', status='KMemory::ObjectStatus_Enable' (code '3').\n"
                "# Buffer address='0x" +
                block +
                "', workspace size='20' byte(s).\n"
                "# Array data from offset '0x00000000' to offset '0x00000013', length=20 "
                "byte(s).\n"
                "# Offset start 0x00000000 48 65 6C 6C 6F 2C 20 57 6F 72 6C 64 21 0D 0A 00 "
                "[Hello, World!...]\n"
                "# Offset start 0x00000010 61 62 E9 7E .. .. .. .. .. .. .. .. .. .. .. .. "
                "[ab\xC3\xA9~]\n"
                "### End #\n\n");
}

// The three constructions give the three states: no argument is Free with code 1, size 0 is Empty
// with code 2, and three bytes is Enable with code 3.
TEST(Trace, ObjectLinesNameEachStatus) {
  KMemory kFree;
  KMemory kEmpty(0);
  KMemory kEnable(3, static_cast<unsigned char>(0));
  struct {
    const char* name;
    // This has to be a reference: the dump prints the object's own address, and a copy held in the
    // table would be a different object.
    const KMemory& kMem;
    int lCode;
  } const cases[] = {{"Free", kFree, 1}, {"Empty", kEmpty, 2}, {"Enable", kEnable, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DebugCapture capture;
    c.kMem.TraceW(L"obj");
    EXPECT_EQ(capture.Messages(),
              Join({Title("obj"), ObjectLines(c.kMem, c.name, c.lCode), {kEndLine}}));
  }
  // A free object holds no block: its address prints as zeros.
  DebugCapture capture;
  kFree.TraceA(nullptr);
  // The count is asserted before indexing so that a short dump stops the test here. Four is one
  // title message, the object line, the block line and the end line.
  ASSERT_EQ(capture.Messages().size(), 4u);
  EXPECT_EQ(capture.Messages()[2], "# Buffer address='0x" + std::string(2 * sizeof(void*), '0') +
                                       "', workspace size='0' byte(s).\n");
}

TEST(Trace, TitleWithAndWithoutLabel) {
  KMemory kMem;
  LoadLetters(kMem, 40);
  // The plain forms never describe a range, whatever the object holds.
  const Messages plain = Join({Title(nullptr), ObjectLines(kMem, "Enable", 3), {kEndLine}});
  struct {
    const char* name;
    // A lambda without captures converts to this plain function pointer, which is why the object
    // is handed over as a parameter.
    void (*pTrace)(const KMemory&);
    Messages expected;
  } const cases[] = {
      {"TraceA null", [](const KMemory& k) { k.TraceA(nullptr); }, plain},
      {"TraceW null", [](const KMemory& k) { k.TraceW(nullptr); }, plain},
      {"Trace null", [](const KMemory& k) { k.Trace(nullptr); }, plain},
      {"TraceA label", [](const KMemory& k) { k.TraceA("narrow"); },
       Join({Title("narrow"), ObjectLines(kMem, "Enable", 3), {kEndLine}})},
      {"TraceW label", [](const KMemory& k) { k.TraceW(L"wide"); },
       Join({Title("wide"), ObjectLines(kMem, "Enable", 3), {kEndLine}})},
      // The label is sent as it is: a narrow one byte for byte, a wide one as UTF-8.
      {"TraceA bytes", [](const KMemory& k) { k.TraceA("a%sb\xC3\xA9"); },
       Join({Title("a%sb\xC3\xA9"), ObjectLines(kMem, "Enable", 3), {kEndLine}})},
      {"TraceW non-ASCII", [](const KMemory& k) { k.TraceW(L"%d\u00e9\u20ac"); },
       Join({Title("%d\xC3\xA9\xE2\x82\xAC"), ObjectLines(kMem, "Enable", 3), {kEndLine}})},
      {"TraceW empty label", [](const KMemory& k) { k.TraceW(L""); },
       Join({Title(""), ObjectLines(kMem, "Enable", 3), {kEndLine}})},
      {"TraceExA null", [](const KMemory& k) { k.TraceExA(nullptr, 0, 0); },
       Join({Title(nullptr),
             ObjectLines(kMem, "Enable", 3),
             RangeLine("00000000", "00000000", 0),
             {kEndLine}})},
      {"TraceExW null", [](const KMemory& k) { k.TraceExW(nullptr, 0, 0); },
       Join({Title(nullptr),
             ObjectLines(kMem, "Enable", 3),
             RangeLine("00000000", "00000000", 0),
             {kEndLine}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DebugCapture capture;
    c.pTrace(kMem);
    EXPECT_EQ(capture.Messages(), c.expected);
  }
}

// The forms without a suffix must give the same messages as both suffixed forms, whichever
// character type the library is built with.
TEST(Trace, UnsuffixedFormsTakeTheLibraryCharacterType) {
#if KMEMORY_UNICODE
  // The check is made at compile time: a build whose macro and character type disagree does not
  // compile.
  static_assert(std::is_same<KMemory::CharUnit, wchar_t>::value, "Unicode build");
  const KMemory::CharUnit* pszLabel = L"own";
#else
  static_assert(std::is_same<KMemory::CharUnit, char>::value, "ASCII build");
  const KMemory::CharUnit* pszLabel = "own";
#endif
  KMemory kMem;
  LoadLetters(kMem, 20);
  struct {
    const char* name;
    unsigned long long ullOffset;
    unsigned long long ullSize;
  } const cases[] = {{"whole", 0, KMemory::SizeToEnd}, {"part", 3, 14}, {"refused", 21, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DebugCapture capture;
    kMem.TraceEx(pszLabel, c.ullOffset, c.ullSize);
    // The messages are kept by value because the same capture is cleared and used again for the
    // two suffixed forms.
    const Messages viaOwn = capture.Messages();
    capture.Clear();
    kMem.TraceExA("own", c.ullOffset, c.ullSize);
    EXPECT_EQ(viaOwn, capture.Messages());
    capture.Clear();
    kMem.TraceExW(L"own", c.ullOffset, c.ullSize);
    EXPECT_EQ(viaOwn, capture.Messages());
  }
  DebugCapture capture;
  kMem.Trace(pszLabel);
  EXPECT_EQ(capture.Messages(), Join({Title("own"), ObjectLines(kMem, "Enable", 3), {kEndLine}}));
}

// The sizes sit around the line length of 16: one byte, exactly 16, and 17, which needs a second
// line for a single byte. The 32-byte case gives two full lines and must not add an empty third.
TEST(Trace, DataLinesSixteenBytesEach) {
  struct {
    const char* name;
    // The workspace size, separate from the traced range so that a case can start late or stop
    // early. Letters follow the offset in the workspace, so a range starting at 5 begins with 'F'.
    size_t uObjectSize;
    unsigned long long ullOffset;
    unsigned long long ullSize;
    Messages range;
    Messages data;
  } const cases[] = {
      {"one byte", 1, 0, KMemory::SizeToEnd, RangeLine("00000000", "00000000", 1),
       DataLine("00000000", "41 .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. ", "A")},
      {"exactly sixteen", 16, 0, KMemory::SizeToEnd, RangeLine("00000000", "0000000F", 16),
       DataLine("00000000", "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 ",
                "ABCDEFGHIJKLMNOP")},
      {"seventeen", 17, 0, 17, RangeLine("00000000", "00000010", 17),
       Join({DataLine("00000000", "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 ",
                      "ABCDEFGHIJKLMNOP"),
             DataLine("00000010", "51 .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. ", "Q")})},
      // Line offsets count from the start of the range, not from a multiple of 16.
      {"offset 5 length 17 of 24", 24, 5, 17, RangeLine("00000005", "00000015", 17),
       Join({DataLine("00000005", "46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54 55 ",
                      "FGHIJKLMNOPQRSTU"),
             DataLine("00000015", "56 .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. ", "V")})},
      {"last byte only", 24, 23, KMemory::SizeToEnd, RangeLine("00000017", "00000017", 1),
       DataLine("00000017", "58 .. .. .. .. .. .. .. .. .. .. .. .. .. .. .. ", "X")},
      {"thirty-two from 3", 40, 3, 32, RangeLine("00000003", "00000022", 32),
       Join({DataLine("00000003", "44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 ",
                      "DEFGHIJKLMNOPQRS"),
             DataLine("00000013", "54 55 56 57 58 59 5A 41 42 43 44 45 46 47 48 49 ",
                      "TUVWXYZABCDEFGHI")})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh object for each case, loaded to that case's size before the capture starts.
    KMemory kMem;
    LoadLetters(kMem, c.uObjectSize);
    DebugCapture capture;
    kMem.TraceExW(L"x", c.ullOffset, c.ullSize);
    EXPECT_EQ(capture.Messages(),
              Join({Title("x"), ObjectLines(kMem, "Enable", 3), c.range, c.data, {kEndLine}}));
  }
}

// A length of zero is accepted and gives no data line, whether it is asked for or results from
// SizeToEnd at the very end, as with offset 20 of 20. SizeToEnd one byte further, at 21, is
// refused, as the next test shows.
TEST(Trace, ZeroLengthGivesTheNoDataLine) {
  KMemory kMem;
  LoadLetters(kMem, 20);
  KMemory kEmpty(0);
  KMemory kFree;
  struct {
    const char* name;
    const KMemory& kTraced;
    const char* status;
    int lCode;
    unsigned long long ullOffset;
    unsigned long long ullSize;
    // Used as both first and last offset, since an empty range has no last byte. Eight digits is a
    // minimum: 2^32 takes nine and the largest offset sixteen.
    const char* offset;
  } const cases[] = {
      {"SizeToEnd at the end", kMem, "Enable", 3, 20, KMemory::SizeToEnd, "00000014"},
      {"zero at the start", kMem, "Enable", 3, 0, 0, "00000000"},
      {"zero inside", kMem, "Enable", 3, 7, 0, "00000007"},
      {"zero at the end", kMem, "Enable", 3, 20, 0, "00000014"},
      // An explicit zero length reads nothing, wherever it starts.
      {"zero beyond the end", kMem, "Enable", 3, 0x64, 0, "00000064"},
      {"zero at 2^32", kMem, "Enable", 3, 0x100000000ull, 0, "100000000"},
      {"zero at 2^64 - 1", kMem, "Enable", 3, 0xFFFFFFFFFFFFFFFFull, 0, "FFFFFFFFFFFFFFFF"},
      {"empty object, SizeToEnd", kEmpty, "Empty", 2, 0, KMemory::SizeToEnd, "00000000"},
      {"free object, SizeToEnd", kFree, "Free", 1, 0, KMemory::SizeToEnd, "00000000"},
      {"free object, zero", kFree, "Free", 1, 0, 0, "00000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DebugCapture capture;
    c.kTraced.TraceExA("z", c.ullOffset, c.ullSize);
    EXPECT_EQ(capture.Messages(), Join({Title("z"),
                                        ObjectLines(c.kTraced, c.status, c.lCode),
                                        RangeLine(c.offset, c.offset, 0),
                                        {kEndLine}}));
  }
}

// A range is refused as a whole, even if part of it could be read: offset 19 with length 2 needs
// 21 bytes of 20, so byte 19 is not shown either.
TEST(Trace, RangesNotWhollyInsideGiveTheErrorLine) {
  KMemory kMem;
  LoadLetters(kMem, 20);
  KMemory kEmpty(0);
  KMemory kFree;
  struct {
    const char* name;
    const KMemory& kTraced;
    const char* status;
    int lCode;
    unsigned long long ullOffset;
    unsigned long long ullSize;
  } const cases[] = {
      {"SizeToEnd beyond the end", kMem, "Enable", 3, 21, KMemory::SizeToEnd},
      {"SizeToEnd far beyond", kMem, "Enable", 3, 0x100000000ull, KMemory::SizeToEnd},
      {"one byte too long", kMem, "Enable", 3, 0, 21},
      {"overrun from inside", kMem, "Enable", 3, 19, 2},
      {"starts at the end", kMem, "Enable", 3, 20, 1},
      {"starts beyond the end", kMem, "Enable", 3, 21, 1},
      {"starts at 2^32", kMem, "Enable", 3, 0x100000000ull, 16},
      {"end passes 2^64 - 1", kMem, "Enable", 3, 1, 0xFFFFFFFFFFFFFFFEull},
      {"just below SizeToEnd", kMem, "Enable", 3, 0, 0xFFFFFFFFFFFFFFFEull},
      {"empty object", kEmpty, "Empty", 2, 0, 1},
      {"free object", kFree, "Free", 1, 0, 5},
      {"free object, SizeToEnd beyond", kFree, "Free", 1, 1, KMemory::SizeToEnd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DebugCapture capture;
    c.kTraced.TraceExW(nullptr, c.ullOffset, c.ullSize);
    // The error line stands directly after the block line, with no range line before it, and the
    // dump still closes with its end line.
    EXPECT_EQ(
        capture.Messages(),
        Join({Title(nullptr), ObjectLines(c.kTraced, c.status, c.lCode), {kErrorLine, kEndLine}}));
  }
}

// The character column as it reaches the receiver: "." below 0x20, else U+0020..U+00FF in
// UTF-8.
std::string CharColumnText(unsigned int uByte) {
  if (uByte < 0x20) return ".";
  // DEL, 0x7F, falls in this branch and is expected unchanged, not as a dot.
  if (uByte < 0x80) return std::string(1, static_cast<char>(uByte));
  // The top two bits go into the lead byte and the low six into the second: 0xE9 gives 0xC0 | 3 =
  // 0xC3 and 0x80 | 0x29 = 0xA9. This holds for values up to 0xFF.
  return {static_cast<char>(0xC0 | (uByte >> 6)), static_cast<char>(0x80 | (uByte & 0x3F))};
}

TEST(Trace, EveryByteValueInBothColumns) {
  KMemory kMem;
  Bytes bytes(256);
  // Each byte equals its own offset, so the loop below can use one number as the offset to trace,
  // the hexadecimal cell and the expected character.
  for (unsigned int u = 0; u < 256; ++u) bytes[u] = static_cast<unsigned char>(u);
  Load(kMem, bytes);
  for (unsigned int u = 0; u < 256; ++u) {
    SCOPED_TRACE(u);
    DebugCapture capture;
    kMem.TraceExA(nullptr, u, 1);
    // Room for two digits, the space that ends a cell, and the terminating zero.
    char szHexa[4];
    snprintf(szHexa, sizeof(szHexa), "%02X ", u);
    char szOffset[9];
    snprintf(szOffset, sizeof(szOffset), "%08X", u);
    std::string hexa = szHexa;
    // Fifteen empty cells follow the single real one to fill the 16 columns.
    for (int k = 1; k < 16; ++k) hexa += ".. ";
    EXPECT_EQ(capture.Messages(), Join({Title(nullptr),
                                        ObjectLines(kMem, "Enable", 3),
                                        RangeLine(szOffset, szOffset, 1),
                                        DataLine(szOffset, hexa, CharColumnText(u)),
                                        {kEndLine}}));
  }
}

TEST(Trace, CharacterColumnShowsDataAsItIs) {
  // 0x1F, space, '~', DEL, 0xFF; then '%' conversions and a '.' that is no control byte.
  const Bytes bytes = {0x1F, 0x20, 0x7E, 0x7F, 0xFF, '%',  's',  '%',
                       'd',  '%',  '%',  '%',  'p',  0x2E, 0x00, 0x80};
  KMemory kMem;
  Load(kMem, bytes);
  DebugCapture capture;
  kMem.TraceEx(nullptr, 0, KMemory::SizeToEnd);
  // Three messages for the title without label and the two object lines, six for the range line,
  // six for the one data line, one for the end. The data line therefore starts at index 9, with
  // its hexadecimal text at 12 and its characters at 13.
  ASSERT_EQ(capture.Messages().size(), 3u + 6u + 6u + 1u);
  EXPECT_EQ(capture.Messages()[12], "1F 20 7E 7F FF 25 73 25 64 25 25 25 70 2E 00 80 ");
  // The percent signs must arrive untouched, which shows that data is not taken as a format. The
  // two dots come from 0x2E and 0x00, which only the hexadecimal column tells apart.
  EXPECT_EQ(capture.Messages()[13], "[. ~\x7F\xC3\xBF%s%d%%%p..\xC2\x80]");
}

// The memory a workspace past 4 GiB needs, when the machine can tell; else 0.
unsigned long long MemoryAvailable() {
#if defined(__linux__)
  FILE* pFile = fopen("/proc/meminfo", "r");
  // A result of 0 makes the large test skip, so a machine that cannot be asked does not fail it.
  if (pFile == nullptr) return 0;
  char szLine[256];
  unsigned long long ullKiB = 0;
  while (fgets(szLine, sizeof(szLine), pFile) != nullptr) {
    // sscanf returns 1 only when both the name and a number matched, so other lines are passed
    // over. If none matches, the value stays 0.
    if (sscanf(szLine, "MemAvailable: %llu kB", &ullKiB) == 1) break;
  }
  fclose(pFile);
  return ullKiB * 1024;
#else
  return 0;
#endif
}

// A real workspace of 4 GiB and 16 bytes: find and count across all of it, insert, suppress
// and trace at offsets past 2^32. Run in Release builds, where it takes a few seconds.
TEST(LargeWorkspace, OffsetsPastFourGiB) {
#if !defined(NDEBUG)
  GTEST_SKIP() << "runs in Release builds (scans of 4 GiB are slow unoptimized)";
#endif
  // With 32-bit pointers the block could not be addressed at all.
  if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
  const unsigned long long ullSize = 0x100000010ull;
  const unsigned long long ullAvailable = MemoryAvailable();
  // One GiB is required on top of the block, as a margin for the rest of the process and the
  // system.
  if (ullAvailable < ullSize + (1ull << 30)) {
    GTEST_SKIP() << "needs 5 GiB of available memory; this machine reports " << (ullAvailable >> 20)
                 << " MiB";
  }
  KMemory kMem;
  // A refused allocation depends on the machine, so it skips the test instead of failing it.
  if (kMem.SizeSet(ullSize) != KMemory::ErrorCode_None) {
    GTEST_SKIP() << "the heap refused a block of 4 GiB and 16 bytes";
  }
  // The last 24 bytes hold letters. The others are not written: a block this large is fresh
  // pages from the system, all zero, which the scans read without the memory to back them.
  for (unsigned long long ull = 0xFFFFFFF8ull; ull < ullSize; ++ull) {
    kMem[ull] = static_cast<unsigned char>('a' + (ull & 0x0F));
  }

  unsigned long long ullAt = 0, ullCount = 0;
  EXPECT_EQ(kMem.ByteFind(&ullAt, 'a', 0, KMemory::SizeToEnd), KMemory::ErrorCode_None);
  EXPECT_EQ(ullAt, 0x100000000ull);
  // The match straddles the 4 GiB boundary: 'p' is the last byte below it and "abc" the first
  // three above.
  EXPECT_EQ(kMem.BlockFind(&ullAt, "pabc", 4, 0, KMemory::SizeToEnd), KMemory::ErrorCode_None);
  EXPECT_EQ(ullAt, 0xFFFFFFFFull);
  // 'k' stands once on each side of the boundary, at 0xFFFFFFFA and 0x10000000A, so a count that
  // stopped at 2^32 would give 1.
  EXPECT_EQ(kMem.ByteCountGet(&ullCount, 'k', 0, KMemory::SizeToEnd), KMemory::ErrorCode_None);
  EXPECT_EQ(ullCount, 2u);
  EXPECT_EQ(kMem.BlockCountGet(&ullCount, "ab", 2, 0, KMemory::SizeToEnd), KMemory::ErrorCode_None);
  EXPECT_EQ(ullCount, 1u);

  // Insert past 2^32 (the block grows by 3 bytes), then suppress what was inserted.
  EXPECT_EQ(kMem.BlockInsert("<=>", 3, 0x100000002ull), KMemory::ErrorCode_None);
  EXPECT_EQ(kMem.SizeGet(), ullSize + 3);
  EXPECT_EQ(kMem.BlockFind(&ullAt, "<=>", 3, 0xFFFFFFF0ull, KMemory::SizeToEnd),
            KMemory::ErrorCode_None);
  EXPECT_EQ(ullAt, 0x100000002ull);
  // "<=>" went in between 'b' and 'c', which moves 'c' from 0x100000002 to 0x100000005.
  EXPECT_EQ(kMem[0x100000005ull], 'c');
  // The count is in bytes, not in occurrences of the sequence: '<', '=' and '>' make 3. The
  // workspace is then back to its size before the insertion.
  EXPECT_EQ(kMem.BytesSuppress(&ullCount, "<=>", 3, 0x100000000ull, KMemory::SizeToEnd),
            KMemory::ErrorCode_None);
  EXPECT_EQ(ullCount, 3u);
  // Takes out "ijkl", so 'm' moves down to 0x100000008 and the workspace ends at 0x10000000B.
  EXPECT_EQ(kMem.SpaceSuppress(0x100000008ull, 4), KMemory::ErrorCode_None);
  EXPECT_EQ(kMem.SizeGet(), ullSize - 4);
  EXPECT_EQ(kMem[0x100000008ull], 'm');

  DebugCapture capture;
  kMem.TraceExA("big", 0xFFFFFFF8ull, KMemory::SizeToEnd);
  // Eight bytes below the boundary and twelve above make 20. The first data line crosses 2^32
  // without a break, and the offsets go from eight digits to nine within the same dump.
  EXPECT_EQ(capture.Messages(),
            Join({Title("big"),
                  ObjectLines(kMem, "Enable", 3),
                  RangeLine("FFFFFFF8", "10000000B", 20),
                  DataLine("FFFFFFF8", "69 6A 6B 6C 6D 6E 6F 70 61 62 63 64 65 66 67 68 ",
                           "ijklmnopabcdefgh"),
                  DataLine("100000008", "6D 6E 6F 70 .. .. .. .. .. .. .. .. .. .. .. .. ", "mnop"),
                  {kEndLine}}));
}

}  // namespace
