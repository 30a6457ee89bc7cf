#include "toml_file.h"

#include <fstream>
#include <sstream>

namespace tulo {

std::string read_content_text(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(path, 0, "cannot be read");
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    if (size >= 0 && std::size_t(size) > limit) throw ContentError(path, 1, "is too large");
    in.seekg(0);
    std::ostringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    if (text.size() > limit) throw ContentError(path, 1, "is too large");
    return text;
}

void check_nesting(const std::string& text, const std::string& path) {
    int depth = 0, line = 1;
    std::size_t i = 0;
    auto at = [&](std::size_t k, const char* s) { return text.compare(k, 3, s) == 0; };
    // Steps over a string opened at i, counting its lines. Escapes count only in basic
    // ("...") strings; literal ('...') strings take a backslash as it stands.
    auto skip_string = [&] {
        char quote = text[i];
        bool escapes = quote == '"';
        const char* triple = escapes ? "\"\"\"" : "'''";
        bool multi = at(i, triple);
        i += multi ? 3 : 1;
        for (; i < text.size(); ++i) {
            char c = text[i];
            if (c == '\n') {
                ++line;
                if (!multi) return; // an unclosed string: the parser reports it
            } else if (escapes && c == '\\') {
                if (i + 1 < text.size() && text[i + 1] == '\n') ++line;
                ++i;
            } else if (c == quote && (!multi || at(i, triple))) {
                // A closing triple may run on by one or two quotes that belong to the text.
                if (multi) {
                    i += 2;
                    while (i + 1 < text.size() && text[i + 1] == quote) ++i;
                }
                return;
            }
        }
    };
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            ++line;
        } else if (c == '#') {
            while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
        } else if (c == '"' || c == '\'') {
            skip_string();
        } else if (c == '[' || c == '{') {
            if (++depth > max_toml_nesting) throw ContentError(path, line, "nested too deeply");
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
}

toml::table parse_toml(const std::string& text, const std::string& path) {
    check_nesting(text, path);
    try {
        return toml::parse(text, path);
    } catch (const toml::parse_error& e) {
        throw ContentError(path, int(e.source().begin.line), std::string(e.description()));
    }
}

} // namespace tulo
