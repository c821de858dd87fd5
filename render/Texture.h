#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "utilities/base/DebugError.h"
#include "utilities/base/resource/Resource.h"
#include "platform/buffers/ArrayBufferView.h"
#include "render/TextureOptions.h"
#include "render/opengl/GLHandle.h"

namespace loom::systems::assets {
class AssetImage;
}

namespace pigment {

class RenderState;
class Texture;
using TexturePtr = std::shared_ptr<Texture>;
using PixelsPtr = std::shared_ptr<loom::api::buffers::ArrayBufferView>;

// An image on the graphics card: a cached resource that owns one GL texture. It uploads the
// pixels handed to it, loads itself from an image file, reads its pixels back and binds itself
// to its unit through the renderer's state cache. The GL texture is released only by `clear`.
class Texture : public kiln::resource::Resource {
public:
    // Makes the GL texture, binds it and sets its format and sampling; with a size, sets the
    // sizes and uploads the pixels if there are any. The defaults go back into `options`.
    static TexturePtr create(TextureOptions& options);
    static TexturePtr create(TextureOptions&& options) { return create(options); }

    // The filter and wrap mode of every texture whose options name none.
    static inline int32_t default_filter = 0x2601;  // GL_LINEAR
    static inline int32_t default_clamp = 0x812F;   // GL_CLAMP_TO_EDGE

    // The hardware limit of either storage size, asked of GL at every call (0 without an
    // answer).
    static int32_t max_size();
    // "tex_2D", "tex_cube"; none for other types.
    static std::optional<std::string> type_name(int32_t type);
    // "nearest", "linear", "mip_nearest_nearest", "mip_linear_nearest", "mip_nearest_linear",
    // "mip_linear_linear"; none for other filters.
    static std::optional<std::string> filter_name(int32_t filter);
    // "repeat", "edge", "mirror"; none for other wrap modes.
    static std::optional<std::string> clamp_name(int32_t clamp);

    // Texture unit: `bind` activates GL_TEXTURE0 + slot.
    int32_t slot = 0;
    int32_t border = 0;
    opengl::GLTexture texture;
    // Both the internal and the external format.
    int32_t format = 0;
    // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP.
    int32_t type = 0;
    int32_t data_type = 0;
    bool compressed = false;
    // The storage size, handed to GL.
    int32_t width_actual = -1;
    int32_t height_actual = -1;
    // What the picture is.
    int32_t width = -1;
    int32_t height = -1;
    bool load_premultiply_alpha = false;

    int32_t filter_min() const { return filter_min_; }
    int32_t filter_mag() const { return filter_mag_; }
    int32_t clamp_s() const { return clamp_s_; }
    int32_t clamp_t() const { return clamp_t_; }

    // Each binds, sets its sampling parameter on the GL texture, stores and returns the value.
    int32_t set_filter_min(int32_t value);
    int32_t set_filter_mag(int32_t value);
    int32_t set_clamp_s(int32_t value);
    int32_t set_clamp_t(int32_t value);

    // One sampling parameter, or all four from the fields, on the bound texture; nothing is
    // bound or stored.
    void apply_filter(int32_t value, int32_t parameter);
    void apply_clamp(int32_t value, int32_t parameter);
    void apply_props();

    // Reads a rectangle of level 0 back into `into`, 4 bytes per pixel in rows from the
    // bottom, and returns it. The rectangle defaults to the whole picture.
    PixelsPtr fetch(const PixelsPtr& into, std::optional<int32_t> x = std::nullopt,
                    std::optional<int32_t> y = std::nullopt,
                    std::optional<int32_t> w = std::nullopt,
                    std::optional<int32_t> h = std::nullopt);

    // Uploads `pixels` (none only allocates the storage) as a level of a target; a 2D texture
    // defaults to its own target. The pixels must hold what the storage size, format and data
    // type need; rows are tightly packed.
    void submit(const PixelsPtr& pixels = nullptr, std::optional<int32_t> target = std::nullopt,
                std::optional<int32_t> level = std::nullopt);

    // Takes the size and pixels of a loaded image and uploads them, premultiplied when the
    // texture says so; the image gives up its pixels unless told to keep them.
    void from_asset(const loom::systems::assets::AssetImage& asset, bool drop_pixels = true);

    void generate_mipmaps();
    // Activates the texture's unit and binds it there by type, through the state cache.
    void bind();
    // The same through the state cache of a given renderer.
    void bind(RenderState& state);

    static opengl::GLTexture create_texture_id();
    // Writes the defaults of the format, data type and sampling keys into `options` where
    // missing, then takes them; the sampling ones through their setters.
    void apply_default_options(TextureOptions& options);

    // Deletes the old GL texture at once; once its executor runs, loads the image file named
    // by the id and settles with this texture when a new GL texture holds it. A load that
    // fails, or an image that cannot be uploaded, leaves the texture failed and rejects. An
    // image that arrives for an overtaken load (a newer reload, `invalidate`, teardown) gets
    // no GL texture.
    std::shared_ptr<loom::api::Promise> reload() override;
    // Deletes the GL texture; the handle stays, holding name 0.
    void clear() override;
    // 4 bytes per texel of storage, whatever the format.
    double memory_use() const override;

    std::string toString() const;

protected:
    Texture() = default;

    virtual void construct(TextureOptions& options);

    using Problem = std::optional<kiln::DebugError>;

    // What the size that a construction from `options` would hand GL fails with, asked before
    // any GL object is made: a negative size, or one past the hardware's limit where it is
    // uploaded. The id is taken already.
    virtual Problem construction_problem(const TextureOptions& options) const;
    // What an upload of storage w x h at `level` would fail with: the level, a negative size,
    // then each size against the hardware.
    Problem size_problem(int32_t level, int32_t w, int32_t h) const;
    Problem negative_size_problem(int32_t w, int32_t h) const;

    // Makes a texture of kind T. A construction that fails releases the GL objects that it
    // made, so that bad options leave nothing behind.
    template <class T>
    static std::shared_ptr<T> build(TextureOptions& options) {
        std::shared_ptr<T> made(new T());
        struct Unmade {
            T* texture;
            ~Unmade() {
                if (texture) texture->clear();
            }
        } unmade{made.get()};
        made->construct(options);
        unmade.texture = nullptr;
        return made;
    }

private:
    // What an upload would fail with past its size (`size_problem`), checked before GL reads
    // anything: the target and the pixels against the storage.
    Problem source_problem(const PixelsPtr& pixels, std::optional<int32_t> target, int32_t w,
                           int32_t h) const;
    // What applying a loaded image would fail with.
    Problem image_problem(const loom::systems::assets::AssetImage& asset) const;

    int32_t set_parameter(int32_t& field, int32_t parameter, int32_t value);

    int32_t filter_min_ = 0;
    int32_t filter_mag_ = 0;
    int32_t clamp_s_ = 0;
    int32_t clamp_t_ = 0;
};

}  // namespace pigment
