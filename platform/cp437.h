// Code page 437: the character set of the screen, the help file, file names and
// the printer stream. Source literals are UTF-8 and go through cp437() once.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

char32_t unicode_of(std::uint8_t code);  // the glyph a byte shows as
int cp437_of(char32_t code_point);       // -1 when code page 437 has no such glyph
std::string cp437(std::string_view utf8);      // unknown characters become '?'
std::string utf8_of(std::string_view cp437);   // control bytes pass through as themselves
void append_utf8(std::string& out, char32_t code_point);  // a code point below 0x10000

}  // namespace platform
