/*
 * Each lookup first asserts that the engine's resource cache is set. It then asserts that the
 * entry for the id is non-null, naming the id and kind, before returning it.
 */
#include "sandbox/Preloaded.h"

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "utilities/base/DebugError.h"
#include "render/BitmapFont.h"
#include "render/Shader.h"
#include "render/Texture.h"

namespace {

const kiln::Resources& cache() {
    kiln::DebugError::assert_not_null(kiln::Kiln::resources, "Kiln.resources");
    return *kiln::Kiln::resources;
}

// Passes the found pointer through unchanged once its assertion has run.
template <class T>
std::shared_ptr<T> required(std::shared_ptr<T> found, const std::string& id, const char* reason) {
    kiln::DebugError::assert_not_null(found, id, reason);
    return found;
}

}  // namespace

std::shared_ptr<pigment::Shader> Preloaded::shader(const std::string& id) {
    return required(cache().shader(id), id, "shader not in the resource cache");
}

std::shared_ptr<pigment::Texture> Preloaded::texture(const std::string& id) {
    return required(cache().texture(id), id, "texture not in the resource cache");
}

std::shared_ptr<pigment::BitmapFont> Preloaded::font(const std::string& id) {
    return required(cache().font(id), id, "font not in the resource cache");
}
