#pragma once
// A mistake in a content file: always reported as "file:line: what is wrong".

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tulo {

class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, int line, const std::string& what)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + what),
          file_(std::move(file)), line_(line) {}

    const std::string& file() const { return file_; }
    int line() const { return line_; }

private:
    std::string file_;
    int line_;
};

// Mistakes gathered instead of thrown, so that one look reports them all.
using ContentErrors = std::vector<ContentError>;

// Adds a mistake to the list (once: the same mistake found again another way is not
// added again), or throws it when there is no list.
inline void note(ContentErrors* errors, const ContentError& e) {
    if (!errors) throw e;
    for (const ContentError& seen : *errors)
        if (std::string_view(seen.what()) == e.what()) return;
    errors->push_back(e);
}

// Runs `read`. With no list, a mistake goes on up as it is thrown; with one, it is noted
// there and false comes back.
template <class Read>
bool read_noting(ContentErrors* errors, Read&& read) {
    if (!errors) {
        std::forward<Read>(read)();
        return true;
    }
    try {
        std::forward<Read>(read)();
        return true;
    } catch (const ContentError& e) {
        note(errors, e);
        return false;
    }
}

} // namespace tulo
