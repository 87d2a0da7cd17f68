// The typed writers of diagnostic messages.

#include "diagnostics/message_text.h"

#include <assert.h>
#include <stdint.h>

namespace kmemory_internal {

// Every writer here reaches the buffer through Char, so its one bounds test and terminator cover
// them all. Numbers are split from the lowest digit up into a local array, then sent out in
// reverse.
MessageText& MessageText::Char(wchar_t cChar) {
  assert(m_uLength + 1 < kCapacity);
  // Leaves room for the terminator: at length 510 a character still fits, at 511 it is dropped.
  if (m_uLength + 1 < kCapacity) {
    m_szText[m_uLength++] = cChar;
    m_szText[m_uLength] = L'\0';
  }
  return *this;
}

MessageText& MessageText::Text(const wchar_t* pszText) {
  if (pszText == nullptr) return *this;
  for (const wchar_t* p = pszText; *p != L'\0'; ++p) Char(*p);
  return *this;
}

MessageText& MessageText::Decimal(unsigned long long ullValue) {
  wchar_t szDigits[20];  // 2^64 - 1 has 20 decimal digits
  int lDigits = 0;
  // The body runs before the test, so that zero still yields one digit.
  do {
    szDigits[lDigits++] = static_cast<wchar_t>(L'0' + ullValue % 10);
    ullValue /= 10;
  } while (ullValue != 0);
  while (lDigits != 0) Char(szDigits[--lDigits]);
  return *this;
}

MessageText& MessageText::Decimal(int lValue) {
  if (lValue >= 0) return Decimal(static_cast<unsigned long long>(lValue));
  Char(L'-');
  // The magnitude in unsigned arithmetic, so that INT_MIN needs no negation of an int.
  return Decimal(0ull - static_cast<unsigned long long>(static_cast<long long>(lValue)));
}

MessageText& MessageText::Hexa(unsigned long long ullValue, int lMinDigits) {
  static const wchar_t kHexaDigits[] = L"0123456789ABCDEF";
  // Sixteen digits of four bits each hold any 64-bit value.
  wchar_t szDigits[16];
  int lDigits = 0;
  do {
    szDigits[lDigits++] = kHexaDigits[ullValue & 0x0F];
    ullValue >>= 4;
  } while (ullValue != 0);
  // Padding goes first: 0x1F with lMinDigits 8 gives six zeros, then 1F. A longer number is never
  // cut.
  for (int k = lDigits; k < lMinDigits; ++k) Char(L'0');
  while (lDigits != 0) Char(szDigits[--lDigits]);
  return *this;
}

MessageText& MessageText::Pointer(const void* pAddress) {
  return Hexa(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pAddress)),
              static_cast<int>(2 * sizeof(void*)));
}

}  // namespace kmemory_internal
