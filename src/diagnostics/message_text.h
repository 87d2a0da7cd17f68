// The few typed writers that build the library's diagnostic messages: literal text, decimal
// numbers, fixed-width upper-case hexadecimal, pointers and single characters, appended to one
// wide message of bounded length. Implementation details of k_memory; not exported.

#ifndef K_MEMORY_SRC_DIAGNOSTICS_MESSAGE_TEXT_H_
#define K_MEMORY_SRC_DIAGNOSTICS_MESSAGE_TEXT_H_

#include <stddef.h>

namespace kmemory_internal {

// One message under construction, held on the caller's stack. Every writer appends and returns
// the message, so a line reads as a chain. The library's messages are far shorter than the
// capacity; a writer that would pass it stops at the last character that fits (asserted in
// debug builds), so the text is always terminated and nothing is written outside it.
class MessageText {
 public:
  static constexpr size_t kCapacity = 512;  // characters, the terminating null included

  MessageText() : m_uLength(0) { m_szText[0] = L'\0'; }
  MessageText(const MessageText&) = delete;
  MessageText& operator=(const MessageText&) = delete;

  // The string as it is; a null string appends nothing.
  MessageText& Text(const wchar_t* pszText);
  // One character.
  MessageText& Char(wchar_t cChar);
  // A number in decimal, as few digits as it needs, a leading '-' for a negative one.
  MessageText& Decimal(unsigned long long ullValue);
  MessageText& Decimal(int lValue);
  // A number in upper-case hexadecimal, zero-padded to at least lMinDigits digits.
  MessageText& Hexa(unsigned long long ullValue, int lMinDigits);
  // An address in upper-case hexadecimal, zero-padded to the pointer's width (8 or 16 digits).
  MessageText& Pointer(const void* pAddress);

  const wchar_t* Get() const { return m_szText; }
  size_t Length() const { return m_uLength; }

 private:
  wchar_t m_szText[kCapacity];
  size_t m_uLength;
};

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_DIAGNOSTICS_MESSAGE_TEXT_H_
