// Typed access: the unchecked typed pointers and operator[], and the checked typed values in
// either byte order.

#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "fuzz_operations.h"

namespace kmemory_fuzz {

void OpTypedAccess(Input& in, int i) {
  g_operation = "typed access";
  KMemory& k = Obj(i);
  const ull S = g_model[i].Size();
  // Addresses are compared as integers: nothing here is dereferenced.
  const uintptr_t uBase = reinterpret_cast<uintptr_t>(k.PointerGet());
  const ull ullIndex = in.Bit() ? HugeValue(in) : in.U16() % (S + 16);
  auto At = [&](uintptr_t uWidth) { return uBase + static_cast<uintptr_t>(ullIndex) * uWidth; };
  auto Address = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
  Expect(Address(k.PointerVoidGet(ullIndex)) == At(1), "PointerVoidGet");
  Expect(Address(k.PointerCharGet(ullIndex)) == At(1), "PointerCharGet");
  Expect(Address(k.PointerUCharGet(ullIndex)) == At(1), "PointerUCharGet");
  Expect(Address(k.PointerWCharGet(ullIndex)) == At(2), "PointerWCharGet");
  Expect(Address(k.PointerShortGet(ullIndex)) == At(2), "PointerShortGet");
  Expect(Address(k.PointerUShortGet(ullIndex)) == At(2), "PointerUShortGet");
  Expect(Address(k.PointerIntGet(ullIndex)) == At(sizeof(int)), "PointerIntGet");
  Expect(Address(k.PointerUIntGet(ullIndex)) == At(sizeof(unsigned)), "PointerUIntGet");
  Expect(Address(k.PointerLongGet(ullIndex)) == At(4), "PointerLongGet");
  Expect(Address(k.PointerULongGet(ullIndex)) == At(4), "PointerULongGet");
  Expect(Address(k.PointerLongLongGet(ullIndex)) == At(8), "PointerLongLongGet");
  Expect(Address(k.PointerULongLongGet(ullIndex)) == At(8), "PointerULongLongGet");
  Expect(Address(k(ullIndex)) == At(1), "operator()");
  if (ullIndex < S) {
    // A byte written through operator[] and one element read back through its typed pointer.
    const unsigned char ucByte = GenByte(in);
    k[ullIndex] = ucByte;
    g_model[i].v[ullIndex] = ucByte;
    Expect(*k.PointerUCharGet(ullIndex) == ucByte, "operator[] and PointerUCharGet");
    if (ullIndex % 8 == 0 && ullIndex + 8 <= S) {
      ull ullValue;
      memcpy(&ullValue, &g_model[i].v[ullIndex], 8);
      Expect(*k.PointerULongLongGet(ullIndex / 8) == ullValue, "PointerULongLongGet's element");
    }
  }
  CheckUnchanged(i, "typed access");
}

// The unsigned integer of a value's width, to hold its bits.
template <size_t N>
struct BitsOf;
template <>
struct BitsOf<1> {
  typedef uint8_t Type;
};
template <>
struct BitsOf<2> {
  typedef uint16_t Type;
};
template <>
struct BitsOf<4> {
  typedef uint32_t Type;
};
template <>
struct BitsOf<8> {
  typedef uint64_t Type;
};

// One checked value of type T: a Get (sometimes with nowhere to store) or a Set, at an offset
// near the end, at any offset or past the end, in either byte order or in one that is neither.
template <typename T>
void OpValueOf(Input& in, int i, int (KMemory::*pGet)(T*, ull, int) const,
               int (KMemory::*pSet)(T, ull, int), const char* pszGet, const char* pszSet) {
  typedef typename BitsOf<sizeof(T)>::Type Bits;
  constexpr size_t N = sizeof(T);
  const ull S = g_model[i].Size();
  const ull ullOffset = in.Bit() ? GenOffset(in, S) : (S >= N ? S - N : 0) + in.U8() % 3;
  const unsigned char ucOrder = in.U8() % 8;
  const int lOrder = ucOrder < 3    ? KMemory::ByteOrder_Little
                     : ucOrder < 6  ? KMemory::ByteOrder_Big
                     : ucOrder == 6 ? 2
                                    : -1;
  const bool bOrderKnown = lOrder == KMemory::ByteOrder_Little || lOrder == KMemory::ByteOrder_Big;
  const bool bFits = ullOffset <= S && N <= S - ullOffset;
  // The byte of the value's k-th lowest eight bits is at ullOffset + At(k).
  auto At = [&](size_t k) {
    return static_cast<size_t>(ullOffset) + (lOrder == 1 ? N - 1 - k : k);
  };
  if (in.Bit()) {
    const bool bNull = in.U8() % 16 == 0;
    // The value is stored in the caller's storage, or (one call in four) in an aligned slot of
    // the workspace, which may lie on the bytes read: it must still receive their value.
    const bool bInWorkspace = !bNull && in.U8() % 4 == 0 && S >= N && g_model[i].unknown.empty();
    const size_t uSlot = bInWorkspace ? (in.U16() % static_cast<size_t>(S / N)) * N : 0;
    T value;
    memset(&value, 0xA5, sizeof(value));
    T* pValue = bNull          ? nullptr
                : bInWorkspace ? reinterpret_cast<T*>(Obj(i).PointerUCharGet(uSlot))
                               : &value;
    Describe("%s at %llu, order %d, into %s %zu", pszGet, ullOffset, lOrder,
             bInWorkspace ? "the workspace at" : "the caller's storage", uSlot);
    const int lResult = (Obj(i).*pGet)(pValue, ullOffset, lOrder);
    const int lExpected = bNull || !bOrderKnown ? kParameter : bFits ? kNone : kOffsetLimit;
    Expect(lResult == lExpected, "the result of a checked Get");
    if (!bNull) {
      Bits want = 0;
      if (lExpected == kNone) {
        for (size_t k = 0; k < N; ++k)
          want |= static_cast<Bits>(Bits{g_model[i].v[At(k)]} << (8 * k));
      }
      Bits got;
      memcpy(&got, pValue, N);
      Expect(got == want, "the value a checked Get stored");
      if (bInWorkspace) memcpy(&g_model[i].v[uSlot], &want, N);
    }
  } else {
    Bits bits = 0;
    for (size_t k = 0; k < N; ++k) bits |= static_cast<Bits>(Bits{in.U8()} << (8 * k));
#if defined(__i386__) && !defined(__SSE2_MATH__)
    // A float or double passed by value goes through the x87 unit here, which quiets a
    // signaling NaN before the member sees it: only quiet NaNs are passed.
    if (std::is_floating_point<T>::value) {
      const int kMantissaBits = N == 4 ? 23 : 52;
      const Bits kExponent =
          static_cast<Bits>(((Bits{1} << (8 * N - 1 - kMantissaBits)) - 1) << kMantissaBits);
      const Bits kQuiet = static_cast<Bits>(Bits{1} << (kMantissaBits - 1));
      if ((bits & kExponent) == kExponent && (bits & (kQuiet - 1 + kQuiet)) != 0) bits |= kQuiet;
    }
#endif
    T value;
    memcpy(&value, &bits, N);
    g_operation = pszSet;
    const int lResult = (Obj(i).*pSet)(value, ullOffset, lOrder);
    const int lExpected = !bOrderKnown ? kParameter : bFits ? kNone : kOffsetLimit;
    Expect(lResult == lExpected, "the result of a checked Set");
    if (lExpected == kNone) {
      for (size_t k = 0; k < N; ++k)
        g_model[i].v[At(k)] = static_cast<unsigned char>(bits >> (8 * k));
      // Set then Get round-trips in the same order; the other order reads the bytes reversed.
      Bits reversed = 0;
      for (size_t k = 0; k < N; ++k)
        reversed = static_cast<Bits>((reversed << 8) | ((bits >> (8 * k)) & 0xFF));
      for (const int lReadOrder : {lOrder, 1 - lOrder}) {
        T back;
        Expect((Obj(i).*pGet)(&back, ullOffset, lReadOrder) == kNone, "a Get after a Set");
        Bits backBits;
        memcpy(&backBits, &back, N);
        Expect(backBits == (lReadOrder == lOrder ? bits : reversed),
               lReadOrder == lOrder ? "a Set then Get round trip" : "a Get in the other order");
      }
    }
  }
  CheckUnchanged(i, "the bytes after a checked value");
}

// One checked-value operation of type T, named Value<Name>Get and Value<Name>Set.
#define KMEMORY_FUZZ_VALUE(T, Name)                                                                \
  OpValueOf<T>(in, i, &KMemory::Value##Name##Get, &KMemory::Value##Name##Set, "Value" #Name "Get", \
               "Value" #Name "Set")

void OpValue(Input& in, int i) {
  switch (in.U8() % 10) {
    case 0:
      KMEMORY_FUZZ_VALUE(uint8_t, UInt8);
      break;
    case 1:
      KMEMORY_FUZZ_VALUE(int8_t, Int8);
      break;
    case 2:
      KMEMORY_FUZZ_VALUE(uint16_t, UInt16);
      break;
    case 3:
      KMEMORY_FUZZ_VALUE(int16_t, Int16);
      break;
    case 4:
      KMEMORY_FUZZ_VALUE(uint32_t, UInt32);
      break;
    case 5:
      KMEMORY_FUZZ_VALUE(int32_t, Int32);
      break;
    case 6:
      KMEMORY_FUZZ_VALUE(uint64_t, UInt64);
      break;
    case 7:
      KMEMORY_FUZZ_VALUE(int64_t, Int64);
      break;
    case 8:
      KMEMORY_FUZZ_VALUE(float, Float);
      break;
    default:
      KMEMORY_FUZZ_VALUE(double, Double);
      break;
  }
}

#undef KMEMORY_FUZZ_VALUE

}  // namespace kmemory_fuzz
