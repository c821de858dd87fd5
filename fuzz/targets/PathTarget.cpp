#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "utilities/base/resource/Resource.h"
#include "render/common/Utils.h"
#include "utilities/Pattern.h"
#include "fuzz/targets/Input.h"
#include "fuzz/targets/Targets.h"
#include "platform/api/Debug.h"
#include "platform/text/Path.h"
#include "platform/types/Error.h"
#include "render/Services.h"

namespace cellarnix::fuzz {

namespace {

using kiln::utils::Pattern;

// Subjects stay short: a pattern's backtracking is bounded by the matcher's step limit, but
// that bound is high enough for a nested repeat over a few dozen characters to take a second.
constexpr size_t max_subject = 16;

// Cuts a text to max_subject bytes: a 40-byte text becomes its first 16, while a shorter one is
// returned unchanged.
std::string short_text(Input& in) {
    std::string text = in.text();
    if (text.size() > max_subject) text.resize(max_subject);
    return text;
}

void paths(Input& in, const kiln::utils::Utils& utils) {
    switch (in.byte() % 3) {
        case 0: {
            std::string path = loom::text::normalize_path(in.text());
            check(path.find('\\') == std::string::npos, "a normalised path has no backslash");
            break;
        }
        case 1: {
            std::vector<std::optional<std::string>> parts;
            // Up to five parts; each reads a flag byte first, and an odd flag adds an absent part,
            // so join_paths sees gaps mixed in with texts.
            for (uint8_t n = in.byte() % 6; n > 0; --n) {
                if (in.byte() & 1)
                    parts.emplace_back(std::nullopt);
                else
                    parts.emplace_back(in.text());
            }
            std::string joined = loom::text::join_paths(parts);
            check(joined.find('\\') == std::string::npos, "a joined path has no backslash");
            break;
        }
        case 2:
            // Only a crash or a thrown error counts here, since the result is not checked.
            utils.path_is_relative(in.text());
            break;
    }
}

void patterns(Input& in) {
    // The low three bits choose the options: for example, 5 turns on caseless and utf but not
    // multiline.
    uint8_t flags = in.byte();
    Pattern::Options options{
        .caseless = (flags & 1) != 0, .multiline = (flags & 2) != 0, .utf = (flags & 4) != 0};
    std::string source = in.text();
    std::string subject = short_text(in);
    std::string replacement = in.text();
    // One byte gives an offset from 0 to 255, often past the end of a subject of at most 16 bytes.
    size_t offset = in.byte();
    Pattern pattern(source, options);
    if (auto found = pattern.search(subject, offset)) {
        check(found->start <= found->end && found->end <= subject.size(),
              "a match lies in the subject");
        check(!found->groups.empty() &&
                  found->groups[0] == subject.substr(found->start, found->end - found->start),
              "group 0 is the whole match");
    }
    // Runs whether or not the search found anything, and its result is not checked.
    pattern.replace(subject, replacement);
}

void sequences(Input& in, const kiln::utils::Utils& utils) {
    // A fresh cache each time, so ids from an earlier step cannot satisfy this step's check; Kiln
    // and Services share the one object.
    kiln::Kiln::resources = std::make_shared<kiln::Resources>();
    pigment::Services::resources = kiln::Kiln::resources;
    for (uint8_t n = in.byte() % 6; n > 0; --n) {
        auto resource = std::make_shared<kiln::resource::Resource>();
        // Duplicate ids land on the same key, so the cache may end up with fewer entries than the
        // count drawn.
        resource->id = short_text(in);
        kiln::Kiln::resources->cache[resource->id] = resource;
    }
    std::string name = short_text(in);
    std::string ext = in.text();
    std::string start = in.text();
    std::vector<std::string> ids = utils.find_assets_sequence(name, ext, start);
    for (const auto& id : ids) check(kiln::Kiln::resources->has(id), "a frame is a cached id");
    // If find_assets_sequence throws, these resets are skipped, which is why the entry point
    // clears both pointers again at the end.
    kiln::Kiln::resources = nullptr;
    pigment::Services::resources = kiln::Kiln::resources;
}

}  // namespace

// Layout: steps, each an operation byte and its texts (a length byte and the bytes) and flags.
int fuzz_paths_patterns(const uint8_t* data, size_t size) {
    Input in(data, size);
    kiln::utils::Utils utils;
    // A no-op trace handler keeps debug output quiet for the run; it is undone by reset_trace
    // below.
    loom::api::Debug::set_trace([](const std::string&, const loom::api::TracePosition&) {});
    while (!in.empty()) {
        try {
            switch (in.byte() % 3) {
                case 0:
                    paths(in, utils);
                    break;
                case 1:
                    patterns(in);
                    break;
                case 2:
                    sequences(in, utils);
                    break;
            }
        } catch (const loom::types::Error&) {
            // A pattern that does not compile, or a subject it cannot search: refused by design.
        }
    }
    kiln::Kiln::resources = nullptr;
    pigment::Services::resources = kiln::Kiln::resources;
    // Runs a stream of steps, each picking one of three exercises by a byte modulo 3: path
    // normalising, joining and relative checks; pattern compiling, searching and replacing; and
    // asset sequence lookup over a freshly filled resource cache. Each step runs in its own try,
    // so a loom::types::Error ends only that step, while any other exception escapes as a fault.
    // The sequence step shares state with the engine through the static resources pointers on Kiln
    // and Services, which it sets and clears, and the trace hook is silenced for the whole run.
    loom::api::Debug::reset_trace();
    return 0;
}

}  // namespace cellarnix::fuzz
