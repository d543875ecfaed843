// The conversions of the installer's one text model, all at the W-function
// boundary. Paths and every text from or to the system are UTF-8 in
// std::string and become UTF-16 only for the W call, so nothing is lost on any
// Windows. Code page 936 is named only for the product's own texts and the
// formats that store it (the package's file list, Install.log, config.ini, the
// settings resource, report URL values), never the system's ANSI code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zandor::win {

// UTF-8 to UTF-16 and back. Bytes that are not UTF-8 become U+FFFD.
std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// A code page 936 text (a product text, a file-list name) as UTF-16 or as
// UTF-8 for the model.
std::wstring Wide936(std::string_view cp936);
std::string Utf8From936(std::string_view cp936);

// A model text in code page 936 for a format that stores it; nullopt when a
// character has no code page 936 form (no best-fit guess is taken for one).
std::optional<std::string> Utf8To936(std::string_view utf8);

// The same, with "?" for each character that has no code page 936 form, for
// the values whose format cannot refuse one.
std::string Utf8To936Lossy(std::string_view utf8);

}  // namespace zandor::win
