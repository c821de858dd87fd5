/*
 * Invalidating always zeroes the stored name, whatever flag is passed; toString prints it.
 */
#include "render/opengl/GLObject.h"

namespace opengl {

bool GLObject::set_invalidated(bool value) {
    id_ = 0;
    return value;
}

std::string GLObject::toString() const {
    return "GLObject(" + std::to_string(id_) + ")";
}

}  // namespace opengl
