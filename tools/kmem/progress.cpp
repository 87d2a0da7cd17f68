// kmem: the progress bar.

#include "progress.h"

#include <stdio.h>

#if defined(_WIN32)
#include <io.h>
#define KMEM_ISATTY _isatty
#else
#include <unistd.h>
#define KMEM_ISATTY isatty
#endif

namespace kmem {

namespace {
constexpr int kBarWidth = 30;
}  // namespace

// Descriptor 2 is standard error, where Draw writes. When this is false, Stage and Update return
// early, so m_bDrawn stays false and Clear writes nothing.
Progress::Progress(bool bQuiet) : m_bShown(!bQuiet && KMEM_ISATTY(2) != 0) {}

Progress::~Progress() { Clear(); }

void Progress::Stage(const char* pszLabel, unsigned long long ullTotal) {
  if (!m_bShown) return;
  m_sLabel = pszLabel;
  m_ullTotal = ullTotal;
  m_ullDone = 0;
  Draw();
}

void Progress::Update(unsigned long long ullDone) {
  if (!m_bShown) return;
  m_ullDone = ullDone;
  const auto now = std::chrono::steady_clock::now();
  // A skipped redraw loses nothing, since m_ullDone is already stored for the next one.
  if (now - m_lastDraw >= std::chrono::milliseconds(100)) Draw();
}

void Progress::Draw() {
  m_lastDraw = std::chrono::steady_clock::now();
  char szLine[128];
  if (m_ullTotal != 0) {
    // Capping at the total keeps the percentage at or below 100. For 50 of 200 bytes, 0.25 * 30
    // truncates to 7 marks, shown with 25%.
    const unsigned long long ullDone = m_ullDone < m_ullTotal ? m_ullDone : m_ullTotal;
    const int lFilled = static_cast<int>(static_cast<double>(ullDone) / m_ullTotal * kBarWidth);
    char szBar[kBarWidth + 1];
    for (int k = 0; k < kBarWidth; ++k) szBar[k] = k < lFilled ? '#' : '.';
    szBar[kBarWidth] = '\0';
    snprintf(szLine, sizeof(szLine), "\rkmem: %-10s [%s] %3d%%", m_sLabel.c_str(), szBar,
             static_cast<int>(static_cast<double>(ullDone) * 100 / m_ullTotal));
  } else {
    snprintf(szLine, sizeof(szLine), "\rkmem: %-10s %llu MiB", m_sLabel.c_str(), m_ullDone >> 20);
  }
  fputs(szLine, stderr);
  fflush(stderr);
  m_bDrawn = true;
}

void Progress::ClearLine() {
  // The 60 blanks cover the bar's 54 columns, given a label of at most ten characters.
  fprintf(stderr, "\r%*s\r", kBarWidth + 30, "");
  fflush(stderr);
  m_bDrawn = false;
}

}  // namespace kmem
