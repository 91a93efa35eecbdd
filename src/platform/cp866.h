#pragma once
// CP866 text: the byte encoding of every character field, literal and report line.
// One byte is one character, so widths and "last n characters" are byte counts.
#include <string>
#include <string_view>

namespace zatrax::platform {

/// CP866 bytes; the program's own text type.
using Text = std::string;

/// UTF-8 to CP866. Characters CP866 has no byte for become '?'.
Text toCp866(std::string_view utf8);

/// CP866 to UTF-8 (for Qt, transcripts, exports and test output).
std::string fromCp866(std::string_view cp866);

/// A source literal (UTF-8) as CP866 bytes: the one helper every literal goes through.
inline Text ru(std::string_view utf8) { return toCp866(utf8); }

/// Upper case of CP866 text: Latin a-z and the Cyrillic letters, ё included.
Text MUPPER(std::string_view cp866);

/// Blanks padded or text cut on the right to exactly `width` bytes.
Text padRight(std::string_view s, std::size_t width);
/// Right-aligned in `width` bytes; longer text keeps its rightmost `width` bytes.
Text padLeft(std::string_view s, std::size_t width);
/// The rightmost `n` bytes (all of it when shorter).
Text right(std::string_view s, std::size_t n);
/// Leading and trailing blanks removed.
Text trim(std::string_view s);
/// Trailing blanks removed; `blanks` names what counts as one (a field written by
/// another tool may be padded with NUL bytes).
Text trimRight(std::string_view s, std::string_view blanks = " ");
bool isBlank(std::string_view s);
bool startsWith(std::string_view s, std::string_view prefix);

}  // namespace zatrax::platform
