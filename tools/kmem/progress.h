// kmem: the progress bar on standard error, shown only when standard error is a terminal and
// --quiet was not given.

#ifndef KMEM_PROGRESS_H_
#define KMEM_PROGRESS_H_

#include <chrono>
#include <string>

namespace kmem {

class Progress {
 public:
  explicit Progress(bool bQuiet);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Starts a stage ("reading", "replacing", "writing") of ullTotal bytes (0: unknown).
  void Stage(const char* pszLabel, unsigned long long ullTotal);
  // ullDone bytes of the stage are done; redraws at most a few times a second.
  void Update(unsigned long long ullDone);
  // Clears the bar's line (cheap when none is drawn: find calls it before each result).
  void Clear() {
    if (m_bDrawn) ClearLine();
  }

 private:
  void Draw();
  void ClearLine();

  bool m_bShown;
  bool m_bDrawn = false;
  std::string m_sLabel;
  unsigned long long m_ullTotal = 0;
  unsigned long long m_ullDone = 0;
  std::chrono::steady_clock::time_point m_lastDraw;
};

}  // namespace kmem

#endif  // KMEM_PROGRESS_H_
