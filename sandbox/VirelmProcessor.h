#pragma once

#include <cstdint>
#include <memory>

namespace pigment {
class Batcher;
class RenderTexture;
class Shader;
class Texture;
namespace geometry {
class CircleGeometry;
class QuadGeometry;
}  // namespace geometry
}  // namespace pigment

// The world: a grid of cells held in two render targets on the graphics card (the front one
// the current generation, the rear one receiving the next), stepped by a world shader and
// painted by the brush. Nothing of it is ever read back.
class VirelmProcessor {
public:
    // Builds the processor; the shader "brush" must be in the resource cache. The grid drops
    // an odd last row or column.
    static std::shared_ptr<VirelmProcessor> create(int32_t width, int32_t height);

    VirelmProcessor(const VirelmProcessor&) = delete;
    VirelmProcessor& operator=(const VirelmProcessor&) = delete;
    virtual ~VirelmProcessor() = default;

    std::shared_ptr<pigment::Batcher> batcher;
    std::shared_ptr<pigment::geometry::QuadGeometry> fullscreenQuad;
    std::shared_ptr<pigment::RenderTexture> frontBuffer;
    std::shared_ptr<pigment::RenderTexture> rearBuffer;
    std::shared_ptr<pigment::geometry::CircleGeometry> brush;
    std::shared_ptr<pigment::Shader> brushShader;
    std::shared_ptr<pigment::Batcher> brushBatcher;
    std::shared_ptr<pigment::Texture> noiseTexture;
    bool evenFrame = true;
    int32_t frame = 0;
    // Gravity in quarter turns; the owner keeps it in 0 to 3.
    int32_t orientation = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t currentMaterial = 0;
    // The brush radius in cells.
    double brushSize = 7;

    // A grid-sized target cleared to air.
    virtual std::shared_ptr<pigment::RenderTexture> createBuffer(int32_t width, int32_t height);
    virtual void swapBuffers();
    // One world step with the given world shader.
    virtual void process(const std::shared_ptr<pigment::Shader>& shader);
    // Paints (left button) or erases (right button) under the mouse; nothing without a button.
    virtual void drawbrush();
    virtual std::shared_ptr<pigment::RenderTexture> getCurrentTexture();
    virtual std::shared_ptr<pigment::RenderTexture> getPreviousTexture();

protected:
    VirelmProcessor() = default;
    virtual void construct(int32_t width, int32_t height);
};
