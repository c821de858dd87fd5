/*
 * Wraps one GL texture as a cached resource. Construction fills every missing option with a
 * default and writes it back, adopts or creates a GL texture name, applies the filter and clamp
 * parameters, and uploads pixels when sizes are given. Each upload path first computes a Problem
 * (size, hardware limit, target, pixel byte count) and then either throws it or, on reload, turns
 * it into a load failure before any GL texture is made. Binding goes through the engine's
 * render-state cache on unit `slot`, and `fetch` reads pixels back through a temporary
 * framebuffer. The two static defaults return to linear filtering and edge clamping on every
 * process reset.
 */
#include "render/Texture.h"

#include <GL/glew.h>

#include <string>

#include "utilities/base/DebugError.h"
#include "render/common/Utils.h"
#include "platform/ProcessState.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/systems/assets/AssetImage.h"
#include "platform/types/Error.h"
#include "platform/types/ImageData.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "render/opengl/GL.h"
#include "render/opengl/GLCalls.h"

namespace pigment {

using kiln::DebugError;
using kiln::resource::ResourceState;
using loom::api::Promise;
using loom::systems::assets::AssetImage;
using loom::types::ImageData;
using opengl::GL;
using opengl::GLCalls;
using opengl::GLFramebuffer;
using opengl::GLTexture;

namespace {

using Problem = std::optional<DebugError>;

// Builds an assertion error without throwing it, so a check can be returned and then either raised
// or handed to a failing load.
Problem failure(std::string_view condition, const std::string& reason) {
    return DebugError::assertion(loom::api::assertion_text(condition, reason));
}

// The null-assertion form of `failure`, for a required value that is absent.
Problem null_failure(std::string_view name, const std::string& reason) {
    return DebugError::null_assertion(loom::api::null_assertion_text(name, reason));
}

// An empty Problem passes silently; otherwise the carried DebugError is thrown.
void raise(const Problem& problem) {
    if (problem) throw *problem;
}

// Registers the reset hook during static initialisation. Textures built after a reset read the
// restored defaults through `apply_default_options`.
const bool registered = (loom::ProcessState::on_reset([] {
                             Texture::default_filter = GL_LINEAR;
                             Texture::default_clamp = GL_CLAMP_TO_EDGE;
                         }),
                         true);

// GL entry points take GLenum, so signed option values are reinterpreted as unsigned.
uint32_t gl_enum(int32_t value) {
    return static_cast<uint32_t>(value);
}

// The raw GL name behind the handle, for calls that take a texture name.
uint32_t name_of(const GLTexture& texture) {
    return static_cast<uint32_t>(GLTexture::toInt(texture));
}

// Unknown enum values print as "null" in `toString`.
std::string text_or_null(const std::optional<std::string>& text) {
    return text.value_or("null");
}

// Channels per pixel of a format, for example GL_RGB gives 3. An unknown format gives 0, so
// `bytes_per_pixel` also gives 0 for per-component types and the upload is refused.
int32_t components(int32_t format) {
    switch (format) {
        case GL_RED:
        case GL_GREEN:
        case GL_BLUE:
        case GL_ALPHA:
        case GL_LUMINANCE:
        case GL_DEPTH_COMPONENT:
        case GL_STENCIL_INDEX:
        case GL_RED_INTEGER:
            return 1;
        case GL_RG:
        case GL_LUMINANCE_ALPHA:
        case GL_DEPTH_STENCIL:
        case GL_RG_INTEGER:
            return 2;
        case GL_RGB:
        case GL_BGR:
        case GL_RGB_INTEGER:
            return 3;
        case GL_RGBA:
        case GL_BGRA:
        case GL_RGBA_INTEGER:
            return 4;
        default:
            return 0;
    }
}

// Bytes of one pixel of an upload; 0 when the pair is not known.
int32_t bytes_per_pixel(int32_t format, int32_t data_type) {
    // Packed types fix the size whatever the format, so GL_RGB with GL_UNSIGNED_SHORT_5_6_5 is 2.
    // Per-component types multiply the channels by the component size, so GL_RGB with GL_FLOAT is
    // 3 * 4 = 12 and GL_RGBA with GL_UNSIGNED_BYTE is 4.
    switch (data_type) {
        case GL_UNSIGNED_BYTE_3_3_2:
        case GL_UNSIGNED_BYTE_2_3_3_REV:
            return 1;
        case GL_UNSIGNED_SHORT_5_6_5:
        case GL_UNSIGNED_SHORT_5_6_5_REV:
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_4_4_4_4_REV:
        case GL_UNSIGNED_SHORT_5_5_5_1:
        case GL_UNSIGNED_SHORT_1_5_5_5_REV:
            return 2;
        case GL_UNSIGNED_INT_8_8_8_8:
        case GL_UNSIGNED_INT_8_8_8_8_REV:
        case GL_UNSIGNED_INT_10_10_10_2:
        case GL_UNSIGNED_INT_2_10_10_10_REV:
        case GL_UNSIGNED_INT_24_8:
            return 4;
        case GL_UNSIGNED_BYTE:
        case GL_BYTE:
            return components(format);
        case GL_UNSIGNED_SHORT:
        case GL_SHORT:
        case GL_HALF_FLOAT:
            return components(format) * 2;
        case GL_UNSIGNED_INT:
        case GL_INT:
        case GL_FLOAT:
            return components(format) * 4;
        default:
            return 0;
    }
}

}  // namespace

// Options are taken by reference because construction writes back every default it chooses,
// including the texture name and resource type.
TexturePtr Texture::create(TextureOptions& options) {
    (void)registered;
    return build<Texture>(options);
}

void Texture::construct(TextureOptions& options) {
    // The resource type must be set before the resource base is set up from these options.
    if (!options.resource_type) options.resource_type = kiln::resource::ResourceType::texture;
    construct_resource(options, Services::resources);
    // Size problems throw here, before any GL texture name is created or adopted.
    raise(construction_problem(options));

    // A supplied non-null texture name is adopted. Otherwise a new one is made and recorded in the
    // options.
    if (!options.texture || !*options.texture) options.texture = create_texture_id();
    texture = *options.texture;

    bind();
    apply_default_options(options);

    // Pixels need both sizes; this is checked apart from the general size checks so the message
    // names the pixels.
    const bool has_pixels = options.pixels && *options.pixels;
    if (has_pixels) {
        const char* reason = "Texture create with pixels requires both width and height";
        DebugError::assert_not_null(options.width, "_options.width", reason);
        DebugError::assert_not_null(options.height, "_options.height", reason);
    }
    // With neither size the texture stays unsized and gets no storage. Exactly one size fails one
    // of the two assertions below.
    if (!options.width && !options.height) return;
    DebugError::assert_not_null(
        options.height, "_options.height",
        "Texture requires both width and height, only width was given in construct options");
    DebugError::assert_not_null(
        options.width, "_options.width",
        "Texture requires both width and height, only height was given in construct options");

    // Construction makes the logical and actual sizes equal; only `from_asset` can set them apart.
    width = width_actual = *options.width;
    height = height_actual = *options.height;
    // Sizes without pixels upload nothing here, so the storage is made by a later `submit`.
    if (has_pixels) submit(*options.pixels);
}

int32_t Texture::max_size() {
    // A non-integer answer gives 0, and then `size_problem` rejects any width or height above
    // zero.
    auto answer = GL::getParameter(GL_MAX_TEXTURE_SIZE);
    const auto* size = std::get_if<int32_t>(&answer);
    return size ? *size : 0;
}

std::optional<std::string> Texture::type_name(int32_t type) {
    switch (type) {
        case GL_TEXTURE_2D:
            return "tex_2D";
        case GL_TEXTURE_CUBE_MAP:
            return "tex_cube";
        default:
            return std::nullopt;
    }
}

std::optional<std::string> Texture::filter_name(int32_t filter) {
    switch (filter) {
        case GL_NEAREST:
            return "nearest";
        case GL_LINEAR:
            return "linear";
        case GL_NEAREST_MIPMAP_NEAREST:
            return "mip_nearest_nearest";
        case GL_LINEAR_MIPMAP_NEAREST:
            return "mip_linear_nearest";
        case GL_NEAREST_MIPMAP_LINEAR:
            return "mip_nearest_linear";
        case GL_LINEAR_MIPMAP_LINEAR:
            return "mip_linear_linear";
        default:
            return std::nullopt;
    }
}

std::optional<std::string> Texture::clamp_name(int32_t clamp) {
    switch (clamp) {
        case GL_REPEAT:
            return "repeat";
        case GL_CLAMP_TO_EDGE:
            return "edge";
        case GL_MIRRORED_REPEAT:
            return "mirror";
        default:
            return std::nullopt;
    }
}

// Binds first because the parameter goes to whatever texture is bound. The field is recorded so
// `apply_props` can send the same value again to a new GL texture.
int32_t Texture::set_parameter(int32_t& field, int32_t parameter, int32_t value) {
    bind();
    apply_filter(value, parameter);
    field = value;
    return value;
}

int32_t Texture::set_filter_min(int32_t value) {
    return set_parameter(filter_min_, GL_TEXTURE_MIN_FILTER, value);
}

int32_t Texture::set_filter_mag(int32_t value) {
    return set_parameter(filter_mag_, GL_TEXTURE_MAG_FILTER, value);
}

int32_t Texture::set_clamp_s(int32_t value) {
    return set_parameter(clamp_s_, GL_TEXTURE_WRAP_S, value);
}

int32_t Texture::set_clamp_t(int32_t value) {
    return set_parameter(clamp_t_, GL_TEXTURE_WRAP_T, value);
}

// Applies to the texture currently bound for `type`, so every caller binds first. Wrap modes use
// the same GL call.
void Texture::apply_filter(int32_t value, int32_t parameter) {
    GLCalls::TexParameteri(gl_enum(type), gl_enum(parameter), value);
}

void Texture::apply_clamp(int32_t value, int32_t parameter) {
    apply_filter(value, parameter);
}

// Sends all four recorded parameters again. `from_asset` needs this after reload has swapped in a
// fresh GL texture.
void Texture::apply_props() {
    apply_filter(filter_min_, GL_TEXTURE_MIN_FILTER);
    apply_filter(filter_mag_, GL_TEXTURE_MAG_FILTER);
    apply_clamp(clamp_s_, GL_TEXTURE_WRAP_S);
    apply_clamp(clamp_t_, GL_TEXTURE_WRAP_T);
}

// `take` fills an absent option with the fallback and returns it. The static defaults are read
// only at this moment, so changing them later leaves existing textures as they are.
void Texture::apply_default_options(TextureOptions& options) {
    auto take = [](auto& key, auto fallback) {
        if (!key) key = fallback;
        return *key;
    };
    load_premultiply_alpha = take(options.load_premultiply_alpha, false);
    compressed = take(options.compressed, false);
    format = take(options.format, GL_RGBA);
    type = take(options.type, GL_TEXTURE_2D);
    data_type = take(options.data_type, GL_UNSIGNED_BYTE);
    set_filter_min(take(options.filter_min, default_filter));
    set_filter_mag(take(options.filter_mag, default_filter));
    set_clamp_s(take(options.clamp_s, default_clamp));
    set_clamp_t(take(options.clamp_t, default_clamp));
}

// Region defaults are origin 0,0 and the logical width and height. The buffer must hold RGBA8, so
// 16x8 needs 16 * 8 * 4 = 512 bytes. The product is formed in 64 bits to avoid overflow.
PixelsPtr Texture::fetch(const PixelsPtr& into, std::optional<int32_t> x, std::optional<int32_t> y,
                         std::optional<int32_t> w, std::optional<int32_t> h) {
    DebugError::assert_not_null(into, "_into",
                                "Texture fetch requires a valid buffer to store the pixels.");
    const int32_t left = x.value_or(0);
    const int32_t bottom = y.value_or(0);
    const int32_t columns = w.value_or(width);
    const int32_t rows = h.value_or(height);
    const int64_t required = int64_t{columns} * rows * 4;
    const auto present = static_cast<int64_t>(into->window().size());
    DebugError::assert_that(present >= required, "_into.length >= _required",
                            "Texture fetch requires at least " + std::to_string(required) +
                                " (w * h * 4) bytes for the pixels, you have " +
                                std::to_string(present) + "!");

    // The read goes through a framebuffer of its own, bound past the state cache; afterwards
    // the framebuffer that the cache records is bound again, so a set render target stays set.
    const RenderState& state = Renderer::engine_state();
    GLFramebuffer reader = GLFramebuffer::create(GL::createFramebuffer());
    GLCalls::BindFramebuffer(GL_FRAMEBUFFER, static_cast<uint32_t>(GLFramebuffer::toInt(reader)));
    GLCalls::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                  name_of(texture), 0);
    // An incomplete framebuffer skips the read, but the binding is still restored and the reader
    // deleted before the assertion below throws.
    const bool complete =
        GLCalls::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        GLCalls::ReadPixels(left, bottom, columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, into->data());
    }
    // With no target recorded in the cache, the renderer's default framebuffer is the one to bind
    // again.
    const GLFramebuffer& recorded =
        state.current_fbo() ? state.current_fbo() : state.renderer().default_fbo;
    GLCalls::BindFramebuffer(GL_FRAMEBUFFER, static_cast<uint32_t>(GLFramebuffer::toInt(recorded)));
    GL::deleteFramebuffer(reader);
    DebugError::assert_that(complete,
                            "GL.checkFramebufferStatus(GL.FRAMEBUFFER) == GL.FRAMEBUFFER_COMPLETE");
    return into;
}

// Only a fully sized construction is checked here; a missing width or height is caught by the
// assertions in `construct`.
Problem Texture::construction_problem(const TextureOptions& options) const {
    if (!options.width || !options.height) return std::nullopt;
    if (options.pixels && *options.pixels) return size_problem(0, *options.width, *options.height);
    // Without pixels nothing is uploaded yet; a later submit checks the hardware's limit.
    return negative_size_problem(*options.width, *options.height);
}

Problem Texture::negative_size_problem(int32_t w, int32_t h) const {
    // GL refuses a negative size with an error and makes nothing.
    if (w >= 0 && h >= 0) return std::nullopt;
    return failure("width_actual >= 0 && height_actual >= 0",
                   "Texture `" + id + "` cannot have a negative size (width:" + std::to_string(w) +
                       ", height:" + std::to_string(h) + ")");
}

// Checks run in this order: the level, then the sign, then the hardware limit. With a maximum of
// 4096, a width of 5000 fails on width before height is checked.
Problem Texture::size_problem(int32_t level, int32_t w, int32_t h) const {
    if (level < 0) return failure("_level >= 0", "Texture submit level cannot be negative");
    if (auto problem = negative_size_problem(w, h)) return problem;
    const int32_t max = max_size();
    if (w > max) {
        return failure("width_actual <= _max",
                       "Texture actual width bigger than maximum hardware size (width:" +
                           std::to_string(w) + ", max:" + std::to_string(max) + ")");
    }
    if (h > max) {
        return failure("height_actual <= _max",
                       "Texture actual height bigger than maximum hardware size (height:" +
                           std::to_string(h) + ", max:" + std::to_string(max) + ")");
    }
    return std::nullopt;
}

// The target check comes first and holds for compressed data too. Compressed data needs only to be
// present. Uncompressed null pixels pass, so GL allocates storage without data.
Problem Texture::source_problem(const PixelsPtr& pixels, std::optional<int32_t> target, int32_t w,
                                int32_t h) const {
    if (!target && type != GL_TEXTURE_2D) {
        return null_failure("_target",
                            "Texture submit to a non 2D texture requires the _target to be "
                            "specified");
    }
    if (compressed) {
        if (!pixels)
            return null_failure("_pixels", "Texture compressed submit requires the pixels");
        return std::nullopt;
    }
    if (!pixels) return std::nullopt;
    // GL reads the whole storage from the pixels: never let it read past them.
    const int32_t pixel_bytes = bytes_per_pixel(format, data_type);
    if (pixel_bytes <= 0) {
        return failure("_bytes_per_pixel > 0", "Texture submit cannot size pixels of format " +
                                                   std::to_string(format) + " and data type " +
                                                   std::to_string(data_type));
    }
    // Negative sizes count as 0 here, and the rows are unpadded to match the alignment of 1 set in
    // `submit`. For example, 3x2 RGB unsigned bytes need 18 bytes.
    const int64_t required = int64_t{std::max(w, 0)} * std::max(h, 0) * pixel_bytes;
    const auto present = static_cast<int64_t>(pixels->window().size());
    if (present < required) {
        return failure("_pixels.length >= _required",
                       "Texture submit requires at least " + std::to_string(required) +
                           " bytes for the pixels, you have " + std::to_string(present) + "!");
    }
    return std::nullopt;
}

// Runs every check that `from_asset` could throw on, so reload can fail the load without touching
// GL. Premultiplying needs the engine utilities only when the image has pixels.
Problem Texture::image_problem(const loom::systems::assets::AssetImage& asset) const {
    if (!asset.image) return null_failure("asset.image", "Texture from an image without one");
    const ImageData& image = *asset.image;
    if (load_premultiply_alpha && image.pixels && !Services::utils) {
        return null_failure("Kiln.utils", "Texture premultiplies through the engine utilities");
    }
    if (auto problem = size_problem(0, image.width_actual, image.height_actual)) return problem;
    return source_problem(image.pixels, std::nullopt, image.width_actual, image.height_actual);
}

// Uploads at the actual size, not the logical one. The hardware limit is checked before binding,
// the source after.
void Texture::submit(const PixelsPtr& pixels, std::optional<int32_t> target,
                     std::optional<int32_t> level) {
    const int32_t at_level = level.value_or(0);
    raise(size_problem(at_level, width_actual, height_actual));
    bind();
    raise(source_problem(pixels, target, width_actual, height_actual));

    // A 2D texture may leave out the target; `source_problem` has already refused a missing target
    // for any other type.
    const uint32_t to = target ? gl_enum(*target) : GL_TEXTURE_2D;
    // Compressed data is sent with the byte size of its whole buffer window.
    if (compressed) {
        GLCalls::CompressedTexImage2D(to, at_level, gl_enum(format), width_actual, height_actual,
                                      border, static_cast<int32_t>(pixels->window().size()),
                                      pixels->data());
        return;
    }
    // Rows are tightly packed, so rows of any width and pixel size upload as they are.
    GLCalls::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLCalls::TexImage2D(to, at_level, format, width_actual, height_actual, border, gl_enum(format),
                        gl_enum(data_type), pixels ? pixels->data() : nullptr);
}

// The logical size and the actual size are both taken from the image and may differ.
void Texture::from_asset(const loom::systems::assets::AssetImage& asset, bool drop_pixels) {
    raise(image_problem(asset));
    ImageData& image = *asset.image;
    width = image.width;
    height = image.height;
    width_actual = image.width_actual;
    height_actual = image.height_actual;
    // Premultiplies the asset's own pixel buffer in place before the upload.
    if (load_premultiply_alpha && image.pixels) Services::utils->premultiply_alpha(image.pixels);
    submit(image.pixels);
    // The decoded bytes can go once they are on the card.
    if (drop_pixels) image.pixels = nullptr;
    // Parameters go last, so the GL texture just created by reload gets the recorded filter and
    // clamp values.
    apply_props();
}

std::shared_ptr<Promise> Texture::reload() {
    auto self = std::static_pointer_cast<Texture>(shared_from_this());
    return start_load<Texture>(
        [self](const std::shared_ptr<Load>& load) {
            AssetImage::load(Services::assets, self->id)
                ->then(
                    [self, load](const std::any& loaded) {
                        const auto asset = std::any_cast<std::shared_ptr<AssetImage>>(loaded);
                        // A stale image is dropped before any GL texture is made for it.
                        if (!load->current()) {
                            asset->destroy();
                            return;
                        }
                        // An image that cannot be applied fails the load instead of leaving it
                        // pending, and before a new GL texture is made for it.
                        if (auto problem = self->image_problem(*asset)) {
                            load->fail(loom::types::Error::error(problem->carried()));
                            return;
                        }
                        // The new GL name is created only after the image has passed every check;
                        // `from_asset` then binds it through `submit`.
                        self->texture = self->create_texture_id();
                        self->from_asset(*asset);
                        load->succeed();
                    },
                    [load](const std::any& error) { load->fail(error); });
        },
        "Resource cannot reload when already destroyed");
}

void Texture::generate_mipmaps() {
    bind();
    GLCalls::GenerateMipmap(gl_enum(type));
}

void Texture::bind() {
    bind(Renderer::engine_state());
}

// Leaves unit GL_TEXTURE0 + slot active, with this texture bound on it through the cache.
void Texture::bind(RenderState& state) {
    state.activeTexture(GL_TEXTURE0 + slot);
    state.bindTexture(type, texture);
}

GLTexture Texture::create_texture_id() {
    return GLTexture::create(GL::createTexture());
}

// Only the GL name is deleted. Sizes and the recorded parameters stay on the object.
void Texture::clear() {
    GL::deleteTexture(texture);
}

// Counts 4 bytes for each pixel of the actual size whatever the format, so 256x128 gives 131072.
double Texture::memory_use() const {
    return static_cast<double>(width_actual) * height_actual * 4;
}

std::string Texture::toString() const {
    return "Texture(id: " + id + ", tex: " + GLTexture::toString(texture) +
           ", type:" + text_or_null(type_name(type)) + ", " +
           "size(size: " + std::to_string(width) + "x" + std::to_string(height) +
           ", actual: " + std::to_string(width_actual) + "x" + std::to_string(height_actual) + ")" +
           " " + "filter(min: " + text_or_null(filter_name(filter_min_)) +
           ", mag:" + text_or_null(filter_name(filter_mag_)) + ")" + " " +
           "clamp(s: " + text_or_null(clamp_name(clamp_s_)) +
           ", t: " + text_or_null(clamp_name(clamp_t_)) + ")" + " )";
}

}  // namespace pigment
