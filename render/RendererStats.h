#pragma once

#include <cstdint>
#include <string>

namespace pigment {

class Batcher;

// The totals of the last frame the renderer drew. The render path fills it once per frame; a
// batcher's direct submission adds to it whenever it happens.
class RendererStats {
public:
    // Entries in the renderer's list, enabled or not; `reset` keeps it.
    int32_t batchers = 0;
    int32_t geometry_count = 0;
    int32_t dynamic_batched_count = 0;
    int32_t static_batched_count = 0;
    int32_t visible_count = 0;
    int32_t draw_calls = 0;
    int32_t vert_count = 0;

    virtual ~RendererStats() = default;

    bool operator==(const RendererStats&) const = default;

    // Adds what the batcher drew in its last walk.
    void add(const Batcher& batcher);

    // Zeroes every total but `batchers`.
    virtual void reset();

    // A heading and seven tab-indented counter lines.
    std::string toString() const;
};

}  // namespace pigment
