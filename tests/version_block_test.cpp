// The version block and the export table of the Windows DLL, read back from the loaded module
// with the system's own API. Only the Windows shared build carries them.

#if defined(_WIN32) && !defined(KMEMORY_STATIC)

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "k_memory.h"

namespace {

// The library's file name and stem as the build named them (k_memory_udd32.dll, ...).
const char kFileName[] = KMEMORY_TEST_LIBRARY_FILE_NAME;

#if defined(NDEBUG)
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif

// Widens char by char without a code page, which is right for ASCII text such as file names and
// version digits.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// SetUp copies the version resource of the loaded DLL into m_block before each test. Query hands
// out pointers into that buffer, so they stay valid only while the fixture lives and m_block is
// not resized.
class VersionBlock : public testing::Test {
 protected:
  void SetUp() override {
    // This finds a module that is already in the process and takes no reference on it, so there is
    // nothing to release afterwards.
    m_hModule = GetModuleHandleA(kFileName);
    ASSERT_NE(m_hModule, nullptr) << kFileName << " is not loaded";
    wchar_t cszPath[MAX_PATH] = {};
    // Asking the module for its path makes the version calls below read the very file that was
    // loaded, not another of the same name.
    ASSERT_GT(GetModuleFileNameW(m_hModule, cszPath, MAX_PATH), 0u);
    const DWORD dwSize = GetFileVersionInfoSizeW(cszPath, nullptr);
    ASSERT_GT(dwSize, 0u) << "the library carries no version block";
    m_block.resize(dwSize);
    ASSERT_TRUE(GetFileVersionInfoW(cszPath, 0, dwSize, m_block.data()));
  }

  // The value under a sub-block path, or null.
  const void* Query(const wchar_t* pszPath, UINT* puLength = nullptr) {
    void* pValue = nullptr;
    UINT uLength = 0;
    // The length is in bytes for the root block and the translation table, but in characters for a
    // string value. On failure *puLength is left as it was.
    if (!VerQueryValueW(m_block.data(), pszPath, &pValue, &uLength)) return nullptr;
    if (puLength != nullptr) *puLength = uLength;
    return pValue;
  }

  std::wstring Text(const std::wstring& name) {
    // The key is language 040C followed by code page 04E4, and 0x04E4 is 1252. It has to agree
    // with the Translation pair tested below, or each text comes back as missing.
    const std::wstring path = L"\\StringFileInfo\\040C04E4\\" + name;
    const wchar_t* pszValue = static_cast<const wchar_t*>(Query(path.c_str()));
    // The placeholder turns an absent text into a readable mismatch, where building a wstring from
    // null would be undefined.
    return pszValue != nullptr ? std::wstring(pszValue) : std::wstring(L"(missing)");
  }

  HMODULE m_hModule = nullptr;
  std::vector<unsigned char> m_block;
};

TEST_F(VersionBlock, FixedPartGivesTheVersionAndTheKindOfFile) {
  UINT uLength = 0;
  const VS_FIXEDFILEINFO* pInfo = static_cast<const VS_FIXEDFILEINFO*>(Query(L"\\", &uLength));
  ASSERT_NE(pInfo, nullptr);
  ASSERT_GE(uLength, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(pInfo->dwSignature, 0xFEEF04BDu);
  const KMemory kMem;
  // The major number fills the high word and the minor the low one: 1.2 would give 0x00010002.
  const DWORD dwMs =
      static_cast<DWORD>(kMem.VersionMajorGet()) << 16 | static_cast<DWORD>(kMem.VersionMinorGet());
  const DWORD dwLs = static_cast<DWORD>(kMem.VersionRevisionGet()) << 16 | 1u;  // build 1
  EXPECT_EQ(pInfo->dwFileVersionMS, dwMs);
  EXPECT_EQ(pInfo->dwFileVersionLS, dwLs);
  EXPECT_EQ(pInfo->dwProductVersionMS, dwMs);
  EXPECT_EQ(pInfo->dwProductVersionLS, dwLs);
  // A flag bit counts only where the mask declares it valid, hence both are applied before the
  // comparison.
  EXPECT_EQ((pInfo->dwFileFlags & pInfo->dwFileFlagsMask & VS_FF_DEBUG) != 0, kDebugBuild);
  EXPECT_EQ(pInfo->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(pInfo->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST_F(VersionBlock, TextsAreFrenchWithCodePage1252AndNameThisLibrary) {
  UINT uLength = 0;
  const WORD* pwTranslation =
      static_cast<const WORD*>(Query(L"\\VarFileInfo\\Translation", &uLength));
  ASSERT_NE(pwTranslation, nullptr);
  // Exactly one language and code page pair, two WORDs or 4 bytes, so the indexes 0 and 1 below
  // are in range.
  ASSERT_EQ(uLength, 2 * sizeof(WORD));
  EXPECT_EQ(pwTranslation[0], 0x040C);
  EXPECT_EQ(pwTranslation[1], 1252);

  const std::wstring version = Widen(std::to_string(KMEMORY_TEST_VERSION_MAJOR) + "." +
                                     std::to_string(KMEMORY_TEST_VERSION_MINOR) + "." +
                                     std::to_string(KMEMORY_TEST_VERSION_REVISION));
  const std::wstring fileName = Widen(kFileName);
  // Cuts at the last dot: k_memory_udd32.dll gives k_memory_udd32.
  const std::wstring stem = fileName.substr(0, fileName.rfind(L'.'));
  EXPECT_EQ(Text(L"FileVersion"), version);
  EXPECT_EQ(Text(L"ProductVersion"), version);
  EXPECT_EQ(Text(L"OriginalFilename"), fileName);
  EXPECT_EQ(Text(L"InternalName"), stem);
  for (const wchar_t* pszName :
       {L"FileDescription", L"ProductName", L"CompanyName", L"LegalCopyright"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(pszName)));
    const std::wstring text = Text(pszName);
    // A missing text fails here too, since the placeholder from Text does not contain the
    // library's name.
    EXPECT_NE(text.find(L"k_memory"), std::wstring::npos) << testing::PrintToString(text);
    EXPECT_EQ(text.find(L"k_version"), std::wstring::npos) << testing::PrintToString(text);
  }
}

TEST_F(VersionBlock, ExportTableRecordsTheFileName) {
  // A module handle is the address where the image is mapped, so the relative addresses in its
  // headers become pointers by adding pBase.
  const unsigned char* pBase = reinterpret_cast<const unsigned char*>(m_hModule);
  const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
  const IMAGE_NT_HEADERS* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& exports =
      pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  // A zero address means no export table. Going on would read the DOS header at pBase as if it
  // were one.
  ASSERT_NE(exports.VirtualAddress, 0u);
  const IMAGE_EXPORT_DIRECTORY* pExports =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(pBase + exports.VirtualAddress);
  // The name comes from inside the image, so it would not follow a later renaming of the file on
  // disk.
  EXPECT_STREQ(reinterpret_cast<const char*>(pBase + pExports->Name), kFileName);
  EXPECT_GT(pExports->NumberOfNames, 0u);
}

}  // namespace

#endif
