// kmem: result lines on standard output, as text or as JSON lines, gathered in a large buffer
// that is written in big blocks. Occurrence lines are formatted by hand: find may write tens of
// millions of them.

#ifndef KMEM_OUTPUT_H_
#define KMEM_OUTPUT_H_

#include <stddef.h>

#include <memory>
#include <string>

#include "hit_sink.h"
#include "matcher.h"

namespace kmem {

// How occurrence lines are written: "OFFSET", "OFFSET INDEX" for a list, "OFFSET XX" for a set
// (the byte in hexadecimal); offsets in hexadecimal (0x...) with bHex. As JSON (bJson):
// {"offset":N}, {"offset":N,"index":I}, {"offset":N,"byte":B}.
// With a file name (several inputs, or -H), sPrefix begins each line: "NAME:" in text,
// "\"file\":\"NAME\"," after the brace in JSON.
struct HitStyle {
  bool bJson = false;
  bool bList = false;
  bool bSet = false;
  bool bHex = false;
  std::string sPrefix;
};

// The longest occurrence line without its prefix, its newline included.
constexpr size_t kHitLineMax = 96;

// Writes the line of one occurrence, its newline included, at pcOut (room for kHitLineMax
// bytes); returns the end.
char* HitLineFormat(char* pcOut, const Hit& hit, const HitStyle& style);
// The lines of a batch's first uCount occurrences, one after another, with ullBase added to
// their offsets (room for uCount * kHitLineMax bytes).
char* HitLinesFormat(char* pcOut, const HitBatch& batch, size_t uCount, unsigned long long ullBase,
                     const HitStyle& style);

class ResultWriter;

// The sink that find's scans hand their occurrences to: each becomes a line of one style on
// standard output, through a ResultWriter.
class LinePrinter : public HitSink {
 public:
  LinePrinter(const HitStyle& style, ResultWriter* pWriter) : m_style(style), m_pWriter(pWriter) {}

  void HitTake(const Hit& hit) override;
  size_t TextMaxGet() const override { return kHitLineMax + m_style.sPrefix.size(); }
  char* TextFormat(char* pcOut, const HitBatch& batch, size_t uCount,
                   unsigned long long ullBase) const override {
    return HitLinesFormat(pcOut, batch, uCount, ullBase, m_style);
  }
  // After everything the writer holds.
  void TextWrite(const char* pcText, size_t uSize) override;

 private:
  HitStyle m_style;
  ResultWriter* m_pWriter;
};

class ResultWriter {
 public:
  explicit ResultWriter(bool bJson);
  ~ResultWriter();  // writes what is left, ignoring failures (Flush reports them)
  ResultWriter(const ResultWriter&) = delete;
  ResultWriter& operator=(const ResultWriter&) = delete;

  // The line of one occurrence.
  void HitWrite(const Hit& hit, const HitStyle& style);
  // Fields of one record: "name: value" lines, or one JSON object on one line.
  void Field(const char* pszName, unsigned long long ullValue);
  void Field(const char* pszName, const std::string& sValue);
  void LineEnd();
  // Raw text, as it is.
  void Text(const std::string& sLine);
  // Writes the buffered lines; an I/O failure when standard output refuses them.
  void Flush();

 private:
  void Append(const char* pText, size_t uSize);
  void Append(const std::string& sText) { Append(sText.data(), sText.size()); }
  void FieldWrite(const char* pszName, const std::string& sText, bool bNumber);

  bool m_bJson;
  bool m_bLineOpen = false;
  std::unique_ptr<char[]> m_pBuffer;  // kBufferSize bytes, of which m_uUsed hold output
  std::string m_sLine;                // a line with a file name, before it is appended
  size_t m_uUsed = 0;
};

// A JSON string literal for sText.
std::string JsonString(const std::string& sText);

}  // namespace kmem

#endif  // KMEM_OUTPUT_H_
