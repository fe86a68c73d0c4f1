#pragma once

#include <string_view>

namespace subrook {

/// Whitespace wherever the program trims: Unicode general category Zs plus U+0009 TAB.
/// Line breaks are not whitespace here.
bool isWhitespace(char32_t c);
/// U+000A–U+000D, U+0085, U+2028, U+2029.
bool isLineTerminator(char32_t c);

/// Removes whitespace (Zs + TAB) from both ends of UTF-8 text. Bytes that are not valid UTF-8
/// are never whitespace.
std::string_view trimWhitespace(std::string_view text);
/// Removes whitespace and line terminators from both ends of UTF-8 text.
std::string_view trimWhitespaceAndNewlines(std::string_view text);

/// Equal when only the letters A–Z and a–z differ in case (file extensions, option names).
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace subrook
