// kmem: xxd's text layout, both ways. A line is the offset of its first byte in eight or more
// lower-case hexadecimal digits, ": ", the bytes in groups of two in hexadecimal (a space
// after each group, blanks for missing bytes), a space, and the bytes as characters ('.' for
// all but printable ASCII):
//   00000000: 4745 5420 2f61 0d0a 4745 5420 2f62 0a50  GET /a..GET /b.P

#ifndef KMEM_DUMP_TEXT_H_
#define KMEM_DUMP_TEXT_H_

#include <stddef.h>

#include <string>

namespace kmem {

// The longest line: 16 hexadecimal offset digits, the groups, the characters, the newline.
constexpr size_t kDumpLineMax = 16 + 2 + 40 + 1 + 16 + 1;

// Writes the line of uCount bytes (1 to 16) at pucBytes, whose first is at ullOffset, at pcOut;
// returns the end.
char* DumpLineFormat(char* pcOut, const unsigned char* pucBytes, size_t uCount,
                     unsigned long long ullOffset);
// The same line as one JSON object: {"offset":N,"hex":"4745...","text":"GET /a.."}.
std::string DumpLineJson(const unsigned char* pucBytes, size_t uCount,
                         unsigned long long ullOffset);

// Reads xxd's text back, line by line, as xxd -r does: the offset before the colon, then up
// to 16 bytes of hexadecimal pairs (spaces between them skipped), the rest of the line (the
// characters) ignored; a line with no colon is skipped.
class DumpTextReader {
 public:
  // One line (without its newline). Returns false for a line that holds no data; otherwise
  // sets *pullOffset and the bytes, pucBytes[0 .. *puCount) (room for 16).
  static bool LineParse(const char* pcLine, size_t uSize, unsigned long long* pullOffset,
                        unsigned char* pucBytes, size_t* puCount);
};

}  // namespace kmem

#endif  // KMEM_DUMP_TEXT_H_
