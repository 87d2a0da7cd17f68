// The content suppressions against the obvious std::string ways of doing the same, on 1 MiB and
// 64 MiB of random text (for one byte also text in which it is rare): std::remove and
// std::remove_if with erase for the byte forms; a find-and-append loop into a new string, and
// std::string::erase in place, for a block; a loop that tries every pattern at every position
// for a list.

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
constexpr std::string_view kVowels = "aeiou";
const std::string kBlock = "th";
// At "the", removing "th" would leave an "e" behind while removing "the" leaves nothing, so the
// result depends on how ties at one position are settled. The helper that builds the wanted text
// and the library must follow the same rule.
const std::vector<std::string> kBlocks = {"th", "the", "he", "an"};

const kb::Text& TextOf(const benchmark::State& state) {
  return kb::RandomText(static_cast<size_t>(state.range(0)));
}

// ---- One byte

std::string ByteRemoved(const kb::Text& text) {
  std::string s = kb::StringOf(text);
  // std::remove moves the kept bytes to the front and returns where they end, without shortening
  // the string; the erase then cuts off the leftover tail. "there" becomes "thr".
  s.erase(std::remove(s.begin(), s.end(), kByte), s.end());
  return s;
}

void BM_ByteSuppress(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  // The wanted text is computed with the standard library before the measured call, and the peer
  // below is given the same one.
  kb::MeasureMember(state, text, ByteRemoved(text), [](KMemory& kMem) {
    kMem.ByteSuppress(nullptr, kByte, 0, KMemory::SizeToEnd);
  });
}

void BM_ByteSuppressPeerStdRemove(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  kb::MeasureString(state, text, ByteRemoved(text), [](std::string& s) {
    s.erase(std::remove(s.begin(), s.end(), kByte), s.end());
  });
}

// One byte in a thousand.
std::string SparseRemoved(const kb::Text& text) {
  std::string s = kb::StringOf(text);
  // Few bytes are removed, but everything after the first '#' still has to move towards the front.
  s.erase(std::remove(s.begin(), s.end(), '#'), s.end());
  return s;
}

void BM_ByteSuppressSparse(benchmark::State& state) {
  const kb::Text& text = kb::SparseText(static_cast<size_t>(state.range(0)));
  kb::MeasureMember(state, text, SparseRemoved(text),
                    [](KMemory& kMem) { kMem.ByteSuppress(nullptr, '#', 0, KMemory::SizeToEnd); });
}

void BM_ByteSuppressSparsePeerStdRemove(benchmark::State& state) {
  const kb::Text& text = kb::SparseText(static_cast<size_t>(state.range(0)));
  kb::MeasureString(state, text, SparseRemoved(text),
                    [](std::string& s) { s.erase(std::remove(s.begin(), s.end(), '#'), s.end()); });
}

// ---- A set of bytes

bool IsVowel(char c) { return kVowels.find(c) != std::string_view::npos; }

std::string VowelsRemoved(const kb::Text& text) {
  std::string s = kb::StringOf(text);
  // The same two steps as for one byte, with the test made by a search through the five vowels for
  // each byte.
  s.erase(std::remove_if(s.begin(), s.end(), IsVowel), s.end());
  return s;
}

void BM_BytesSuppress(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  kb::MeasureMember(state, text, VowelsRemoved(text), [](KMemory& kMem) {
    kMem.BytesSuppress(nullptr, kVowels.data(), kVowels.size(), 0, KMemory::SizeToEnd);
  });
}

void BM_BytesSuppressPeerStdRemoveIf(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  kb::MeasureString(state, text, VowelsRemoved(text), [](std::string& s) {
    s.erase(std::remove_if(s.begin(), s.end(), IsVowel), s.end());
  });
}

// ---- One block

std::string BlockRemoved(const kb::Text& text) {
  std::string s = kb::StringOf(text);
  // An empty replacement turns the replacing helper into a removal. It searches the original text
  // and not its own output, so "tthh" gives "th": the pair that forms when the middle is taken out
  // stays.
  kb::StringReplaceAllBuild(s, kBlock, "");
  return s;
}

void BM_BlockSuppress(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  kb::MeasureMember(state, text, BlockRemoved(text), [](KMemory& kMem) {
    kMem.BlockSuppress(nullptr, kBlock.data(), kBlock.size(), 0, KMemory::SizeToEnd);
  });
}

void BM_BlockSuppressPeerStringBuild(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  kb::MeasureString(state, text, BlockRemoved(text),
                    [](std::string& s) { kb::StringReplaceAllBuild(s, kBlock, ""); });
}

void BM_BlockSuppressPeerStringEraseInPlace(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  kb::MeasureString(state, text, BlockRemoved(text), [](std::string& s) {
    // The search resumes at p, where the following text has just moved to. Going back to the start
    // would also remove a "th" formed by the join, turning "tthh" into nothing, and the result
    // would no longer match the "th" that the building loop leaves.
    for (size_t p = s.find(kBlock); p != std::string::npos; p = s.find(kBlock, p)) {
      s.erase(p, kBlock.size());
    }
  });
}

// ---- A list of blocks

std::string BlocksRemoved(const kb::Text& text) {
  std::string s = kb::StringOf(text);
  kb::StringReplaceAnyBuild(s, kBlocks, "");
  return s;
}

void BM_BlocksSuppress(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  // Prepared outside the measured call and taken by reference in the lambda, so it must stay in
  // scope until MeasureMember returns.
  std::vector<KMemory::SC_BLOCK> records = kb::RecordsOf(kBlocks);
  kb::MeasureMember(state, text, BlocksRemoved(text), [&records](KMemory& kMem) {
    kMem.BlocksSuppress(nullptr, nullptr, records.data(), records.size(), 0, KMemory::SizeToEnd);
  });
}

void BM_BlocksSuppressPeerStringBuild(benchmark::State& state) {
  const kb::Text& text = TextOf(state);
  kb::MeasureString(state, text, BlocksRemoved(text),
                    [](std::string& s) { kb::StringReplaceAnyBuild(s, kBlocks, ""); });
}

BENCHMARK(BM_ByteSuppress)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_ByteSuppressPeerStdRemove)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_ByteSuppressSparse)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_ByteSuppressSparsePeerStdRemove)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_BytesSuppress)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_BytesSuppressPeerStdRemoveIf)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_BlockSuppress)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_BlockSuppressPeerStringBuild)->Arg(1 << 20)->Arg(64 << 20);
// Each erase moves the rest of the string: far too slow to run on 64 MiB.
BENCHMARK(BM_BlockSuppressPeerStringEraseInPlace)->Arg(1 << 20);
BENCHMARK(BM_BlocksSuppress)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_BlocksSuppressPeerStringBuild)->Arg(1 << 20)->Arg(64 << 20);

}  // namespace

// ---- Ratios against the peers (scripts/bench.sh)

namespace {

// In-place suppressions against memcpy of the same bytes; the text is put back untimed.
const int kRatioSuppress = [] {
  kb::DebugLinesDropped();
  for (size_t uSize : kb::RatioSizes()) {
    const kb::Text* pText = &kb::RandomText(uSize);
    // Held by a shared pointer because the reload closure needs this text after the loop has moved
    // on. Copying the closure copies the pointer and not the uSize bytes.
    auto pAbab = std::make_shared<kb::Text>(uSize);
    // Even positions get 'a' and odd ones 'b', so removing 'b' drops every second byte and no two
    // kept bytes are neighbours: 65,536 bytes become 32,768.
    for (size_t i = 0; i < uSize; ++i) (*pAbab)[i] = i % 2 ? 'b' : 'a';
    const std::string sSize = "/" + std::to_string(uSize);
    KMemory* pkMem = new KMemory();  // kept for the process, as the registrations are
    // Each suppression shortens the content, so the reload must restore its length as well as its
    // bytes. Otherwise later runs would work on a shorter text with nothing left to remove.
    const auto fReload = [=] { pkMem->BlockCopyExact(pText->data(), pText->size()); };
    // Copies all uSize bytes however many the suppression keeps, so the ratios of the rows share
    // one yardstick.
    const auto fPeer = [=] { kb::PeerMemcpy(pText->data(), uSize); };
    kb::RatioBenchmark(
        "Ratio/ByteSuppress e vs memcpy" + sSize, uSize,
        [=] { pkMem->ByteSuppress(nullptr, 'e', 0, KMemory::SizeToEnd); }, fPeer, fReload);
    kb::RatioBenchmark(
        "Ratio/BytesSuppress vowels vs memcpy" + sSize, uSize,
        [=] { pkMem->BytesSuppress(nullptr, "aeiou", 5, 0, KMemory::SizeToEnd); }, fPeer, fReload);
    // This row reloads from its own text and not through fReload, since the random text would not
    // have the alternating pattern.
    kb::RatioBenchmark(
        "Ratio/ByteSuppress b from abab vs memcpy" + sSize, uSize,
        [=] { pkMem->ByteSuppress(nullptr, 'b', 0, KMemory::SizeToEnd); }, fPeer,
        [=] { pkMem->BlockCopyExact(pAbab->data(), pAbab->size()); });
    kb::RatioBenchmark(
        "Ratio/BlockSuppress th vs C rebuild" + sSize, uSize,
        [=] { pkMem->BlockSuppress(nullptr, "th", 2, 0, KMemory::SizeToEnd); },
        [=] {
          // Static so that the vector is built on the first call only and not in every timed run
          // of the peer.
          static const std::vector<std::string> patterns = {"th"};
          kb::PeerRebuild(pText->data(), uSize, patterns, "");
        },
        fReload);
    // Spaces of G bytes after every K removed in place, against memcpy of the bytes.
    for (const auto& kg : {std::pair<size_t, size_t>{3, 1}, {64, 8}, {4096, 1}}) {
      // K is the number of bytes kept and G the number removed after them. With K=3 and G=1
      // "abcXdefX" becomes "abcdef", a quarter removed in very short moves; K=64 and G=8 drops 8
      // bytes in every 72; K=4096 and G=1 makes long moves that each shift the data by only one
      // byte more.
      const size_t uInterval = kg.first, uSpace = kg.second;
      kb::RatioBenchmark(
          "Ratio/SpaceSuppressEach K=" + std::to_string(uInterval) +
              " G=" + std::to_string(uSpace) + " vs memcpy" + sSize,
          uSize,
          [=] { pkMem->SpaceSuppressEach(nullptr, uSpace, uInterval, 0, 0, KMemory::SizeToEnd); },
          fPeer, fReload);
    }
  }
  return 0;
}();

}  // namespace
