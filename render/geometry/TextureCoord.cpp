/*
 * Makes, copies and edits four-component texture coordinates: create wraps one in a shared pointer
 * through the private Made token, clone goes back through create, and both setters return the
 * coordinate so calls chain.
 */
#include "render/geometry/TextureCoord.h"

#include "platform/text/Number.h"

namespace pigment::geometry {

TextureCoordPtr TextureCoord::create(double u, double v, double w, double t) {
    return std::make_shared<TextureCoord>(Made(), u, v, w, t);
}

TextureCoordPtr TextureCoord::clone() const {
    return create(u, v, w, t);
}

TextureCoord& TextureCoord::set(double u_, double v_, double w_, double t_) {
    u = u_;
    v = v_;
    w = w_;
    t = t_;
    return *this;
}

TextureCoord& TextureCoord::set_uv(double u_, double v_) {
    u = u_;
    v = v_;
    return *this;
}

std::string TextureCoord::toString() const {
    return "{ u:" + loom::text::number(u) + ", v:" + loom::text::number(v) + " }";
}

}  // namespace pigment::geometry
