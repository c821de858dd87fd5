#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/NineSliceOptions.h"
#include "engine/Visual.h"
#include "render/Color.h"
#include "render/Vector.h"
#include "render/geometry/QuadPackGeometry.h"

namespace pigment {
class Batcher;
}

namespace kiln {

class NineSlice;
using NineSlicePtr = std::shared_ptr<NineSlice>;

// One of the nine pieces: where it comes from in the texture and where it is drawn.
struct Slice {
    double source_x = 0;
    double source_y = 0;
    double source_width = 0;
    double source_height = 0;
    // The top-left corner in the nine-slice's local space.
    pigment::VectorPtr pos;
    double width = 0;
    double height = 0;
    // The piece's quad in the quad pack, once it exists.
    std::optional<int32_t> geometry_id;
};

// A visual that draws a rectangle of its texture at any size without stretching its borders:
// four insets cut the source into nine pieces, corners kept, edges stretched along, the centre
// both ways. The pieces are quads of one quad pack, built by `create` and resized in place by
// `set_size`.
class NineSlice : public Visual {
public:
    static NineSlicePtr create(NineSliceOptions& options);
    static NineSlicePtr create(NineSliceOptions&& options = {});

    double top = 32;
    double left = 32;
    double right = 32;
    double bottom = 32;
    // The size the slices were last computed for.
    double width = 0;
    double height = 0;
    double source_x = 0;
    double source_y = 0;
    double source_w = 0;
    double source_h = 0;
    bool is_set = false;
    double midwidth = 0;
    double midheight = 0;
    std::vector<Slice> slices;
    // Whether the quad pack has been built.
    bool added = false;

    // Builds the quad pack at `pos` when there is a texture; `again` recomputes the slices.
    virtual void create(pigment::VectorPtr pos, double w, double h, bool again = false);
    // Computes the nine slices, dropping a quad pack already built.
    virtual void set(double w, double h);
    // Recomputes the slices in place; the quads are left alone.
    virtual void update_size(double w, double h);
    virtual void lock();
    virtual void dirty();

    // Resizes the quads in place once they exist.
    pigment::VectorPtr set_size(pigment::VectorPtr value) override;
    // A geometry other than the quad pack (or none, at `destroy`) lets go of the pack.
    pigment::geometry::GeometryPtr set_geometry(pigment::geometry::GeometryPtr value) override;

protected:
    NineSlice() = default;
    void construct(NineSliceOptions& options);
    virtual void create_pack(pigment::VectorPtr pos, double w, double h, bool again);

private:
    // Writes the nine pieces for w by h, into `slices` as they stand or as new records.
    void compute(double w, double h, bool in_place);
    // The pack is acted on only while it is the visual's geometry and can still be drawn: a
    // dropped pack would take GL buffers that nothing deletes.
    bool has_pack() const {
        return is_set && added && pack_ && pack_ == geometry && !pack_->dropped;
    }

    pigment::geometry::QuadPackGeometryPtr pack_;
    std::shared_ptr<pigment::Batcher> batcher_;
    // What the quad pack takes from the record it was made with.
    std::optional<double> options_depth_;
    std::optional<bool> options_visible_;
    pigment::ColorPtr options_color_;
};

}  // namespace kiln
