// Byte-level helpers for the texts of the installer's text model: paths and
// every text from or to the system, carried as UTF-8. In UTF-8 no byte of a
// multi-byte character is below 0x80, so letters, "\" and ":" are found byte
// by byte; the code page 936 helpers (core/cp936.h) must not be used on these
// texts, since they would take a UTF-8 byte for a lead byte and swallow the
// byte after it.
#pragma once

#include <string>
#include <string_view>

namespace zandor::utf8 {

// Only a-z (A-Z) change; every byte of a non-ASCII character stays.
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Everything after the last path delimiter ("\", "/" or ":").
std::string_view FileNamePart(std::string_view path);

// Everything up to and including the last path delimiter.
std::string_view FolderPart(std::string_view path);

// The path without the "\" and "/" at its end: one folder has one name,
// however it was typed or chosen ("C:\games\" and "C:\games" alike); a
// drive's root keeps its one separator ("C:\").
std::string_view WithoutTrailingSeparators(std::string_view path);

}  // namespace zandor::utf8
