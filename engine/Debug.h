#pragma once

#include <optional>
#include <string>

namespace kiln {

// Stand-in for the debug console until it is built: only its profiler sections, which the
// render path opens and closes around every batcher. The base does nothing, as a headless
// engine does; a console (or a test) overrides both.
class Debug {
public:
    virtual ~Debug() = default;
    // Opens the section named `tag`, made on its first use with the given maximum.
    virtual void start(const std::string& tag, std::optional<double> max = std::nullopt) {
        (void)tag;
        (void)max;
    }
    virtual void end(const std::string& tag) { (void)tag; }
};

}  // namespace kiln
