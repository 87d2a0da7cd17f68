// kmem: result lines.

#include "output.h"

#include <stdio.h>

#include "failure.h"
#include "file_io.h"

namespace kmem {

namespace {
constexpr size_t kFlushSize = 1 << 16;
}  // namespace

std::string JsonString(const std::string& sText) {
  std::string sOut = "\"";
  for (const char c : sText) {
    const unsigned char uc = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      sOut += '\\';
      sOut += c;
    } else if (uc < 0x20) {
      char szEscape[8];
      snprintf(szEscape, sizeof(szEscape), "\\u%04x", uc);
      sOut += szEscape;
    } else {
      sOut += c;
    }
  }
  return sOut + "\"";
}

ResultWriter::~ResultWriter() {
  try {
    Flush();
  } catch (const Failure&) {
  }
}

void ResultWriter::Append(const char* pszText) {
  m_sBuffer += pszText;
  if (m_sBuffer.size() >= kFlushSize) Flush();
}

void ResultWriter::HitWrite(const Hit& hit, bool bList, bool bSet, bool bHex) {
  char szLine[96];
  if (m_bJson) {
    if (bSet) {
      snprintf(szLine, sizeof(szLine), "{\"offset\":%llu,\"byte\":%u}\n", hit.ullOffset,
               static_cast<unsigned>(hit.ucByte));
    } else if (bList) {
      snprintf(szLine, sizeof(szLine), "{\"offset\":%llu,\"index\":%llu}\n", hit.ullOffset,
               hit.ullIndex);
    } else {
      snprintf(szLine, sizeof(szLine), "{\"offset\":%llu}\n", hit.ullOffset);
    }
  } else {
    const int lUsed = snprintf(szLine, sizeof(szLine), bHex ? "0x%llX" : "%llu", hit.ullOffset);
    const size_t uUsed = static_cast<size_t>(lUsed);
    if (bSet) {
      snprintf(szLine + uUsed, sizeof(szLine) - uUsed, " %02X\n",
               static_cast<unsigned>(hit.ucByte));
    } else if (bList) {
      snprintf(szLine + uUsed, sizeof(szLine) - uUsed, " %llu\n", hit.ullIndex);
    } else {
      snprintf(szLine + uUsed, sizeof(szLine) - uUsed, "\n");
    }
  }
  Append(szLine);
}

void ResultWriter::Field(const char* pszName, unsigned long long ullValue) {
  FieldWrite(pszName, std::to_string(ullValue), true);
}

void ResultWriter::Field(const char* pszName, const std::string& sValue) {
  FieldWrite(pszName, sValue, false);
}

void ResultWriter::Text(const std::string& sLine) { Append(sLine.c_str()); }

void ResultWriter::FieldWrite(const char* pszName, const std::string& sText, bool bNumber) {
  std::string sPart;
  if (m_bJson) {
    sPart = (m_bLineOpen ? "," : "{") + JsonString(pszName) + ":" +
            (bNumber ? sText : JsonString(sText));
  } else {
    sPart = std::string(m_bLineOpen ? "\n" : "") + pszName + ": " + sText;
  }
  m_bLineOpen = true;
  Append(sPart.c_str());
}

void ResultWriter::LineEnd() {
  if (!m_bLineOpen) return;
  Append(m_bJson ? "}\n" : "\n");
  m_bLineOpen = false;
}

void ResultWriter::Flush() {
  if (m_sBuffer.empty()) return;
  const std::string sOut = std::move(m_sBuffer);
  m_sBuffer.clear();
  StandardOutputWrite(sOut.data(), sOut.size());
}

}  // namespace kmem
