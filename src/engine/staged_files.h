// Files written under temporary names beside their targets, put in place
// together only once everything they came from is known good. Until then the
// targets keep their bytes; whatever is not put in place is removed, with the
// folders made for it that stay empty.
//
// Folders are met once each: a folder is made, or looked over, the first
// time a file goes into it, and what was found is kept for the files after
// it. Looking over an existing folder removes the temporaries an earlier run
// left there and notes what a later rename needs to know (read-only files,
// sub-folders, links), so no file costs a probe of its own.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "win/unique.h"

namespace zandor::engine {

class StagedFiles {
 public:
  // A folder prepared for staging, as PrepareFolder gives it.
  using Folder = std::uint32_t;
  static constexpr Folder kNoFolder = 0xFFFFFFFF;

  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  // Removes every temporary not put in place and the folders this object
  // made, last made first, where they are empty.
  ~StagedFiles();

  // The folder relative (parts split at "\" or "/"; empty for base itself)
  // below base, ready to take temporaries: base is made with its missing
  // parents and may itself be a link (it is the folder the player chose);
  // every part below it is made when missing and must be a real folder, not
  // a file and not a link (symbolic link, junction, mount point) that would
  // carry the writes elsewhere. kNoFolder when that cannot be had.
  Folder PrepareFolder(const std::string& base, std::string_view relative);

  // The folder's path as it was built (no trailing separator).
  const std::wstring& PathOf(Folder folder) const { return folders_[folder].path; }

  // Creates an empty temporary in folder, open for writing, to be put in
  // place over the file name there later. An invalid handle leaves the error
  // in GetLastError.
  win::UniqueHandle Create(Folder folder, const std::wstring& name);

  // How many temporaries wait to be put in place.
  std::size_t staged() const { return staged_.size(); }

  // Puts the temporaries in place in the order they were created, each over
  // its target. A target that cannot be replaced (held open, read-only, a
  // folder) keeps its bytes; its temporary is removed and failed is told the
  // target's full path, with the reason in GetLastError, before the next one
  // goes in. before_each, when given, is told how many went before each
  // one. Afterwards the folders made stay, whatever is in them.
  void Commit(const std::function<void(const std::wstring& target)>& failed,
              const std::function<void(std::size_t renamed)>& before_each = {});

  // True for a name of this object's temporaries, of any process.
  static bool IsTemporaryName(std::wstring_view name);

 private:
  struct FolderState {
    std::wstring path;
    bool usable = false;
    // Made by this object: nothing was in it to look at.
    bool made = false;
    // What was found inside when it was looked over, by folded name: only
    // the entries that decide something later (folders, links, read-only
    // files); an ordinary file is not kept.
    std::unordered_map<std::wstring, DWORD> special;
  };
  // 16 bytes a file: the names are kept one after another in names_.
  struct Staged {
    Folder folder;
    std::uint32_t number;
    std::uint32_t name_at;
    std::uint32_t name_size;
  };

  Folder Base(const std::string& base);
  Folder Child(Folder parent, std::wstring_view part);
  Folder Add(const std::wstring& key, FolderState state);
  Folder Usable(Folder folder) const;
  // Lists an existing folder once: removes earlier runs' temporaries and
  // keeps its special entries.
  void LookOver(FolderState& folder);
  std::wstring TemporaryPath(const Staged& s) const;

  std::vector<FolderState> folders_;
  // A base folder by its folded path; a folder below one by its parent's
  // number and its folded name ("12|NAME"), which keeps the keys short.
  std::unordered_map<std::wstring, Folder> folder_by_key_;
  std::wstring_view NameOf(const Staged& s) const { return std::wstring_view(names_).substr(s.name_at, s.name_size); }

  std::vector<Staged> staged_;
  std::wstring names_;
  std::vector<std::wstring> made_folders_;
  std::uint32_t next_number_ = 0;
};

}  // namespace zandor::engine
