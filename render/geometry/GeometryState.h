#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pigment {
class Shader;
class Texture;
}  // namespace pigment

namespace pigment::geometry {

class GeometryState;
using GeometryStatePtr = std::shared_ptr<GeometryState>;

// The render state that decides whether consecutive geometry can be drawn in
// one batch. `dirty` records that something other than depth changed: depth
// orders geometry but never ends a batch. Textures and shaders are held by
// reference and compared by identity.
class GeometryState {
public:
    static GeometryStatePtr create();

    GeometryState(const GeometryState&) = delete;
    GeometryState& operator=(const GeometryState&) = delete;

    bool dirty = false;
    // `str` prints only while set.
    bool log = false;

    int32_t primitive_type() const { return primitive_type_; }
    const std::shared_ptr<Shader>& shader() const { return shader_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    double depth() const { return depth_; }
    bool clip() const { return clip_; }
    double clip_x() const { return clip_x_; }
    double clip_y() const { return clip_y_; }
    double clip_w() const { return clip_w_; }
    double clip_h() const { return clip_h_; }

    // Each stores the value and sets `dirty`, whether or not it changed.
    int32_t set_primitive_type(int32_t value);
    std::shared_ptr<Texture> set_texture(std::shared_ptr<Texture> value);
    std::shared_ptr<Shader> set_shader(std::shared_ptr<Shader> value);
    bool set_clip(bool value);
    double set_clip_x(double value);
    double set_clip_y(double value);
    double set_clip_w(double value);
    double set_clip_h(double value);
    // Leaves `dirty` alone.
    double set_depth(double value);

    void clean() { dirty = false; }

    // Brings this state up to `other`, setting `dirty` for every difference
    // but depth (a NaN always differs). Never clears `dirty`.
    void update(const GeometryState& other);
    // Every value equal, textures and shaders by identity; a NaN depth differs.
    bool same_values(const GeometryState& other) const {
        return depth_ == other.depth_ && texture_ == other.texture_ && shader_ == other.shader_ &&
               primitive_type_ == other.primitive_type_ && clip_ == other.clip_ &&
               clip_x_ == other.clip_x_ && clip_y_ == other.clip_y_ && clip_w_ == other.clip_w_ &&
               clip_h_ == other.clip_h_;
    }
    // Copies every value into `other` through its setters, so `other` always
    // ends dirty.
    void clone_onto(GeometryState& other) const;
    // Traces the state, one line per value, while `log` is set.
    void str() const;
    // The lines of `str` from depth to the clip flag, without tracing them.
    std::vector<std::string> value_lines() const;

private:
    GeometryState() = default;

    // Stores the value and marks the state dirty.
    template <class T>
    T store(T& field, T value) {
        dirty = true;
        field = std::move(value);
        return field;
    }

    int32_t primitive_type_ = 0;
    std::shared_ptr<Shader> shader_;
    std::shared_ptr<Texture> texture_;
    double depth_ = 0;
    bool clip_ = false;
    double clip_x_ = 0;
    double clip_y_ = 0;
    double clip_w_ = 0;
    double clip_h_ = 0;
};

}  // namespace pigment::geometry
