// A bounded formatter for wide format strings that reads them the way the Windows C runtime
// does, so that the library's diagnostic text is the same on every platform. The C library
// elsewhere reads some conversions differently (glibc's wide printf knows no "%I64u" and its
// "%s" takes a narrow string). Implementation details of k_memory; not exported.

#ifndef K_MEMORY_SRC_DIAGNOSTICS_WIDE_FORMAT_H_
#define K_MEMORY_SRC_DIAGNOSTICS_WIDE_FORMAT_H_

#include <stdarg.h>
#include <stddef.h>

namespace kmemory_internal {

// Expands pszFormat with its values into pszBuffer, which holds uCapacity wide characters
// (uCapacity >= 1), and always terminates it. Returns the number of characters written without
// the terminating null, or -1 when the text and its null do not fit (pszBuffer then holds the
// text cut to uCapacity - 1 characters).
//
// The dialect is that of the Windows runtime's wide printf family: flags "-+ #0", a width and
// a precision (numbers or "*"), the size prefixes "I64", "I32", "I", "ll", "l", "h", "hh", "w"
// and the conversions d i u o x X c C s S p and %. In a wide format "%s" and "%c" take a
// wide string and a wide character, "%S" and "%C" (or "%hs", "%hc") narrow ones; "%p" prints
// a pointer in upper-case hexadecimal zero-padded to the pointer's width; a null string
// prints as "(null)". An unknown conversion is copied as it stands.
int FormatWide(wchar_t* pszBuffer, size_t uCapacity, const wchar_t* pszFormat, va_list args);

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_DIAGNOSTICS_WIDE_FORMAT_H_
