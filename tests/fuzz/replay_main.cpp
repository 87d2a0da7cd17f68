// Replays fuzz inputs without libFuzzer: each argument is a file, or a folder whose files are
// replayed in name order. A failed check aborts, as it does under the fuzzer.

// 64-bit file offsets and inode numbers in 32-bit builds too: without them stat and readdir
// fail on file systems whose inode numbers pass 2^32.
#define _FILE_OFFSET_BITS 64

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* pucData, size_t uSize);

namespace {

bool ReadFile(const std::string& path, std::vector<unsigned char>* pData) {
  FILE* pFile = fopen(path.c_str(), "rb");
  if (pFile == nullptr) return false;
  unsigned char aucChunk[4096];
  size_t uRead;
  pData->clear();
  while ((uRead = fread(aucChunk, 1, sizeof aucChunk, pFile)) != 0) {
    pData->insert(pData->end(), aucChunk, aucChunk + uRead);
  }
  const bool bOk = ferror(pFile) == 0;
  fclose(pFile);
  return bOk;
}

void Collect(const std::string& path, std::vector<std::string>* pFiles) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    pFiles->push_back(path);  // reported as unreadable below
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    pFiles->push_back(path);
    return;
  }
  std::vector<std::string> entries;
  DIR* pDir = opendir(path.c_str());
  if (pDir == nullptr) {
    pFiles->push_back(path);  // reported as unreadable below
    return;
  }
  while (const dirent* pEntry = readdir(pDir)) {
    const std::string name = pEntry->d_name;
    if (name != "." && name != "..") entries.push_back(path + "/" + name);
  }
  closedir(pDir);
  if (entries.empty()) {
    fprintf(stderr, "%s holds no inputs\n", path.c_str());
    exit(1);
  }
  std::sort(entries.begin(), entries.end());
  for (const std::string& entry : entries) Collect(entry, pFiles);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) Collect(argv[i], &files);
  if (files.empty()) {
    fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", argv[0]);
    return 2;
  }
  std::vector<unsigned char> data;
  for (const std::string& file : files) {
    if (!ReadFile(file, &data)) {
      fprintf(stderr, "cannot read %s\n", file.c_str());
      return 1;
    }
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  printf("replayed %zu inputs\n", files.size());
  return 0;
}
