#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kiln::utils {

// A compiled regular expression with the usual Perl-compatible semantics.
// Lines end at a line feed; \b, \d, \s and \w are ASCII classes.
class Pattern {
public:
    struct Options {
        bool caseless = false;
        // ^ and $ also match at line breaks.
        bool multiline = false;
        // The pattern and subjects are UTF-8 and "." matches one code point;
        // a subject that is not valid UTF-8 is an error.
        bool utf = false;
    };

    struct Match {
        size_t start = 0;
        size_t end = 0;
        // Group 0 is the whole match; a group that took no part reads as empty.
        std::vector<std::string> groups;
    };

    // Throws loom::types::Error::error when the pattern does not compile.
    Pattern(const std::string& source, Options options);
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // The first match at or after byte `offset`.
    std::optional<Match> search(const std::string& subject, size_t offset = 0) const;

    // Every match replaced by `replacement`, in which "$0" to "$9" stand for
    // the groups and "$$" for "$"; any other "$" stands for itself.
    std::string replace(const std::string& subject, const std::string& replacement) const;

private:
    std::optional<Match> match(const std::string& subject, size_t offset, unsigned options) const;

    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
    std::string source_;
    bool utf_;
};

}  // namespace kiln::utils
