#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/api/SameOwner.h"
#include "render/Color.h"
#include "render/Vector.h"
#include "render/geometry/TextureCoord.h"
#include "render/geometry/TextureCoordSet.h"
#include "render/geometry/Vertex.h"

namespace pigment::geometry {

class VertexBlock;

// One vertex's objects side by side in a block: the vertex and, while it uses them, its own
// position, coordinate set and first coordinate (and, in a room beside it, its own colour). What
// the stream writer reads of a vertex is in these few cache lines.
struct VertexSlot {
    VertexSlot(Vertex::Made vertex_made, Vector::Made pos_made, TextureCoordSet::Made set_made,
               TextureCoord::Made uv0_made, VertexBlock* block);

    Vertex vertex;
    Vector pos;
    TextureCoordSet set;
    TextureCoord uv0;
    // How many times the vertex stands in its geometry's list.
    uint32_t listed = 0;

    // The slot that holds `object`, an object of some block.
    static VertexSlot* of(const Vertex* object);
    static VertexSlot* of(const Vector* object);
    static VertexSlot* of(const TextureCoordSet* object);
    static VertexSlot* of(const TextureCoord* object);
};

// A colour that only its vertex held, taken into the block beside the vertex's slot, so that the
// stream writer finds it among the block's colours rather than somewhere on the heap. It has no
// count of its own: pointers to it share the block's.
class SlotColor final : public Color {
public:
    SlotColor(const Color& from, VertexBlock* block);
    VertexBlock* block() const { return block_; }

protected:
    ColorPtr self() override;

private:
    VertexBlock* block_;
};

// The vertices of one geometry, in chunks that never move, so that the objects handed out stay
// where they are. The block is owned by shared pointers: the geometry's list holds it, and every
// pointer handed out to one of its objects shares that ownership, so a vertex, position or
// coordinate kept by someone keeps the block. A slot no list holds is used again for a new
// vertex only when nobody outside holds anything of the block.
class VertexBlock {
public:
    // Most geometry is a quad of six vertices.
    static constexpr std::size_t quad_vertices = 6;

    static std::shared_ptr<VertexBlock> create();
    ~VertexBlock();
    VertexBlock(const VertexBlock&) = delete;
    VertexBlock& operator=(const VertexBlock&) = delete;

    // A slot whose vertex takes over the values of `loose`, a vertex of its own nobody else
    // holds; with `reuse`, a slot given back before may serve.
    VertexSlot* adopt(Vertex& loose, bool reuse);
    // A slot whose vertex has left every list of the block's geometry.
    void retire(VertexSlot* slot) { retired_.push_back(slot); }

    std::shared_ptr<void> owner() const { return self_.lock(); }
    // True when `value` shares this block's ownership.
    bool owns(const std::shared_ptr<void>& value) const {
        return loom::api::same_owner(value, self_);
    }
    // Records that a field of the block was given another of the block's objects: a slot
    // given back may then still be in use, and serves no more.
    void note_shared() { shared_inside_ = true; }

private:
    VertexBlock() = default;
    VertexSlot* fresh_slot();
    // Makes an empty slot of this block at `at`, raw memory of the block's.
    VertexSlot* build_slot(VertexSlot* at);

    struct Chunk {
        VertexSlot* slots;
        std::size_t capacity;
        std::size_t used;
        // A room for a colour beside each slot, made with the first colour taken in.
        std::unique_ptr<std::optional<SlotColor>[]> colors;
    };
    // The colour room of a slot's vertex.
    std::optional<SlotColor>& color_room(const VertexSlot* slot);

    std::vector<Chunk> chunks_;
    std::vector<VertexSlot*> retired_;
    std::weak_ptr<VertexBlock> self_;
    bool shared_inside_ = false;
};

}  // namespace pigment::geometry
