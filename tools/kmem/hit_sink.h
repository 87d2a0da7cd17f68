// kmem: where a scan hands the occurrences it finds. The scans (stream_scan.h,
// parallel_scan.h) only find; what becomes of an occurrence (a text line, a JSON line, a count)
// is the sink's (output.h: LinePrinter).

#ifndef KMEM_HIT_SINK_H_
#define KMEM_HIT_SINK_H_

#include <stddef.h>

#include "matcher.h"

namespace kmem {

class HitSink {
 public:
  virtual ~HitSink() = default;

  // One occurrence, in order, from a scan on one thread.
  virtual void HitTake(const Hit& hit) = 0;

  // A scan on several threads keeps each segment's results as text until the segments before
  // it are out: the longest text of one occurrence, the text of a batch's first uCount
  // occurrences with ullBase added to their offsets (at pcOut, room for uCount * TextMaxGet()
  // bytes; returns the end), and the writing of such text, in order, one call at a time.
  virtual size_t TextMaxGet() const = 0;
  virtual char* TextFormat(char* pcOut, const HitBatch& batch, size_t uCount,
                           unsigned long long ullBase) const = 0;
  virtual void TextWrite(const char* pcText, size_t uSize) = 0;
};

}  // namespace kmem

#endif  // KMEM_HIT_SINK_H_
