// Where diagnostic messages go: the process-wide debug-output channel, or a receiver that a
// caller passes with one call. Each send is one message. Implementation details of k_memory;
// not exported.

#ifndef K_MEMORY_SRC_DIAGNOSTICS_DEBUG_OUTPUT_H_
#define K_MEMORY_SRC_DIAGNOSTICS_DEBUG_OUTPUT_H_

namespace kmemory_internal {

// Sends a narrow string to the channel as it is. A null string sends nothing.
void DebugOutputA(const char* pszMessage);

// Sends a wide string to the channel (off Windows, converted to UTF-8). A null string sends
// nothing.
void DebugOutputW(const wchar_t* pszMessage);

// A function that takes one UTF-8 message: the channel's receiver off Windows, or a caller's.
typedef void (*Utf8Receiver)(const char* pszMessage, void* pContext);

// Converts pszMessage to UTF-8 in a heap buffer and hands it to pfnReceiver in one call.
// Characters that are no Unicode scalar value (a lone surrogate, beyond U+10FFFF) become
// U+FFFD; where wchar_t has 16 bits a surrogate pair gives its one character. A heap that
// refuses the buffer sends nothing. REQUIRES: pszMessage and pfnReceiver are not null.
void Utf8Send(const wchar_t* pszMessage, Utf8Receiver pfnReceiver, void* pContext);

// The destination of a series of messages, narrow and wide; every dump writes through one.
class MessageSink {
 public:
  virtual void Narrow(const char* pszMessage) const = 0;
  virtual void Wide(const wchar_t* pszMessage) const = 0;

 protected:
  ~MessageSink() = default;
};

// The process-wide channel: DebugOutputA and DebugOutputW.
class ChannelSink final : public MessageSink {
 public:
  void Narrow(const char* pszMessage) const override { DebugOutputA(pszMessage); }
  void Wide(const wchar_t* pszMessage) const override { DebugOutputW(pszMessage); }
};

// A caller's receiver: narrow text as it is, wide text as UTF-8 (Utf8Send), one call per
// message. A null receiver sends nothing.
class ReceiverSink final : public MessageSink {
 public:
  ReceiverSink(Utf8Receiver pfnReceiver, void* pContext)
      : m_pfnReceiver(pfnReceiver), m_pContext(pContext) {}
  void Narrow(const char* pszMessage) const override {
    if (m_pfnReceiver != nullptr && pszMessage != nullptr) m_pfnReceiver(pszMessage, m_pContext);
  }
  void Wide(const wchar_t* pszMessage) const override {
    if (m_pfnReceiver != nullptr && pszMessage != nullptr) {
      Utf8Send(pszMessage, m_pfnReceiver, m_pContext);
    }
  }

 private:
  Utf8Receiver m_pfnReceiver;
  void* m_pContext;
};

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_DIAGNOSTICS_DEBUG_OUTPUT_H_
