// The entry point of the k_memory DLL. The library keeps no state of its own and needs no
// initialisation, so loading and unloading have nothing to do: every notification reports
// success.

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*hInstance*/, DWORD /*dwReason*/, LPVOID /*pReserved*/) {
  return TRUE;
}
