// The substitutions against the obvious std::string ways of doing the same, on 1 MiB and
// 64 MiB of random text (for one byte also text in which it is rare): std::replace and
// std::replace_if for the byte forms; a find-and-append loop into a new string, and
// std::string::replace in place, for a block; a loop that tries every pattern at every
// position for a list.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "edit_bench.h"
#include "k_memory.h"
#include "ratio.h"
#include "ratio_peers.h"
#include "scan_bench_data.h"

namespace {

namespace kb = kmemory_bench;

const char kByte = 'e';
const char kByteNew = 'E';
constexpr std::string_view kVowels = "aeiou";
const char kVowelNew = '*';
const std::string kBlock = "th";
const std::string kBlockNew = "THE";
// The patterns overlap on purpose to the point where the choice matters: on the text "the", taking
// "th" gives "#e" and taking "the" gives "#". The library and the std::string loop must settle
// such ties alike, or the two would not be doing the same work.
const std::vector<std::string> kBlocks = {"th", "the", "he", "an"};
const std::string kBlocksNew = "#";

// The size is the value given to Arg at registration.
const kb::Text& TextOf(const benchmark::State& state) {
  return kb::RandomText(static_cast<size_t>(state.range(0)));
}

// ---- One byte

std::string ByteReplaced(const kb::Text& text) {
  std::string s = kb::StringOf(text);
  // std::replace takes the old value first and then the new one, while ByteSubstitute takes the
  // new byte before the old. Swapping them in either place would look for 'E', which random text
  // does not hold, and change nothing.
  std::replace(s.begin(), s.end(), kByte, kByteNew);
  return s;
}

void BM_ByteSubstitute(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  // The result wanted is worked out with std::replace and handed over beside the text; the peer
  // below passes the same one, so both are held to a single answer.
  kb::MeasureMember(state, text, ByteReplaced(text), [](KMemory& kMem) {
    kMem.ByteSubstitute(nullptr, kByteNew, kByte, 0, KMemory::SizeToEnd);
  });
}

void BM_ByteSubstitutePeerStdReplace(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  kb::MeasureString(state, text, ByteReplaced(text),
                    [](std::string& s) { std::replace(s.begin(), s.end(), kByte, kByteNew); });
}

// One byte in a thousand.
std::string SparseReplaced(const kb::Text& text) {
  std::string s = kb::StringOf(text);
  // '#' is the rare byte of the sparse text, so nearly all the time goes into scanning and very
  // little into writing.
  std::replace(s.begin(), s.end(), '#', '$');
  return s;
}

void BM_ByteSubstituteSparse(benchmark::State& state) {
  const kb::Text& text = kb::SparseText(static_cast<size_t>(state.range(0)));
  kb::MeasureMember(state, text, SparseReplaced(text), [](KMemory& kMem) {
    kMem.ByteSubstitute(nullptr, '$', '#', 0, KMemory::SizeToEnd);
  });
}

void BM_ByteSubstituteSparsePeerStdReplace(benchmark::State& state) {
  const kb::Text& text = kb::SparseText(static_cast<size_t>(state.range(0)));
  kb::MeasureString(state, text, SparseReplaced(text),
                    [](std::string& s) { std::replace(s.begin(), s.end(), '#', '$'); });
}

// ---- A set of bytes

bool IsVowel(char c) { return kVowels.find(c) != std::string_view::npos; }

std::string VowelsReplaced(const kb::Text& text) {
  std::string s = kb::StringOf(text);
  // IsVowel searches the five letters for each byte of the text, which makes this the plain
  // per-byte way of testing a set.
  std::replace_if(s.begin(), s.end(), IsVowel, kVowelNew);
  return s;
}

void BM_BytesSubstitute(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  kb::MeasureMember(state, text, VowelsReplaced(text), [](KMemory& kMem) {
    kMem.BytesSubstitute(nullptr, kVowelNew, kVowels.data(), kVowels.size(), 0, KMemory::SizeToEnd);
  });
}

void BM_BytesSubstitutePeerStdReplaceIf(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  kb::MeasureString(state, text, VowelsReplaced(text), [](std::string& s) {
    std::replace_if(s.begin(), s.end(), IsVowel, kVowelNew);
  });
}

// ---- One block

std::string BlockReplaced(const kb::Text& text) {
  std::string s = kb::StringOf(text);
  // Each match makes the string one byte longer: "the moth", 8 bytes with two matches, becomes
  // "THEe moTHE", 10 bytes. The matching is case-sensitive, so the inserted "THE" never counts as
  // a new "th".
  kb::StringReplaceAllBuild(s, kBlock, kBlockNew);
  return s;
}

void BM_BlockSubstitute(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  kb::MeasureMember(state, text, BlockReplaced(text), [](KMemory& kMem) {
    // The replacement and its size come first, then the pattern and its size. All four are plain
    // pointers and lengths, so the compiler would not notice the two pairs being exchanged.
    kMem.BlockSubstitute(nullptr, kBlockNew.data(), kBlockNew.size(), kBlock.data(), kBlock.size(),
                         0, KMemory::SizeToEnd);
  });
}

void BM_BlockSubstitutePeerStringBuild(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  kb::MeasureString(state, text, BlockReplaced(text),
                    [](std::string& s) { kb::StringReplaceAllBuild(s, kBlock, kBlockNew); });
}

void BM_BlockSubstitutePeerStringReplaceInPlace(benchmark::State& state) {
  // The wanted result comes from the building loop, although this peer edits in place. The two
  // agree because replaced text holds no "th" of its own to be found again.
  const kb::Text& text = TextOf(state);
  kb::MeasureString(state, text, BlockReplaced(text),
                    [](std::string& s) { kb::StringReplaceAllInPlace(s, kBlock, kBlockNew); });
}

// ---- A list of blocks

std::string BlocksReplaced(const kb::Text& text) {
  std::string s = kb::StringOf(text);
  kb::StringReplaceAnyBuild(s, kBlocks, kBlocksNew);
  return s;
}

void BM_BlocksSubstitute(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  // Made once, outside the measured call, so turning strings into records is not timed. The lambda
  // takes the vector by reference, which is sound because MeasureMember is called while it is
  // still in scope. kBlocks itself lives at namespace scope and outlasts the records.
  std::vector<KMemory::SC_BLOCK> records = kb::RecordsOf(kBlocks);
  kb::MeasureMember(state, text, BlocksReplaced(text), [&records](KMemory& kMem) {
    kMem.BlocksSubstitute(nullptr, kBlocksNew.data(), kBlocksNew.size(), records.data(),
                          records.size(), 0, KMemory::SizeToEnd);
  });
}

void BM_BlocksSubstitutePeerStringBuild(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  kb::MeasureString(state, text, BlocksReplaced(text),
                    [](std::string& s) { kb::StringReplaceAnyBuild(s, kBlocks, kBlocksNew); });
}

BENCHMARK(BM_ByteSubstitute)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_ByteSubstitutePeerStdReplace)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_ByteSubstituteSparse)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_ByteSubstituteSparsePeerStdReplace)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_BytesSubstitute)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_BytesSubstitutePeerStdReplaceIf)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_BlockSubstitute)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_BlockSubstitutePeerStringBuild)->Arg(1 << 20)->Arg(64 << 20);
// Each replace moves the rest of the string: far too slow to run on 64 MiB.
BENCHMARK(BM_BlockSubstitutePeerStringReplaceInPlace)->Arg(1 << 20);
BENCHMARK(BM_BlocksSubstitute)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_BlocksSubstitutePeerStringBuild)->Arg(1 << 20)->Arg(64 << 20);

}  // namespace

// ---- Ratios against the peers (scripts/bench.sh)

namespace {

// In-place substitutions against memcpy of the same bytes; the text is put back untimed.
const int kRatioSubstitute = [] {
  // The lambda runs while the program's static objects are being initialised, so the rows are
  // registered before main starts. The int it returns serves only to give that call a place to
  // happen.
  for (size_t uSize : kb::RatioSizes()) {
    // A pointer and not a reference, because [=] would copy a referenced text whole into each
    // closure. The closures run long after this lambda has returned, so the text must stay in
    // place until then.
    const kb::Text* pText = &kb::RandomText(uSize);
    const std::string sSize = "/" + std::to_string(uSize);
    KMemory* pkMem = new KMemory();  // kept for the process, as the registrations are
    // Gives the object its uSize bytes up front. The byte substitutions keep the length, and the
    // ByteFill used as a reload below fills only up to the current end, so it depends on this size
    // being set.
    pkMem->BlockCopyExact(pText->data(), pText->size());
    // Without a reload the second run would find no 'e' left to replace and would time a bare
    // scan.
    const auto fReload = [=] { pkMem->BlockCopy(pText->data(), pText->size(), 0); };
    const auto fPeer = [=] { kb::PeerMemcpy(pText->data(), uSize); };
    kb::RatioBenchmark(
        "Ratio/ByteSubstitute e->E vs memcpy" + sSize, uSize,
        [=] { pkMem->ByteSubstitute(nullptr, 'E', 'e', 0, KMemory::SizeToEnd); }, fPeer, fReload);
    // Every byte matches here, the opposite extreme from the row above. One run turns the content
    // into all 'b', so this row has its own reload that fills it with 'a' again. The rows share
    // one object, which is why each reload rewrites the whole content.
    kb::RatioBenchmark(
        "Ratio/ByteSubstitute a->b all a vs memcpy" + sSize, uSize,
        [=] { pkMem->ByteSubstitute(nullptr, 'b', 'a', 0, KMemory::SizeToEnd); }, fPeer,
        [=] { pkMem->ByteFill('a', 0, KMemory::SizeToEnd); });
    kb::RatioBenchmark(
        "Ratio/BytesSubstitute vowels->_ vs memcpy" + sSize, uSize,
        [=] { pkMem->BytesSubstitute(nullptr, '_', "aeiou", 5, 0, KMemory::SizeToEnd); }, fPeer,
        fReload);
  }
  return 0;
}();

// Rebuilding substitutions against the two-pass C rebuild (memmem count, one malloc, copy);
// the text is put back untimed.
struct RebuildRow {
  const char* pszName;
  // One entry selects BlockSubstitute and more than one selects BlocksSubstitute, so the number of
  // entries decides which member a row measures.
  std::vector<std::string> patterns;
  // Its length against the pattern's decides how the content changes per match: "th" to "THE" adds
  // one byte, "th" to "T" takes one away, "e" to "EE" adds one.
  std::string to;
};

const int kRatioRebuild = [] {
  // Static because the registered closures keep pointers to these rows and use them after this
  // lambda has returned.
  static const RebuildRow rows[] = {
      {"BlockSubstitute grow th->THE", {"th"}, "THE"},
      {"BlockSubstitute shrink th->T", {"th"}, "T"},
      {"BlockSubstitute dense e->EE", {"e"}, "EE"},
      {"BlocksSubstitute 4 blocks->#", {"th", "he", "an", "in"}, "#"},
  };
  // A 7-byte pattern that occurs once in every 64-byte line, replaced by one byte.
  static const RebuildRow dense = {
      "BlockSubstitute 7-byte once per 64-byte line->#", {kb::kDenseBlock}, "#"};
  // Each match swaps 7 bytes for 1. For 65,536 bytes of text that is 1,024 lines losing 6 bytes
  // each, which leaves 59,392.
  for (size_t uSize : kb::RatioSizes()) {
    const kb::Text* pDense = &kb::DenseText(uSize);
    // Starts empty and gets its content only from the reload closure, so the reload has to come
    // before the first timed call.
    KMemory* pkMem = new KMemory();
    kb::RatioBenchmark(
        std::string("Ratio/") + dense.pszName + " vs C rebuild/" + std::to_string(uSize), uSize,
        [=] {
          // dense is a static local, so the closure uses it directly and holds no copy of its
          // strings.
          pkMem->BlockSubstitute(nullptr, dense.to.data(), dense.to.size(),
                                 dense.patterns[0].data(), dense.patterns[0].size(), 0,
                                 KMemory::SizeToEnd);
        },
        [=] { kb::PeerRebuild(pDense->data(), uSize, dense.patterns, dense.to); },
        [=] { pkMem->BlockCopyExact(pDense->data(), pDense->size()); });
  }
  for (size_t uSize : kb::RatioSizes()) {
    const kb::Text* pText = &kb::RandomText(uSize);
    KMemory* pkMem = new KMemory();
    // The reload has to bring back the length as well as the bytes, since these substitutions
    // leave the content longer or shorter than uSize.
    const auto fReload = [=] { pkMem->BlockCopyExact(pText->data(), pText->size()); };
    for (const RebuildRow& row : rows) {
      // Captured in place of row, which [=] would copy with all its strings. It points into the
      // static array and so stays valid after the loop.
      const RebuildRow* pRow = &row;
      // The two branches produce closures of different types; std::function lets one variable hold
      // either, at the cost of an indirect call that is negligible beside a pass over the text.
      std::function<void()> fLibrary;
      if (row.patterns.size() == 1) {
        fLibrary = [=] {
          pkMem->BlockSubstitute(nullptr, pRow->to.data(), pRow->to.size(),
                                 pRow->patterns[0].data(), pRow->patterns[0].size(), 0,
                                 KMemory::SizeToEnd);
        };
      } else {
        // The closure outlives this iteration, so it must share ownership of the records. Copies
        // of the closure then use the same vector, and it is freed with the last of them. It is
        // built here so that the timed call does not pay for it.
        auto records =
            std::make_shared<std::vector<KMemory::SC_BLOCK>>(kb::RecordsOf(row.patterns));
        fLibrary = [=] {
          pkMem->BlocksSubstitute(nullptr, pRow->to.data(), pRow->to.size(), records->data(),
                                  records->size(), 0, KMemory::SizeToEnd);
        };
      }
      // The peer reads pText directly and leaves it unchanged, so only the library side depends on
      // the reload.
      kb::RatioBenchmark(
          std::string("Ratio/") + row.pszName + " vs C rebuild/" + std::to_string(uSize), uSize,
          fLibrary, [=] { kb::PeerRebuild(pText->data(), uSize, pRow->patterns, pRow->to); },
          fReload);
    }
  }
  return 0;
}();

}  // namespace
