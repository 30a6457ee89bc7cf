#pragma once
// Reading a content file as TOML. A file that is too large or nested too deeply is
// refused by these checks before the parser ever sees it, and what the parser
// complains of comes back as a ContentError at its line.

#include "error.h"

#include <cstddef>
#include <string>
#include <toml++/toml.h>

namespace tulo {

// Content nests a few levels at most; deeper is a mistake.
constexpr int max_toml_nesting = 24;

// The whole file as text; a ContentError when it cannot be read or is over `limit` bytes.
std::string read_content_text(const std::string& path, std::size_t limit);
// Throws a ContentError at the line where `text` opens more than max_toml_nesting
// arrays and inline tables at once. Brackets in strings and comments do not count.
void check_nesting(const std::string& text, const std::string& path);
// Checks the nesting, then parses.
toml::table parse_toml(const std::string& text, const std::string& path);

} // namespace tulo
