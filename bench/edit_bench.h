// What the substitution and suppression benchmarks share: the random text of the scan
// benchmarks, a harness that reloads the input before every timed run (an edit changes what it
// works on), and the obvious std::string loops the members are measured against.

#ifndef K_MEMORY_BENCH_EDIT_BENCH_H_
#define K_MEMORY_BENCH_EDIT_BENCH_H_

#include <benchmark/benchmark.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "k_memory.h"
#include "scan_bench_data.h"

namespace kmemory_bench {

inline std::string StringOf(const Text& text) { return std::string(text.begin(), text.end()); }

// RandomText with '#' (which it never holds otherwise) at every 1000th byte: sparse hits.
inline const Text& SparseText(size_t uSize) {
  static std::map<size_t, Text> texts;
  Text& text = texts[uSize];
  if (text.size() != uSize) {
    text = RandomText(uSize);
    for (size_t i = 999; i < uSize; i += 1000) text[i] = '#';
  }
  return text;
}

// A list's patterns as records, for the members.
inline std::vector<KMemory::SC_BLOCK> RecordsOf(const std::vector<std::string>& patterns) {
  std::vector<KMemory::SC_BLOCK> records;
  for (const std::string& pattern : patterns) {
    records.push_back({pattern.data(), pattern.size()});
  }
  return records;
}

// Runs fEdit on a KMemory loaded with the text, reloaded outside the timing before every run.
// The first run must leave the bytes of expected, or the benchmark reports an error.
template <typename Edit>
void MeasureMember(benchmark::State& state, const Text& text, const std::string& expected,
                   Edit fEdit) {
  KMemory kMem;
  kMem.BlockCopyExact(text.data(), text.size());
  fEdit(kMem);
  if (kMem.SizeGet() != expected.size() ||
      memcmp(kMem.PointerGet(), expected.data(), expected.size()) != 0) {
    state.SkipWithError("wrong answer");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    kMem.BlockCopyExact(text.data(), text.size());
    state.ResumeTiming();
    fEdit(kMem);
    benchmark::DoNotOptimize(kMem.PointerGet());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

// The same for an edit of a std::string holding the text.
template <typename Edit>
void MeasureString(benchmark::State& state, const Text& text, const std::string& expected,
                   Edit fEdit) {
  std::string s = StringOf(text);
  fEdit(s);
  if (s != expected) {
    state.SkipWithError("wrong answer");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    s.assign(text.begin(), text.end());
    state.ResumeTiming();
    fEdit(s);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

// Replace-all into a new string: find, append the gap and the replacement, go on behind.
inline void StringReplaceAllBuild(std::string& s, const std::string& from, const std::string& to) {
  std::string result;
  size_t uCursor = 0;
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, uCursor)) {
    result.append(s, uCursor, p - uCursor);
    result.append(to);
    uCursor = p + from.size();
  }
  result.append(s, uCursor, std::string::npos);
  s.swap(result);
}

// Replace-all in place: each replace moves the rest of the string when the lengths differ.
inline void StringReplaceAllInPlace(std::string& s, const std::string& from,
                                    const std::string& to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) {
    s.replace(p, from.size(), to);
  }
}

// Replace-all of any pattern of a list into a new string: at each position every pattern is
// compared, the longest that matches (the first of equal lengths) wins and is skipped whole.
inline void StringReplaceAnyBuild(std::string& s, const std::vector<std::string>& patterns,
                                  const std::string& to) {
  std::vector<std::string> byLength = patterns;
  std::stable_sort(byLength.begin(), byLength.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  std::string result;
  size_t i = 0;
  while (i < s.size()) {
    const std::string* pMatch = nullptr;
    for (const std::string& pattern : byLength) {
      if (s.compare(i, pattern.size(), pattern) == 0) {
        pMatch = &pattern;
        break;
      }
    }
    if (pMatch == nullptr) {
      result.push_back(s[i++]);
      continue;
    }
    result.append(to);
    i += pMatch->size();
  }
  s.swap(result);
}

}  // namespace kmemory_bench

#endif  // K_MEMORY_BENCH_EDIT_BENCH_H_
