#pragma once

#include <string>

#include "render/opengl/GLHandle.h"

namespace pigment::detail {

// One uniform value of a shader's store: the name as written in the GLSL source, the value
// (for object kinds the caller's object itself, read when it is sent) and the location the
// program reported for the name when the holder was made.
template <class T>
struct Uniform {
    std::string name;
    T value;
    opengl::GLUniformLocation location;
};

}  // namespace pigment::detail
