/*
 * Converts names and texts between UTF-8 and code page 936 with iconv. A name that fails reaches
 * the caller as nullopt, but a text that fails is still shown, as escaped bytes.
 */
#include <iconv.h>

#include <cerrno>

#include "host_text.h"

namespace zandor::tools {

namespace {

// Converts all of text or gives nullopt; iconv's own state never leaks.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(text);
  // Four bytes for each input byte are always enough: a two-byte code page 936 character takes at
  // most three in UTF-8.
  std::string out(text.size() * 4 + 4, '\0');
  char* inp = in.data();
  char* outp = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  const std::size_t done = iconv(cd, &inp, &in_left, &outp, &out_left);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || in_left != 0) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace

std::optional<std::string> NameTo936(const std::filesystem::path& name) {
  return Convert("CP936", "UTF-8", name.native());
}

std::string Utf8From936(std::string_view text) {
  if (auto utf8 = Convert("UTF-8", "CP936", text)) return *utf8;
  return EscapedBytes(text);
}

std::string Utf8(const std::filesystem::path& path) { return path.native(); }

}  // namespace zandor::tools
