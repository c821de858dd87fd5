/*
 * Packs vertices and their own objects into chunked slots of a shared block, and maps each object
 * back to its block. adopt fills a fresh or retired slot from a loose vertex, copying in its
 * position, colour, set and first coordinate where the checks below allow, and otherwise sharing
 * the originals. Slots record member offsets in file-level statics, so the of lookups step back
 * from an address. owner_of hands out the block's ownership, and same_block marks the block once a
 * field takes one of its own objects, which ends slot reuse.
 */
#include "render/geometry/VertexBlock.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "render/VectorValues.h"

namespace pigment::geometry {

namespace {

// Where each object sits in its slot; the same for every slot, noted when slots are made.
std::ptrdiff_t vertex_at = 0, pos_at = 0, set_at = 0, uv0_at = 0;

template <class Object>
std::ptrdiff_t offset(const VertexSlot* slot, const Object* object) {
    return reinterpret_cast<const char*>(object) - reinterpret_cast<const char*>(slot);
}

VertexSlot* slot_at(const void* object, std::ptrdiff_t at) {
    return reinterpret_cast<VertexSlot*>(
        const_cast<char*>(static_cast<const char*>(object) - at));
}

// The first chunk fits a quad, the next ones double.
constexpr std::size_t largest_chunk = 1024;
// Raw ::operator new memory is aligned to the default new alignment, so slots placed in it are
// aligned only if their own alignment fits under it.
static_assert(alignof(VertexSlot) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

}  // namespace

VertexSlot::VertexSlot(Vertex::Made vertex_made, Vector::Made pos_made,
                       TextureCoordSet::Made set_made, TextureCoord::Made uv0_made,
                       VertexBlock* block)
    : vertex(vertex_made, block),
      pos(pos_made, 0, 0, 0, 0),
      set(set_made, block),
      uv0(uv0_made, 0, 0, 0, 0) {
    vertex_at = offset(this, &vertex);
    pos_at = offset(this, &pos);
    set_at = offset(this, &set);
    uv0_at = offset(this, &uv0);
}

VertexSlot* VertexSlot::of(const Vertex* object) {
    return slot_at(object, vertex_at);
}

VertexSlot* VertexSlot::of(const Vector* object) {
    return slot_at(object, pos_at);
}

VertexSlot* VertexSlot::of(const TextureCoordSet* object) {
    return slot_at(object, set_at);
}

VertexSlot* VertexSlot::of(const TextureCoord* object) {
    return slot_at(object, uv0_at);
}

SlotColor::SlotColor(const Color& from, VertexBlock* block)
    : Color(from.r(), from.g(), from.b(), from.a), block_(block) {
    is_hsl_ = from.is_hsl();
    is_hsv_ = from.is_hsv();
    refreshing_ = from.refreshing();
}

ColorPtr SlotColor::self() {
    // The aliasing shared_ptr constructor points at this colour while sharing the block's count,
    // so a holder of the colour keeps the whole block alive.
    return ColorPtr(block_->owner(), this);
}

std::shared_ptr<VertexBlock> VertexBlock::create() {
    // One allocation for the block and its count.
    struct Made : VertexBlock {};
    std::shared_ptr<VertexBlock> block = std::make_shared<Made>();
    block->self_ = block;
    return block;
}

VertexBlock::~VertexBlock() {
    for (Chunk& chunk : chunks_) {
        // Only the used slots hold objects, and retired ones were rebuilt in place; the colour
        // rooms go later with the chunk vector, after the vertices that refer to them.
        std::destroy_n(chunk.slots, chunk.used);
        ::operator delete(chunk.slots);
    }
}

VertexSlot* VertexBlock::fresh_slot() {
    // A full chunk is never grown, so objects already handed out keep their addresses.
    if (chunks_.empty() || chunks_.back().used == chunks_.back().capacity) {
        std::size_t total = 0;
        for (const Chunk& chunk : chunks_) total += chunk.capacity;
        // Each new chunk is as large as all the chunks before it, kept between 6 and 1024: 6, 6,
        // 12, 24, 48 and so on, until every new chunk holds 1024.
        const std::size_t capacity = std::clamp(total, quad_vertices, largest_chunk);
        auto* slots = static_cast<VertexSlot*>(::operator new(capacity * sizeof(VertexSlot)));
        chunks_.push_back({slots, capacity, 0, nullptr});
    }
    Chunk& chunk = chunks_.back();
    return build_slot(chunk.slots + chunk.used++);
}

VertexSlot* VertexBlock::build_slot(VertexSlot* at) {
    return new (at) VertexSlot(Vertex::Made(), Vector::Made(), TextureCoordSet::Made(),
                               TextureCoord::Made(), this);
}

std::optional<SlotColor>& VertexBlock::color_room(const VertexSlot* slot) {
    for (Chunk& chunk : chunks_) {
        if (slot < chunk.slots || slot >= chunk.slots + chunk.capacity) continue;
        if (!chunk.colors) chunk.colors = std::make_unique<std::optional<SlotColor>[]>(chunk.capacity);
        return chunk.colors[static_cast<std::size_t>(slot - chunk.slots)];
    }
    std::abort();  // every slot is in a chunk
}

VertexSlot* VertexBlock::adopt(Vertex& loose, bool reuse) {
    VertexSlot* slot = nullptr;
    // Retired slots are popped until one is free; a skipped one leaves the list for good.
    while (reuse && !shared_inside_ && !slot && !retired_.empty()) {
        VertexSlot* old = retired_.back();
        retired_.pop_back();
        // Listed again since, or its position still the target of a tween: not free.
        if (old->listed != 0 || VectorValues::watched(&old->pos)) continue;
        // The old objects are ended, the colour room is emptied, and a fresh slot is built in the
        // same place.
        std::destroy_at(old);
        color_room(old).reset();
        slot = build_slot(old);
    }
    if (!slot) slot = fresh_slot();

    Vertex& vertex = slot->vertex;
    vertex.normal = std::move(loose.normal);

    // A plain colour only this vertex holds moves into the slot's colour room.
    const Color* color = loose.color.get();
    if (color && loose.color.use_count() == 1 && color->is_plain()) {
        std::optional<SlotColor>& room = color_room(slot);
        room.emplace(*color, this);
        vertex.color.set_home(&*room);
    } else {
        vertex.color = loose.color.ptr();
    }

    // A position only this vertex holds, that nobody watches, becomes the slot's own.
    const Vector* pos = loose.pos.get();
    if (pos && loose.pos.use_count() == 1 && pos->listeners_.get() == 0 &&
        !VectorValues::watched(pos)) {
        slot->pos.set(pos->x(), pos->y(), pos->z(), pos->w);
        slot->pos.ignore_listeners = pos->ignore_listeners;
        vertex.pos.set_home(&slot->pos);
    } else {
        vertex.pos = loose.pos.ptr();
    }

    // So does a coordinate set only this vertex holds, and its first coordinate likewise.
    TextureCoordSet* set = loose.uv.get();
    if (set && loose.uv.use_count() == 1) {
        const TextureCoord* uv0 = set->uv0.get();
        // The first coordinate is copied in only when the set alone holds it; otherwise the slot's
        // set shares it.
        if (uv0 && set->uv0.use_count() == 1) {
            slot->uv0.set(uv0->u, uv0->v, uv0->w, uv0->t);
            slot->set.uv0.set_home(&slot->uv0);
        } else {
            slot->set.uv0 = set->uv0.ptr();
        }
        // The extras' box moves over whole, so coordinates 1 to 7 keep their objects without
        // copying.
        slot->set.take_extras(*set);
        vertex.uv.set_home(&slot->set);
    } else {
        vertex.uv = loose.uv.ptr();
    }
    return slot;
}

namespace {

template <class Object, class Field>
bool shares_block(const Field* holder, const std::shared_ptr<Object>& value) {
    VertexBlock* block = holder ? holder->block() : nullptr;
    // False for a field outside any block or for a value from elsewhere; a value of this block
    // marks the block, so its retired slots never serve again.
    if (!block || !block->owns(value)) return false;
    block->note_shared();
    return true;
}

template <class Object>
std::shared_ptr<void> block_owner(const Object* object) {
    return VertexSlot::of(object)->vertex.block()->owner();
}

}  // namespace

bool BlockHome::same_block(const void* field, const std::shared_ptr<Vector>& value) {
    return shares_block(Vertex::of_pos(field), value);
}

bool BlockHome::same_block(const void* field, const std::shared_ptr<Color>& value) {
    return shares_block(Vertex::of_color(field), value);
}

bool BlockHome::same_block(const void* field, const std::shared_ptr<TextureCoordSet>& value) {
    return shares_block(Vertex::of_uv(field), value);
}

bool BlockHome::same_block(const void* field, const std::shared_ptr<TextureCoord>& value) {
    return shares_block(TextureCoordSet::of_uv0(field), value);
}

std::shared_ptr<void> BlockHome::owner_of(const Vector* object) {
    return block_owner(object);
}

std::shared_ptr<void> BlockHome::owner_of(const Color* object) {
    // Colours living in a block are SlotColors kept in the colour rooms, not in slots, so the
    // block comes from the colour itself.
    return static_cast<const SlotColor*>(object)->block()->owner();
}

std::shared_ptr<void> BlockHome::owner_of(const TextureCoordSet* object) {
    return block_owner(object);
}

std::shared_ptr<void> BlockHome::owner_of(const TextureCoord* object) {
    return block_owner(object);
}

}  // namespace pigment::geometry
