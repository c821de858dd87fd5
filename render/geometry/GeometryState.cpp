/*
 * Each setter goes through `store`, which marks the state dirty even when the value is unchanged,
 * so `update` compares before it calls a setter and `clone_onto` calls them all. Depth is written
 * directly and never marks the state dirty. `str` and `value_lines` turn the values into trace
 * lines.
 */
#include "render/geometry/GeometryState.h"

#include <source_location>
#include <string>
#include <utility>

#include "platform/api/Debug.h"
#include "platform/text/Number.h"
#include "render/Shader.h"
#include "render/Texture.h"

namespace pigment::geometry {

namespace {

// The defaulted `source_location` is taken at each call site, so every traced line reports the
// line of the `str` code that called it, under a fixed class and method name.
void trace(const std::string& line, std::source_location where = std::source_location::current()) {
    loom::api::Debug::trace(line, {"GeometryState", static_cast<int>(where.line()),
                                   "pigment.geometry.GeometryState", "str"});
}

std::string flag(bool value) {
    return value ? "true" : "false";
}

}  // namespace

// `Made` is a local class of a member function, so it shares `create`'s access to the private
// constructor, which `make_shared` could not reach from outside.
GeometryStatePtr GeometryState::create() {
    // One allocation for the state and its count.
    struct Made : GeometryState {};
    return std::make_shared<Made>();
}

int32_t GeometryState::set_primitive_type(int32_t value) {
    return store(primitive_type_, value);
}

std::shared_ptr<Texture> GeometryState::set_texture(std::shared_ptr<Texture> value) {
    return store(texture_, std::move(value));
}

std::shared_ptr<Shader> GeometryState::set_shader(std::shared_ptr<Shader> value) {
    return store(shader_, std::move(value));
}

bool GeometryState::set_clip(bool value) {
    return store(clip_, value);
}

double GeometryState::set_clip_x(double value) {
    return store(clip_x_, value);
}

double GeometryState::set_clip_y(double value) {
    return store(clip_y_, value);
}

double GeometryState::set_clip_w(double value) {
    return store(clip_w_, value);
}

double GeometryState::set_clip_h(double value) {
    return store(clip_h_, value);
}

double GeometryState::set_depth(double value) {
    return depth_ = value;
}

// Only values that differ reach a setter, so equal values leave `dirty` as it was. Example: states
// that differ only in depth, 1 against 2, end with depth 2 and `dirty` untouched.
void GeometryState::update(const GeometryState& other) {
    if (depth_ != other.depth_) depth_ = other.depth_;
    if (texture_ != other.texture_) set_texture(other.texture_);
    if (shader_ != other.shader_) set_shader(other.shader_);
    if (primitive_type_ != other.primitive_type_) set_primitive_type(other.primitive_type_);
    if (clip_ != other.clip_) set_clip(other.clip_);
    if (clip_x_ != other.clip_x_) set_clip_x(other.clip_x_);
    if (clip_y_ != other.clip_y_) set_clip_y(other.clip_y_);
    if (clip_w_ != other.clip_w_) set_clip_w(other.clip_w_);
    if (clip_h_ != other.clip_h_) set_clip_h(other.clip_h_);
}

void GeometryState::clone_onto(GeometryState& other) const {
    other.dirty = dirty;
    other.set_texture(texture_);
    other.set_shader(shader_);
    other.set_depth(depth_);
    other.set_primitive_type(primitive_type_);
    other.set_clip(clip_);
    other.set_clip_x(clip_x_);
    other.set_clip_y(clip_y_);
    other.set_clip_w(clip_w_);
    other.set_clip_h(clip_h_);
}

// The texture's GL handle gets its own line only when a texture is set: five lines without one,
// six with one.
std::vector<std::string> GeometryState::value_lines() const {
    std::vector<std::string> lines = {"\t\tdepth - " + loom::text::number(depth_),
                                      "\t\ttexture - " + (texture_ ? texture_->id : "null")};
    if (texture_) lines.push_back("\t\t\t " + opengl::GLTexture::toString(texture_->texture));
    lines.push_back("\t\tshader - " + (shader_ ? shader_->id : "null"));
    lines.push_back("\t\tprimitive_type - " + std::to_string(primitive_type_));
    lines.push_back("\t\tclip - " + flag(clip_));
    return lines;
}

void GeometryState::str() const {
    if (!log) return;
    using loom::text::number;
    trace("\t+ GEOMETRYSTATE " + flag(dirty));
    for (const std::string& line : value_lines()) trace(line);
    // The clip rectangle is traced here and is not part of `value_lines`.
    trace("\t\tclip rect - " + number(clip_x_) + "," + number(clip_y_) + "," + number(clip_w_) +
          "," + number(clip_h_));
    trace("\t- GEOMETRYSTATE");
}

}  // namespace pigment::geometry
