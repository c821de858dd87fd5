#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "utilities/PosInfos.h"
#include "utilities/Random.h"
#include "utilities/StackFrame.h"
#include "platform/buffers/ArrayBuffer.h"
#include "platform/buffers/ArrayBufferView.h"

namespace kiln {
class Engine;
}

namespace kiln::utils {

class GeometryUtils;

// The engine's utility operations; one instance per engine, reached through
// pigment::Services::utils (and Kiln::utils).
class Utils {
public:
    // `core` may be null: nothing here reads it yet.
    explicit Utils(Engine* core = nullptr);

    // The engine's one set of geometry helpers.
    std::shared_ptr<GeometryUtils> geometry;
    // The engine-wide seeded generator, seeded anew in every run.
    std::shared_ptr<Random> random;
    Engine* core;
    // Unit names by power of 1024.
    std::vector<std::string> byte_levels;

    // "<file>:<line>:(<class>:<method>)"; missing texts print "null", a missing line 0.
    std::string pos_info(const PosInfos& pos) const;

    // The base-62 text of `val`, or of a fresh random value below 2147483647.
    std::string uniqueid(std::optional<int32_t> val = std::nullopt) const;
    int32_t uniquehash() const;
    int32_t hash(const std::string& s) const;
    // djb2 over the bytes, in wrapping 32-bit arithmetic.
    int32_t hashdjb2(const std::string& s) const;
    // 32 lower-case hexadecimal digits.
    std::string uniqueid2() const;

    // The outermost `depth` frames, outermost first, after a line feed.
    std::string stacktrace(int32_t depth = 100) const;
    // The frames of the current call stack, innermost first; this platform reports none.
    static std::vector<StackFrame> call_stack();
    static std::string format_stacktrace(std::vector<StackFrame> frames, int32_t depth);

    bool path_is_relative(const std::string& path) const;

    // Ids of cached resources numbered like the first frame, sorted byte-wise.
    std::vector<std::string> find_assets_sequence(const std::string& name,
                                                  const std::string& ext = ".png",
                                                  const std::string& start = "1") const;

    // Minimum-raggedness line breaking; lines stay below `column` characters
    // except a word of `column` or more, which takes a line of its own.
    std::vector<std::string> text_wrap_column_knuth_plass(const std::string& text,
                                                          int32_t column = 80) const;
    std::string text_wrap_column(const std::string& text, const std::string& brk = "\n",
                                 int32_t column = 80) const;

    // "1.5 Kb", truncated to `precision` decimals.
    std::string bytes_to_string(int32_t bytes, int32_t precision = 3) const;

    // The low 8 bits of every element; null for a null array.
    std::shared_ptr<loom::api::buffers::ArrayBuffer> array_to_bytes(
        const std::optional<std::vector<int32_t>>& array) const;

    // Scale each whole RGBA pixel's colour by its alpha, in place.
    std::shared_ptr<loom::api::buffers::ArrayBufferView> premultiply_alpha(
        const std::shared_ptr<loom::api::buffers::ArrayBufferView>& pixels) const;
    // For 0-or-1 values: colour times alpha, low 8 bits.
    std::shared_ptr<loom::api::buffers::ArrayBufferView> premultiply_alpha_normalized(
        const std::shared_ptr<loom::api::buffers::ArrayBufferView>& pixels) const;
};

}  // namespace kiln::utils
