#include "render/geometry/VertexList.h"

#include "render/geometry/VertexBlock.h"

namespace pigment::geometry {

VertexList::~VertexList() = default;

void VertexList::note(const VertexPtr& vertex) {
    if (mine(vertex)) {
        ++VertexSlot::of(vertex.get())->listed;
        ++in_block_;
    } else if (vertex && !vertex->block()) {
        ++loose_;
    }
}

void VertexList::forget(const VertexPtr& vertex) {
    if (!mine(vertex)) return;
    VertexSlot* slot = VertexSlot::of(vertex.get());
    --in_block_;
    if (--slot->listed == 0) block_->retire(slot);
}

void VertexList::push_back(VertexPtr vertex) {
    // A caller that builds a geometry vertex by vertex has usually let go of the one before:
    // moved in now, a geometry being built does not hold its vertices twice until its first walk.
    settle_last();
    // Room for a quad at once, rather than for 1, 2, 4 and then 8 vertices.
    if (items_.capacity() == 0) items_.reserve(VertexBlock::quad_vertices);
    note(vertex);
    items_.push_back(std::move(vertex));
    take_in(items_.back());
}

void VertexList::pop_back() {
    forget(items_.back());
    items_.pop_back();
}

void VertexList::clear() {
    items_.clear();
    // Vertices held elsewhere keep the block; a new one starts with the next vertex.
    block_ = nullptr;
    in_block_ = 0;
    loose_ = 0;
}

VertexList::const_iterator VertexList::erase(const_iterator from, const_iterator to) {
    const auto first = items_.begin() + static_cast<std::ptrdiff_t>(from.index());
    const auto last = items_.begin() + static_cast<std::ptrdiff_t>(to.index());
    for (auto it = first; it != last; ++it) forget(*it);
    items_.erase(first, last);
    return from;
}

bool VertexList::take_in(VertexPtr& item) {
    if (!item || item->block() || item.use_count() != 1) return false;
    if (!block_) block_ = VertexBlock::create();
    // Slots given back may serve again only while nothing of the block is held outside this
    // list: the list's entries and the list itself are all its holders.
    const bool reuse = block_.use_count() == static_cast<long>(in_block_) + 1;
    VertexSlot* slot = block_->adopt(*item, reuse);
    item = VertexPtr(block_, &slot->vertex);
    ++slot->listed;
    ++in_block_;
    if (loose_ > 0) --loose_;
    return true;
}

void VertexList::settle_loose() {
    std::size_t still_loose = 0;
    for (VertexPtr& item : items_) {
        if (item && !item->block() && !take_in(item)) ++still_loose;
    }
    loose_ = still_loose;
}

}  // namespace pigment::geometry
