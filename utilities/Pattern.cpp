/*
 * Wraps 8-bit PCRE2 regular expressions. The constructor compiles the source with LF line endings,
 * throws if compiling fails, and keeps one match-data block in Compiled. Every search on a Pattern
 * writes its offsets into that shared block before match copies them out as start, end and
 * captured strings. replace calls match repeatedly, copying the text between matches and expanding
 * $-references into each replacement.
 */
#include "utilities/Pattern.h"

// This must be defined before pcre2.h is included, so the generic pcre2_* names select the 8-bit
// code-unit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/types/Error.h"

namespace kiln::utils {

namespace {

std::string error_message(int code) {
    PCRE2_UCHAR buffer[256];
    int length = pcre2_get_error_message(code, buffer, sizeof buffer);
    // A negative length means PCRE2 has no message for the code or the buffer was too small. The
    // number is reported instead.
    if (length < 0) return "error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

void expand(std::string& out, const std::string& replacement, const Pattern::Match& match) {
    for (size_t i = 0; i < replacement.size(); ++i) {
        char c = replacement[i];
        char next = i + 1 < replacement.size() ? replacement[i + 1] : '\0';
        // Only one digit is read, so "$12" inserts group 1 followed by a literal '2'. A group
        // beyond the match's count inserts nothing. A '$' before any other character, or at the
        // end, is copied as is.
        if (c == '$' && next >= '0' && next <= '9') {
            size_t group = static_cast<size_t>(next - '0');
            if (group < match.groups.size()) out += match.groups[group];
            ++i;
        } else if (c == '$' && next == '$') {
            out += '$';
            ++i;
        } else {
            out += c;
        }
    }
}

}  // namespace

struct Pattern::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;

    // PCRE2's free functions return at once on null. This lets a failed compile, where both
    // pointers are still null, clean up without checks.
    ~Compiled() {
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
};

Pattern::Pattern(const std::string& source, Options options)
    : compiled_(std::make_unique<Compiled>()), source_(source), utf_(options.utf) {
    uint32_t flags = 0;
    if (options.caseless) flags |= PCRE2_CASELESS;
    if (options.multiline) flags |= PCRE2_MULTILINE;
    if (options.utf) flags |= PCRE2_UTF;

    // The library's default line ending is a build choice; fix it.
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    int code = 0;
    PCRE2_SIZE at = 0;
    compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                    flags, &code, &at, context);
    pcre2_compile_context_free(context);
    if (compiled_->code == nullptr) {
        throw loom::types::Error::error("pattern `" + source + "` does not compile at " +
                                        std::to_string(at) + ": " + error_message(code));
    }
    // The block is sized from the compiled pattern, so the ovector has one pair for the whole
    // match plus one pair per capture group.
    compiled_->data = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
}

Pattern::~Pattern() = default;

std::optional<Pattern::Match> Pattern::search(const std::string& subject, size_t offset) const {
    return match(subject, offset, 0);
}

std::optional<Pattern::Match> Pattern::match(const std::string& subject, size_t offset,
                                             unsigned options) const {
    // offset may equal the length, so an empty match at the very end can still be found.
    if (offset > subject.size()) return std::nullopt;
    int count = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                            subject.size(), offset, options, compiled_->data, nullptr);
    if (count == PCRE2_ERROR_NOMATCH) return std::nullopt;
    if (count < 0) {
        throw loom::types::Error::error("pattern `" + source_ +
                                        "` cannot search the text: " + error_message(count));
    }
    uint32_t groups = pcre2_get_ovector_count(compiled_->data);
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(compiled_->data);
    Match found;
    found.start = ovector[0];
    found.end = ovector[1];
    for (uint32_t g = 0; g < groups; ++g) {
        PCRE2_SIZE from = ovector[2 * g];
        PCRE2_SIZE to = ovector[2 * g + 1];
        // A group that took no part in the match becomes an empty string, just like a group that
        // captured nothing.
        found.groups.push_back(from == PCRE2_UNSET ? std::string()
                                                   : subject.substr(from, to - from));
    }
    return found;
}

std::string Pattern::replace(const std::string& subject, const std::string& replacement) const {
    std::string out;
    size_t copied = 0;
    size_t offset = 0;
    // The whole subject is checked for valid UTF-8 on the first search only.
    unsigned checked = 0;
    unsigned after_empty = 0;
    while (offset <= subject.size()) {
        std::optional<Match> found = match(subject, offset, checked | after_empty);
        // Every later search passes PCRE2_NO_UTF_CHECK, so the whole subject is validated for
        // UTF-8 once rather than on each call.
        checked = PCRE2_NO_UTF_CHECK;
        if (!found && after_empty != 0) {
            // Nothing non-empty starts where the empty match was: step over one character.
            after_empty = 0;
            if (offset == subject.size()) break;
            ++offset;
            if (utf_) {
                while (offset < subject.size() &&
                       (static_cast<unsigned char>(subject[offset]) & 0xC0) == 0x80) {
                    ++offset;
                }
            }
            continue;
        }
        if (!found) break;
        out.append(subject, copied, found->start - copied);
        expand(out, replacement, *found);
        copied = found->end;
        offset = found->end;
        // After an empty match, the next search stays at the same offset but must be anchored and
        // non-empty. With pattern "x*", subject "ab" and replacement "-", this yields "-a-b-".
        after_empty = found->start == found->end ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    }
    // This appends whatever follows the last match, or the whole subject when nothing matched.
    out.append(subject, copied, std::string::npos);
    return out;
}

}  // namespace kiln::utils
