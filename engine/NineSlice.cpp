/*
 * Lays a textured rectangle out as nine quads of one quad pack. Construction takes the insets and
 * source rectangle from the options; `set` and `update_size` fill `slices` through `compute`,
 * three rows of three in row-major order; `create` builds the pack from those slices and keeps
 * each quad's id; `set_size` then resizes the quads in place. The pack is only touched while
 * `has_pack` holds, so `lock`, `dirty` and quad resizing do nothing before `create` or after
 * another geometry has replaced the pack.
 */
#include "engine/NineSlice.h"

#include <cmath>
#include <utility>

#include "engine/Kiln.h"
#include "render/Batcher.h"
#include "render/Rectangle.h"
#include "render/Renderer.h"
#include "render/Texture.h"

namespace kiln {

using pigment::Rectangle;
using pigment::Vector;
using pigment::VectorPtr;
using pigment::geometry::PackedQuadOptions;
using pigment::geometry::QuadPackGeometry;

NineSlicePtr NineSlice::create(NineSliceOptions& options) {
    NineSlicePtr slice(new NineSlice());
    slice->construct(options);
    return slice;
}

// The temporary is handed on as an lvalue, and construct writes no_geometry into it.
NineSlicePtr NineSlice::create(NineSliceOptions&& options) {
    return create(options);
}

void NineSlice::construct(NineSliceOptions& options) {
    // Visual::construct then makes no geometry of its own; the quads come only from create.
    options.visual.no_geometry = true;
    // The batcher the pack will use: the options' own, else the renderer's, else none.
    batcher_ = options.visual.batcher ? options.visual.batcher
                                      : (Kiln::renderer ? Kiln::renderer->batcher : nullptr);
    // Copied out of the record for the quad pack that create_pack builds later.
    options_depth_ = options.visual.depth;
    options_visible_ = options.visual.visible;
    options_color_ = options.visual.color;
    Visual::construct(options.visual);

    top = options.top.value_or(top);
    left = options.left.value_or(left);
    right = options.right.value_or(right);
    bottom = options.bottom.value_or(bottom);
    source_x = options.source_x.value_or(0);
    source_y = options.source_y.value_or(0);
    // Without a texture the source is empty unless given: nothing to lay out from.
    source_w = options.source_w ? *options.source_w : texture ? texture->width : 0;
    source_h = options.source_h ? *options.source_h : texture ? texture->height : 0;
}

// Example: a 100 by 100 source, insets of 32 and w=200, h=120 give a middle source of 36 by 36
// drawn as 136 by 56, and a right column taken from source x 68 and drawn at x 168.
void NineSlice::compute(double w, double h, bool in_place) {
    width = w;
    height = h;
    midwidth = std::abs(w - left - right);
    midheight = std::abs(h - top - bottom);
    const double sx = source_x, sy = source_y, sw = source_w, sh = source_h;
    const double mid_source_w = sw - left - right;
    const double mid_source_h = sh - top - bottom;
    const double mid_w = w - left - right;
    const double mid_h = h - top - bottom;
    // Columns and rows: source start, source size, drawn start, drawn size.
    const double cols[3][4] = {{sx, left, 0, left},
                               {sx + left, mid_source_w, left, mid_w},
                               {sx + (sw - right), right, left + midwidth, right}};
    const double rows[3][4] = {{sy, top, 0, top},
                               {sy + top, mid_source_h, top, mid_h},
                               {sy + (sh - bottom), bottom, top + midheight, bottom}};
    // Laid out anew, each slice gets a fresh position vector and no quad id.
    if (!in_place) slices.clear();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (!in_place) {
                slices.push_back(Slice{.source_x = cols[c][0],
                                       .source_y = rows[r][0],
                                       .source_width = cols[c][1],
                                       .source_height = rows[r][1],
                                       .pos = Vector::create(cols[c][2], rows[r][2]),
                                       .width = cols[c][3],
                                       .height = rows[r][3],
                                       .geometry_id = std::nullopt});
                continue;
            }
            // Row-major index: row 1, column 2 is slice 5.
            const auto at = static_cast<size_t>(r * 3 + c);
            Slice& s = slices.at(at);
            s.source_width = cols[c][1];
            s.source_height = rows[r][1];
            s.source_x = cols[c][0];
            s.source_y = rows[r][0];
            s.width = cols[c][3];
            s.height = rows[r][3];
            // The position's listeners may destroy the nine-slice or lay its slices out anew
            // (`set` replaces them): the walk stops there, holding the position it writes.
            const VectorPtr pos = s.pos;
            pos->set_x(cols[c][2]);
            if (ending() || slices.size() != 9 || slices[at].pos != pos) return;
            pos->set_y(rows[r][2]);
            if (ending() || slices.size() != 9 || slices[at].pos != pos) return;
        }
    }
}

// A built pack is dropped first, unless already dropped, so no quads outlive the slices they were
// made for.
void NineSlice::set(double w, double h) {
    if (added) {
        if (!pack_->dropped) pack_->drop();
        added = false;
    }
    compute(w, h, false);
    is_set = true;
}

void NineSlice::update_size(double w, double h) {
    // Only slices that exist are updated.
    if (slices.size() != 9) return;
    compute(w, h, true);
}

// Without a texture nothing is built and the slices stay as they are.
void NineSlice::create(VectorPtr pos, double w, double h, bool again) {
    if (texture) create_pack(std::move(pos), w, h, again);
}

void NineSlice::create_pack(VectorPtr pos, double w, double h, bool again) {
    // The slices are computed only the first time or when `again` asks; otherwise an earlier `set`
    // decides the layout.
    if (!is_set || again) set(w, h);
    // The pack's own colour is a fresh one; each quad takes the colour from the options.
    pigment::geometry::GeometryOptions pack_options{.color = pigment::Color::create(),
                                                    .visible = options_visible_,
                                                    .depth = options_depth_,
                                                    .texture = texture,
                                                    .batcher = batcher_};
    pack_ = QuadPackGeometry::create(pack_options);
    for (Slice& s : slices) {
        // The quad id is kept so set_size can resize this slice's quad later.
        s.geometry_id = pack_->quad_add(PackedQuadOptions{
            .x = s.pos->x(),
            .y = s.pos->y(),
            .w = s.width,
            .h = s.height,
            .color = options_color_,
            .uv = Rectangle::create(s.source_x, s.source_y, s.source_width, s.source_height)});
    }
    pack_->id = "NineSlice" + pack_->id;
    // Held: the pack's transform handlers and the position's (the components' hooks) may
    // destroy the nine-slice, which then takes nothing more.
    const EntityPtr self = shared_from_this();
    set_geometry(pack_);
    if (ending()) return;
    // The position is moved only when one is given.
    if (pos) set_pos(std::move(pos));
    if (ending()) return;
    // Marked built only once both steps ran without the nine-slice ending.
    added = true;
    is_set = true;
}

VectorPtr NineSlice::set_size(VectorPtr value) {
    // With no value, or before any layout, this is a plain visual resize.
    if (!value || !is_set) return Visual::set_size(std::move(value));
    // Held: the slices' position listeners may destroy it.
    const EntityPtr self = shared_from_this();
    update_size(value->x(), value->y());
    // Ended during the update: the current size is returned and nothing else changes.
    if (ending()) return size;
    // Slices set directly, before any quads, have nothing to resize.
    if (has_pack()) {
        for (const Slice& s : slices) {
            if (!s.geometry_id) continue;
            pack_->quad_resize(*s.geometry_id,
                               *Rectangle::create(s.pos->x(), s.pos->y(), s.width, s.height));
        }
    }
    return Visual::set_size(std::move(value));
}

pigment::geometry::GeometryPtr NineSlice::set_geometry(pigment::geometry::GeometryPtr value) {
    // Any other geometry, or none, forgets the pack, so a later set will not drop it.
    if (pack_ && value != pack_) {
        pack_ = nullptr;
        added = false;
    }
    return Visual::set_geometry(std::move(value));
}

// Both this and dirty do nothing unless has_pack holds.
void NineSlice::lock() {
    if (has_pack()) pack_->set_locked(true);
}

void NineSlice::dirty() {
    if (has_pack()) pack_->set_dirty(true);
}

}  // namespace kiln
