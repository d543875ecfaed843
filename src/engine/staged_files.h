// Files written under temporary names beside their targets, put in place
// together only once everything they came from is known good. Until then the
// targets keep their bytes; whatever is not put in place is removed, with the
// folders made for it that stay empty.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "win/unique.h"

namespace zandor::engine {

class StagedFiles {
 public:
  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  // Removes every temporary not put in place and the folders this object
  // made, last made first, where they are empty.
  ~StagedFiles();

  // Makes folder with its missing parents, remembering the ones it made;
  // true when the folder exists afterwards.
  bool MakeFolders(const std::string& folder);

  // Creates an empty temporary in target's folder, open for writing, to be
  // put in place over target later. An invalid handle leaves the error in
  // GetLastError.
  win::UniqueHandle Create(const std::string& target);

  // Puts the temporaries in place in the order they were created, each over
  // its target. A target that cannot be replaced (held open, read-only, a
  // folder) keeps its bytes; its temporary is removed and failed is told the
  // target, with the reason in GetLastError, before the next one goes in.
  void Commit(const std::function<void(const std::string& target)>& failed);

 private:
  struct Staged {
    std::wstring temporary;
    std::wstring target;
    std::string target_text;
  };

  std::vector<Staged> staged_;
  std::vector<std::wstring> made_folders_;
  unsigned next_number_ = 0;
};

}  // namespace zandor::engine
