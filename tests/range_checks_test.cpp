// The range checks that the members over a range share: every member, every combination of a
// nothing-to-do argument, a SizeToEnd length at or past the end, a zero length, null pointers,
// an invalid list, a range outside or overrunning the workspace and null out-parameters,
// compared with the order of checks the header states. Where the checks let the work run, the
// result is compared with a plain model of the member over a std::string.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "k_memory.h"
#include "support/test_support.h"

namespace {

using ull = unsigned long long;

constexpr ull kToEnd = KMemory::SizeToEnd;
constexpr ull kMiss = ~0ull;
// What a null out-parameter's stand-in holds after the call: it was never written.
constexpr ull kUnset = 0x5a5a;
// What the list's work fields hold before the call.
constexpr ull kMarked = 0x77;

constexpr int kNone = KMemory::ErrorCode_None;
constexpr int kParameter = KMemory::ErrorCode_Parameter;
constexpr int kOffsetLimit = KMemory::ErrorCode_OffsetLimit;

// One combination of arguments.
struct Case {
  ull ullOffset;
  ull ullSize;
  bool bNothing;  // the member's nothing-to-do argument (an empty set, pattern or list, ...)
  int lNull;      // 0: no pointer null; k: the member's k-th pointer null
  bool bInvalid;  // an invalid list
  int lOuts;      // 0: every out-parameter given; 1: none; 2: only the second; 3: only the first
};

// What a call left: its result, its two out-values, the destination (BlockCopyTo), the
// workspace, the object status and whether the list's work fields were written.
struct Outcome {
  int lCode = kNone;
  ull ullFirst = kUnset;
  ull ullSecond = kUnset;
  std::string destination;
  std::string workspace;
  int lStatus = 0;
  bool bListTouched = false;

  bool operator==(const Outcome& o) const {
    return lCode == o.lCode && ullFirst == o.ullFirst && ullSecond == o.ullSecond &&
           destination == o.destination && workspace == o.workspace && lStatus == o.lStatus &&
           bListTouched == o.bListTouched;
  }
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "{code " << o.lCode << ", " << o.ullFirst << ", " << o.ullSecond << ", dest \""
            << o.destination << "\", ws \"" << o.workspace << "\", status " << o.lStatus
            << ", list " << (o.bListTouched ? "touched" : "untouched") << "}";
}

// The arguments a member receives, built from a case.
struct Args {
  const Case& c;
  ull* pullFirst;
  ull* pullSecond;
  unsigned char* pucSecond;
  std::vector<KMemory::SC_BLOCK>& list;
  std::string& destination;

  // The k-th pointer, or null when the case makes it null.
  const void* Ptr(int k, const void* p) const { return c.lNull == k ? nullptr : p; }
  ull Count(ull ullCount) const { return c.bNothing ? 0 : ullCount; }
  KMemory::SC_BLOCK* List() const { return c.lNull == 1 ? nullptr : list.data(); }
  ull ListCount() const { return c.bNothing ? 0 : list.size(); }
};

// The answer of a member whose checks all passed, over the range [o, o + n) of ws (n >= 1,
// the range inside): the out-values and the workspace after.
struct Work {
  ull ullFirst = kUnset;
  ull ullSecond = kUnset;
  std::string workspace;
  std::string destination;
};

struct Member {
  const char* name;
  int lPointers;        // pointers that a case may make null (0 to 2)
  bool bNothing;        // has a nothing-to-do argument
  bool bList;           // takes a list
  int lOuts;            // out-parameters (0 to 2)
  bool bReportSkips;    // all out-parameters null: nothing more happens (the finds)
  ull ullFirstPreset;   // what a given first out-parameter holds on every early return
  ull ullSecondPreset;  // the same for the second
  std::function<int(KMemory&, const Args&)> call;
  std::function<Work(const std::string&, ull, ull)> work;
  // The range must hold this many bytes for anything to happen; a shorter one returns None
  // after SizeToEnd is resolved and before the pointers are looked at.
  ull ullMinSize = 1;
};

// ---------------------------------------------------------------------------------------------
// Models over std::string
// ---------------------------------------------------------------------------------------------

// The pattern and list every block member looks for, the set every set member looks for.
const std::string kPattern = "ca";
const std::string kSet = "xc";
const std::string kReplacement = "ZZZ";

ull FirstIn(const std::string& ws, ull o, ull n, const std::string& what) {
  const size_t i = ws.find(what, o);
  return i != std::string::npos && i + what.size() <= o + n ? i : kMiss;
}

ull FirstOfSet(const std::string& ws, ull o, ull n) {
  const size_t i = ws.find_first_of(kSet, o);
  return i != std::string::npos && i < o + n ? i : kMiss;
}

// Replaces in [o, o + n) every occurrence (without overlap) of what by with; returns how many.
ull ReplaceIn(std::string& ws, ull o, ull n, const std::string& what, const std::string& with) {
  std::string range = ws.substr(o, n);
  std::string out;
  ull ullCount = 0;
  size_t i = 0;
  while (i < range.size()) {
    if (range.compare(i, what.size(), what) == 0) {
      out += with;
      i += what.size();
      ++ullCount;
    } else {
      out += range[i++];
    }
  }
  ws = ws.substr(0, o) + out + ws.substr(o + n);
  return ullCount;
}

// Every byte of [o, o + n) in the set becomes with (or goes when with is empty).
ull ReplaceSetIn(std::string& ws, ull o, ull n, const std::string& set, const std::string& with) {
  ull ullCount = 0;
  std::string out;
  for (ull i = o; i < o + n; ++i) {
    if (set.find(ws[i]) != std::string::npos) {
      out += with;
      ++ullCount;
    } else {
      out += ws[i];
    }
  }
  ws = ws.substr(0, o) + out + ws.substr(o + n);
  return ullCount;
}

Work Changed(std::string ws, ull ullFirst, ull ullSecond = kUnset) {
  Work w;
  w.workspace = std::move(ws);
  w.ullFirst = ullFirst;
  w.ullSecond = ullSecond;
  return w;
}

// ---------------------------------------------------------------------------------------------
// The members
// ---------------------------------------------------------------------------------------------

std::vector<Member> Members() {
  const unsigned char* pSet = reinterpret_cast<const unsigned char*>(kSet.data());
  const void* pPattern = kPattern.data();
  const void* pNew = kReplacement.data();
  std::vector<Member> members;
  auto add = [&](Member m) { members.push_back(std::move(m)); };

  // Finds.
  add({"ByteFind", 0, false, false, 1, true, kMiss, 0,
       [](KMemory& k, const Args& a) {
         return k.ByteFind(a.pullFirst, 'c', a.c.ullOffset, a.c.ullSize);
       },
       [](const std::string& ws, ull o, ull n) { return Changed(ws, FirstIn(ws, o, n, "c")); }});
  add({"BytesFind", 1, true, false, 2, true, kMiss, 0,
       [=](KMemory& k, const Args& a) {
         return k.BytesFind(a.pullFirst, a.pucSecond, a.Ptr(1, pSet), a.Count(kSet.size()),
                            a.c.ullOffset, a.c.ullSize);
       },
       [](const std::string& ws, ull o, ull n) {
         const ull ullAt = FirstOfSet(ws, o, n);
         return Changed(ws, ullAt, ullAt == kMiss ? 0 : static_cast<unsigned char>(ws[ullAt]));
       }});
  add({"BlockFind", 1, true, false, 1, true, kMiss, 0,
       [=](KMemory& k, const Args& a) {
         return k.BlockFind(a.pullFirst, a.Ptr(1, pPattern), a.Count(kPattern.size()),
                            a.c.ullOffset, a.c.ullSize);
       },
       [](const std::string& ws, ull o, ull n) {
         return Changed(ws, FirstIn(ws, o, n, kPattern));
       }});
  add({"BlocksFind", 1, true, true, 2, true, kMiss, 0,
       [](KMemory& k, const Args& a) {
         return k.BlocksFind(a.pullFirst, a.pullSecond, a.List(), a.ListCount(), a.c.ullOffset,
                             a.c.ullSize);
       },
       [](const std::string& ws, ull o, ull n) {
         const ull ullAt = FirstIn(ws, o, n, kPattern);
         return Changed(ws, ullAt, 0);
       }});

  // Counts.
  add({"ByteCountGet", 0, false, false, 1, false, 0, 0,
       [](KMemory& k, const Args& a) {
         return k.ByteCountGet(a.pullFirst, 'c', a.c.ullOffset, a.c.ullSize);
       },
       [](const std::string& ws, ull o, ull n) {
         return Changed(ws, static_cast<ull>(std::count(ws.begin() + o, ws.begin() + o + n, 'c')));
       }});
  add({"BytesCountGet", 1, true, false, 1, false, 0, 0,
       [=](KMemory& k, const Args& a) {
         return k.BytesCountGet(a.pullFirst, a.Ptr(1, pSet), a.Count(kSet.size()), a.c.ullOffset,
                                a.c.ullSize);
       },
       [](const std::string& ws, ull o, ull n) {
         std::string copy = ws;
         return Changed(ws, ReplaceSetIn(copy, o, n, kSet, "?"));
       }});
  add({"BlockCountGet", 1, true, false, 1, false, 0, 0,
       [=](KMemory& k, const Args& a) {
         return k.BlockCountGet(a.pullFirst, a.Ptr(1, pPattern), a.Count(kPattern.size()),
                                a.c.ullOffset, a.c.ullSize);
       },
       [](const std::string& ws, ull o, ull n) {
         std::string copy = ws;
         return Changed(ws, ReplaceIn(copy, o, n, kPattern, ""));
       }});
  add({"BlocksCountGet", 1, true, true, 2, false, 0, 0,
       [](KMemory& k, const Args& a) {
         return k.BlocksCountGet(a.pullFirst, a.pullSecond, a.List(), a.ListCount(), a.c.ullOffset,
                                 a.c.ullSize);
       },
       [](const std::string& ws, ull o, ull n) {
         std::string copy = ws;
         const ull ullCount = ReplaceIn(copy, o, n, kPattern, "");
         return Changed(ws, ullCount, ullCount * kPattern.size());
       }});

  // Substitutions.
  add({"ByteSubstitute", 0, true, false, 1, false, 0, 0,
       [](KMemory& k, const Args& a) {
         return k.ByteSubstitute(a.pullFirst, a.c.bNothing ? 'c' : 'z', 'c', a.c.ullOffset,
                                 a.c.ullSize);
       },
       [](std::string ws, ull o, ull n) {
         const ull ullCount = ReplaceSetIn(ws, o, n, "c", "z");
         return Changed(ws, ullCount);
       }});
  add({"BytesSubstitute", 1, true, false, 1, false, 0, 0,
       [=](KMemory& k, const Args& a) {
         return k.BytesSubstitute(a.pullFirst, 'z', a.Ptr(1, pSet), a.Count(kSet.size()),
                                  a.c.ullOffset, a.c.ullSize);
       },
       [](std::string ws, ull o, ull n) {
         const ull ullCount = ReplaceSetIn(ws, o, n, kSet, "z");
         return Changed(ws, ullCount);
       }});
  add({"BlockSubstitute", 2, true, false, 1, false, 0, 0,
       [=](KMemory& k, const Args& a) {
         return k.BlockSubstitute(a.pullFirst, a.Ptr(2, pNew), kReplacement.size(),
                                  a.Ptr(1, pPattern), a.Count(kPattern.size()), a.c.ullOffset,
                                  a.c.ullSize);
       },
       [](std::string ws, ull o, ull n) {
         const ull ullCount = ReplaceIn(ws, o, n, kPattern, kReplacement);
         return Changed(ws, ullCount);
       }});
  add({"BlocksSubstitute", 2, true, true, 1, false, 0, 0,
       [=](KMemory& k, const Args& a) {
         return k.BlocksSubstitute(a.pullFirst, a.Ptr(2, pNew), kReplacement.size(), a.List(),
                                   a.ListCount(), a.c.ullOffset, a.c.ullSize);
       },
       [](std::string ws, ull o, ull n) {
         const ull ullCount = ReplaceIn(ws, o, n, kPattern, kReplacement);
         return Changed(ws, ullCount);
       }});

  // Content suppressions.
  add({"ByteSuppress", 0, false, false, 1, false, 0, 0,
       [](KMemory& k, const Args& a) {
         return k.ByteSuppress(a.pullFirst, 'c', a.c.ullOffset, a.c.ullSize);
       },
       [](std::string ws, ull o, ull n) {
         const ull ullCount = ReplaceSetIn(ws, o, n, "c", "");
         return Changed(ws, ullCount);
       }});
  add({"BytesSuppress", 1, true, false, 1, false, 0, 0,
       [=](KMemory& k, const Args& a) {
         return k.BytesSuppress(a.pullFirst, a.Ptr(1, pSet), a.Count(kSet.size()), a.c.ullOffset,
                                a.c.ullSize);
       },
       [](std::string ws, ull o, ull n) {
         const ull ullCount = ReplaceSetIn(ws, o, n, kSet, "");
         return Changed(ws, ullCount);
       }});
  add({"BlockSuppress", 1, true, false, 1, false, 0, 0,
       [=](KMemory& k, const Args& a) {
         return k.BlockSuppress(a.pullFirst, a.Ptr(1, pPattern), a.Count(kPattern.size()),
                                a.c.ullOffset, a.c.ullSize);
       },
       [](std::string ws, ull o, ull n) {
         const ull ullCount = ReplaceIn(ws, o, n, kPattern, "");
         return Changed(ws, ullCount);
       }});
  add({"BlocksSuppress", 1, true, true, 2, false, 0, 0,
       [](KMemory& k, const Args& a) {
         return k.BlocksSuppress(a.pullFirst, a.pullSecond, a.List(), a.ListCount(), a.c.ullOffset,
                                 a.c.ullSize);
       },
       [](std::string ws, ull o, ull n) {
         const ull ullCount = ReplaceIn(ws, o, n, kPattern, "");
         return Changed(ws, ullCount, ullCount * kPattern.size());
       }});

  // Copy and fill.
  add({"BlockCopyTo", 1, false, false, 0, false, 0, 0,
       [](KMemory& k, const Args& a) {
         return k.BlockCopyTo(a.c.lNull == 1 ? nullptr : &a.destination[0], a.c.ullOffset,
                              a.c.ullSize);
       },
       [](const std::string& ws, ull o, ull n) {
         Work w = Changed(ws, kUnset);
         w.destination = ws.substr(o, n);
         return w;
       }});
  add({"ByteFill", 0, false, false, 0, false, 0, 0,
       [](KMemory& k, const Args& a) { return k.ByteFill('f', a.c.ullOffset, a.c.ullSize); },
       [](std::string ws, ull o, ull n) {
         ws.replace(o, n, n, 'f');
         return Changed(ws, kUnset);
       }});
  add({"BlockFill", 1, true, false, 0, false, 0, 0,
       [=](KMemory& k, const Args& a) {
         return k.BlockFill(a.Ptr(1, pNew), a.Count(2), a.c.ullOffset, a.c.ullSize);
       },
       [](std::string ws, ull o, ull n) {
         for (ull i = 0; i < n; ++i) ws[o + i] = kReplacement[i % 2];
         return Changed(ws, kUnset);
       }});

  // Space suppression and repeated insertion.
  add({"SpaceSuppress", 0, false, false, 0, false, 0, 0,
       [](KMemory& k, const Args& a) { return k.SpaceSuppress(a.c.ullOffset, a.c.ullSize); },
       [](std::string ws, ull o, ull n) {
         ws.erase(o, n);
         return Changed(ws, kUnset);
       }});
  Member each = {"BlockInsertEach",
                 1,
                 true,
                 false,
                 1,
                 false,
                 0,
                 0,
                 [=](KMemory& k, const Args& a) {
                   return k.BlockInsertEach(a.pullFirst, a.Ptr(1, pNew), 2, a.c.bNothing ? 0 : 3, 0,
                                            a.c.ullOffset, a.c.ullSize);
                 },
                 [](std::string ws, ull o, ull n) {
                   std::string out = ws.substr(0, o);
                   for (ull i = 0; i < n; ++i) {
                     out += ws[o + i];
                     if ((i + 1) % 3 == 0) out += kReplacement.substr(0, 2);
                   }
                   out += ws.substr(o + n);
                   return Changed(out, n / 3);
                 }};
  each.ullMinSize = 3;
  add(each);
  Member suppressEach = {"SpaceSuppressEach",
                         0,
                         true,
                         false,
                         1,
                         false,
                         0,
                         0,
                         [](KMemory& k, const Args& a) {
                           return k.SpaceSuppressEach(a.pullFirst, 1, a.c.bNothing ? 0 : 2, 0,
                                                      a.c.ullOffset, a.c.ullSize);
                         },
                         [](std::string ws, ull o, ull n) {
                           std::string out = ws.substr(0, o);
                           for (ull i = 0; i < n; ++i) {
                             if ((i + 1) % 3 != 0) out += ws[o + i];
                           }
                           out += ws.substr(o + n);
                           return Changed(out, n / 3);
                         }};
  suppressEach.ullMinSize = 3;
  add(suppressEach);
  return members;
}

// ---------------------------------------------------------------------------------------------
// The stated order
// ---------------------------------------------------------------------------------------------

// What the member must leave for the case on the workspace ws (bFree: a free object).
Outcome Expected(const Member& m, const Case& c, const std::string& ws, bool bFree) {
  Outcome o;
  o.workspace = ws;
  o.lStatus = bFree ? KMemory::ObjectStatus_Free : KMemory::ObjectStatus_Enable;
  o.destination = std::string(16, '#');
  const bool bFirstGiven = m.lOuts >= 1 && (c.lOuts == 0 || c.lOuts == 3);
  const bool bSecondGiven = m.lOuts >= 2 && (c.lOuts == 0 || c.lOuts == 2);
  if (bFirstGiven) o.ullFirst = m.ullFirstPreset;
  if (bSecondGiven) o.ullSecond = m.ullSecondPreset;

  const ull ullWs = ws.size();
  ull ullSize = c.ullSize;
  if (c.bNothing) return o;
  if (ullSize == kToEnd) {
    if (c.ullOffset > ullWs) {
      o.lCode = kOffsetLimit;
      return o;
    }
    ullSize = ullWs - c.ullOffset;
  }
  if (ullSize < m.ullMinSize) return o;
  if (c.lNull != 0 || c.bInvalid) {
    o.lCode = kParameter;
    return o;
  }
  if (c.ullOffset >= ullWs || ullSize > ullWs - c.ullOffset) {
    o.lCode = kOffsetLimit;
    return o;
  }
  if (m.bReportSkips && !bFirstGiven && !bSecondGiven) return o;

  const Work w = m.work(ws, c.ullOffset, ullSize);
  o.workspace = w.workspace;
  if (o.workspace.empty()) o.lStatus = KMemory::ObjectStatus_Empty;
  if (bFirstGiven) o.ullFirst = w.ullFirst;
  if (bSecondGiven) o.ullSecond = w.ullSecond;
  if (!w.destination.empty()) o.destination.replace(0, w.destination.size(), w.destination);
  o.bListTouched = m.bList;
  return o;
}

Outcome Call(const Member& m, const Case& c, const std::string& ws, bool bFree) {
  KMemory kMem;
  if (!bFree) {
    kMem.SizeSet(ws.size());
    for (size_t i = 0; i < ws.size(); ++i) kMem[i] = static_cast<unsigned char>(ws[i]);
  }
  std::vector<KMemory::SC_BLOCK> list = {{kPattern.data(), kPattern.size()},
                                         {nullptr, 0},
                                         {"zzzz", 4},
                                         {c.bInvalid ? nullptr : "qq", 2}};
  for (KMemory::SC_BLOCK& block : list) {
    block.ullBlockMatched = kMarked;
    block.lBlockStatus = KMemory::BlockStatus_Partial;
  }
  std::string destination(16, '#');
  ull ullFirst = kUnset;
  ull ullSecond = kUnset;
  unsigned char ucSecond = 0x5a;
  const bool bFirstGiven = c.lOuts == 0 || c.lOuts == 3;
  const bool bSecondGiven = c.lOuts == 0 || c.lOuts == 2;
  const Args args = {c,
                     bFirstGiven ? &ullFirst : nullptr,
                     bSecondGiven ? &ullSecond : nullptr,
                     bSecondGiven ? &ucSecond : nullptr,
                     list,
                     destination};
  Outcome o;
  o.lCode = m.call(kMem, args);
  o.ullFirst = ullFirst;
  o.ullSecond = ullSecond;
  if (bSecondGiven && ucSecond != 0x5a) o.ullSecond = ucSecond;
  // A member with a byte out-value reports it through ucSecond; the stand-in otherwise
  // stays as it was.
  if (m.lOuts < 2) o.ullSecond = kUnset;
  if (m.lOuts < 1) o.ullFirst = kUnset;
  o.destination = destination;
  const unsigned char* p = kMem.PointerUCharGet(0);
  o.workspace = p == nullptr ? std::string() : std::string(p, p + kMem.SizeGet());
  o.lStatus = kMem.ObjectStatusGet();
  o.bListTouched = false;
  for (const KMemory::SC_BLOCK& block : list) {
    if (block.ullBlockMatched != kMarked || block.lBlockStatus != KMemory::BlockStatus_Partial) {
      o.bListTouched = true;
    }
  }
  return o;
}

TEST(RangeChecks, EveryMemberFollowsTheStatedOrder) {
  struct {
    const char* name;
    ull ullOffset, ullSize;
  } const ranges[] = {
      {"zero length", 2, 0},
      {"zero length past the end", 100, 0},
      {"SizeToEnd at the end", 11, kToEnd},
      {"SizeToEnd past the end", 12, kToEnd},
      {"SizeToEnd from the start", 0, kToEnd},
      {"SizeToEnd from inside", 4, kToEnd},
      {"inside", 1, 7},
      {"short inside", 3, 2},
      {"overruns the end", 8, 4},
      {"starts at the end", 11, 1},
      {"starts past the end", 12, 1},
      {"end passes 2^64 - 1", 2, kToEnd - 1},
  };
  const std::string kWorkspace = "abcabcaxcab";  // 11 bytes
  // The repeated insertion reports its sizes on the debug channel; they are not checked here.
  kmemory_test::DebugCapture capture;
  const std::vector<Member> members = Members();
  for (const Member& m : members) {
    for (bool bFree : {false, true}) {
      const std::string ws = bFree ? std::string() : kWorkspace;
      for (const auto& r : ranges) {
        for (bool bNothing : {false, true}) {
          if (bNothing && !m.bNothing) continue;
          for (int lNull = 0; lNull <= m.lPointers; ++lNull) {
            for (bool bInvalid : {false, true}) {
              if (bInvalid && !m.bList) continue;
              for (int lOuts = 0; lOuts <= (m.lOuts == 2 ? 3 : m.lOuts); ++lOuts) {
                const Case c = {r.ullOffset, r.ullSize, bNothing, lNull, bInvalid, lOuts};
                SCOPED_TRACE(testing::Message()
                             << m.name << (bFree ? " free, " : ", ") << r.name
                             << (bNothing ? ", nothing to do" : "") << ", null " << lNull
                             << (bInvalid ? ", invalid list" : "") << ", outs " << lOuts);
                EXPECT_EQ(Call(m, c, ws, bFree), Expected(m, c, ws, bFree));
              }
            }
          }
        }
      }
    }
  }
}

}  // namespace
