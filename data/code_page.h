// SPDX-License-Identifier: MIT
// The two single-byte DOS code pages that the old system's files were
// written in, and the conversion of their texts to and from UTF-8: one byte a
// character, the lower half ASCII, the upper half by one table per page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace league {

// The code page a data file's texts are kept in. bytes: a text is stored as
// it comes, no conversion.
enum class code_page { bytes, cp437, cp850 };

// False for a name that is none of "bytes", "cp437", "cp850".
bool code_page_by_name(std::string_view name, code_page& page);

// The code page's byte for a character, or -1 when the page lacks it.
int code_page_byte(code_page page, char32_t character);
// The character a code page byte stands for.
char32_t code_page_character(code_page page, unsigned char byte);

// UTF-8 text into the code page, appended to out. False, with at the offset
// of the character that failed, for text that is no valid UTF-8 or holds a
// character the page lacks; out then holds what was converted before it.
bool to_code_page(code_page page, std::string_view utf8, std::string& out, std::size_t& at);
// Code page bytes as UTF-8, appended to out.
void from_code_page(code_page page, std::string_view bytes, std::string& out);

}  // namespace league
