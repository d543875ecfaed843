#include "win/shell_link.h"

#include <shlwapi.h>

#include <cwchar>
#include <string>
#include <vector>

#include "win/error.h"
#include "win/text.h"
#include "win/wow64_redirection.h"

namespace zandor::win {

ShellLink::ShellLink() {
  ExpectRedirectionOn("CoCreateInstance(ShellLink)");
  HRESULT hr = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IShellLinkW,
                                  link_.put_void());
  ThrowIfFailed(hr, "cannot create the shell link object");
  hr = link_.As(file_);
  ThrowIfFailed(hr, "the shell link object cannot be saved to a file");
  hr = link_.As(stream_);
  ThrowIfFailed(hr, "the shell link object cannot be saved to a stream");
}

bool ShellLink::SetTarget(std::string_view path) { return SUCCEEDED(link_->SetPath(Wide(path).c_str())); }

bool ShellLink::SetWorkingFolder(std::string_view folder) {
  return SUCCEEDED(link_->SetWorkingDirectory(Wide(folder).c_str()));
}

bool ShellLink::Save(std::string_view link_file) const {
  // The link object writes its bytes into memory and the file is written
  // here, in one piece, then the shell is told of it as its own file saving
  // tells it. The object's own file saving does the same writing, but under
  // Wine it also starts a desktop-integration program for every link and
  // waits for it.
  ComPtr<IStream> memory;
  *memory.put() = ::SHCreateMemStream(nullptr, 0);
  if (!memory || FAILED(stream_->Save(memory.get(), FALSE))) return false;
  STATSTG stat{};
  if (FAILED(memory->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > 1 << 20) return false;
  std::vector<char> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
  ULONG got = 0;
  const LARGE_INTEGER start{};
  if (FAILED(memory->Seek(start, STREAM_SEEK_SET, nullptr)) ||
      FAILED(memory->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got)) || got != bytes.size())
    return false;
  const std::wstring name = Wide(link_file);
  const bool existed = ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
  UniqueHandle file(
      ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  if (!::WriteFile(file.get(), bytes.data(), got, &written, nullptr) || written != got) {
    file.reset();
    ::DeleteFileW(name.c_str());  // a part of a link is no link
    return false;
  }
  file.reset();
  ::SHChangeNotify(existed ? SHCNE_UPDATEITEM : SHCNE_CREATE, SHCNF_PATHW, name.c_str(), nullptr);
  return true;
}

bool ShellLink::SaveThroughShell(std::string_view link_file) const {
  return SUCCEEDED(file_->Save(Wide(link_file).c_str(), FALSE));
}

std::optional<std::string> ReadLinkTarget(std::string_view link_file) {
  ComPtr<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IShellLinkW,
                                link.put_void())))
    return std::nullopt;
  ComPtr<IPersistFile> file;
  if (FAILED(link.As(file)) || FAILED(file->Load(Wide(link_file).c_str(), STGM_READ))) return std::nullopt;
  // A raw path: the link as it was written, environment variables unexpanded
  // and no search for a target that moved.
  std::wstring path(32768, L'\0');
  if (link->GetPath(path.data(), static_cast<int>(path.size()), nullptr, SLGP_RAWPATH) != S_OK) return std::nullopt;
  path.resize(std::wcslen(path.c_str()));
  if (path.empty()) return std::nullopt;
  return Narrow(path);
}

}  // namespace zandor::win
