// Files written under temporary names beside their targets, put in place
// together only once everything they came from is known good. Until then the
// targets keep their bytes; whatever is not put in place is removed, with the
// folders made for it that stay empty.
//
// A file whose name is free in its folder may be written under its own name
// at once (Create's in_place): there are no bytes of an earlier install to
// keep, so the temporary and its rename, half of what a small file costs,
// are saved. Such a file is removed like a temporary when the run does not
// come to its commit.
//
// A file whose bytes are already those of the package is kept as it is
// (KeepInPlace): nothing is written, and only its time is set at the commit.
//
// Folders are met once each: a folder is made, or looked over, the first
// time a file goes into it, and what was found is kept for the files after
// it. Looking over an existing folder removes the temporaries an earlier run
// left there (every name of the temporaries' pattern but this run's own) and
// notes what a later rename needs to know (read-only files,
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

  StagedFiles();
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  // Discard, where Commit did not come.
  ~StagedFiles();

  // Removes every temporary not put in place, and every file written under
  // its own name; then, when every one of them went, also (a file the caller
  // wrote beside them, if given); then the folders this object made, last
  // made first, where they are empty.
  void Discard(const std::wstring& also = {});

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
  // place over the file name there later. With in_place, a name that is free
  // in folder is created as itself instead (nothing to put in place later);
  // a name that is taken still gets a temporary. An invalid handle leaves
  // the error in GetLastError.
  win::UniqueHandle Create(Folder folder, const std::wstring& name, bool in_place = false);
  // The two halves of Create: the name itself when it is free (CREATE_NEW),
  // and a temporary for it.
  win::UniqueHandle CreateNew(Folder folder, const std::wstring& name);
  win::UniqueHandle CreateTemporary(Folder folder, const std::wstring& name);

  // The file name in folder as it is, open for reading, to compare with what
  // would replace it: invalid when there is no such ordinary file (a folder
  // or a link of that name is never read through) or it cannot be read.
  win::UniqueHandle OpenExisting(Folder folder, const std::wstring& name) const;

  // What the folder's listing (made when the folder was first met) said of
  // name: false when it is free there for certain (not listed, or a folder
  // this run made); true, with the size and last-write time listed, when
  // there may be an ordinary file of that name (a folder or link of the name
  // gives the size ~0 and the time 0).
  bool ListedAsFile(Folder folder, const std::wstring& name, std::uint64_t& size, std::uint64_t& write_time) const;

  // The file name in folder already holds the right bytes and stays as it
  // is; its last-write time becomes write_time at the commit (not before, so
  // a run that ends earlier leaves it untouched).
  void KeepInPlace(Folder folder, const std::wstring& name, const FILETIME& write_time);

  // How many temporaries wait to be put in place.
  std::size_t staged() const { return staged_.size(); }

  // The caller's number for the file created next (CreateNew,
  // CreateTemporary, Create): FailedTags gives it back for a rename that
  // failed.
  void TagNext(std::uint32_t tag) { next_tag_ = tag; }
  // The tags of the renames that failed and wait for RetryFailed or
  // DropFailed.
  std::vector<std::uint32_t> FailedTags() const;

  // Puts the temporaries in place in the order they were created, each over
  // its target (files written under their own names are in place already),
  // then sets the times of the files kept in place. A target that cannot be
  // replaced (held open, read-only, a folder) keeps its bytes; its temporary
  // is kept for RetryFailed and failed is told the target's full path, with
  // the reason in GetLastError, before the next one goes in. before_each,
  // when given, is told how many renames went before each one. Afterwards
  // the folders made stay, whatever is in them.
  void Commit(const std::function<void(const std::wstring& target)>& failed,
              const std::function<void(std::size_t renamed)>& before_each = {});

  // How many targets the last Commit or RetryFailed could not replace.
  std::size_t failed() const { return failed_.size(); }
  // Tries the renames that failed once more (the player closed what held
  // them); those that fail again stay for another try, told to failed.
  void RetryFailed(const std::function<void(const std::wstring& target)>& failed);
  // Gives up the renames that failed: their temporaries go.
  void DropFailed();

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
    // The ordinary files found there, by a hash of their folded names, with
    // their sizes and last-write times: what an upgrade needs to know before
    // it opens one. A name not here is free; a size here says which files
    // cannot be the package's (two names sharing the 64-bit hash is left to
    // chance: an upgrade's record must then match size and time as well).
    struct Listed {
      std::uint64_t size;
      std::uint64_t write_time;
    };
    std::unordered_map<std::uint64_t, Listed> files;
  };
  // 20 bytes a file: the names are kept one after another in names_. A file
  // written under its own name has the number kInPlace.
  static constexpr std::uint32_t kInPlace = 0xFFFFFFFF;
  struct Staged {
    Folder folder;
    std::uint32_t number;
    std::uint32_t name_at;
    std::uint32_t name_size;
    std::uint32_t tag;
  };

  // Files kept in place: where, and the time they get at the commit.
  struct Kept {
    Folder folder;
    std::uint32_t name_at;
    std::uint32_t name_size;
    FILETIME write_time;
  };

  Folder Base(const std::string& base);
  Folder Child(Folder parent, std::wstring_view part);
  Folder Add(const std::wstring& key, FolderState state);
  Folder Usable(Folder folder) const;
  // Lists an existing folder once: removes earlier runs' temporaries and
  // keeps its special entries.
  void LookOver(FolderState& folder);
  // The rename of one temporary over its target; false leaves the reason in
  // GetLastError.
  bool PutInPlace(const Staged& s) const;
  DWORD SpecialOf(const Staged& s) const;
  std::wstring TemporaryPath(const Staged& s) const;
  std::wstring TargetPath(const Staged& s) const;
  // Where the file's bytes are now: its temporary, or its target.
  std::wstring WrittenPath(const Staged& s) const { return s.number == kInPlace ? TargetPath(s) : TemporaryPath(s); }

  std::vector<FolderState> folders_;
  // A base folder by its folded path; a folder below one by its parent's
  // number and its folded name ("12|NAME"), which keeps the keys short.
  std::unordered_map<std::wstring, Folder> folder_by_key_;
  std::wstring_view NameOf(const Staged& s) const { return std::wstring_view(names_).substr(s.name_at, s.name_size); }
  std::wstring_view NameOf(const Kept& k) const { return std::wstring_view(names_).substr(k.name_at, k.name_size); }

  std::vector<Staged> staged_;
  // Temporaries whose rename failed at the commit, kept for a retry.
  std::vector<Staged> failed_;
  std::vector<Kept> kept_;
  std::wstring names_;
  // The start of this run's temporaries' names.
  std::wstring prefix_;
  std::vector<std::wstring> made_folders_;
  std::uint32_t next_number_ = 0;
  std::uint32_t next_tag_ = 0;
};

}  // namespace zandor::engine
