#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace loom::api {

// Hash to slot number, for the lists that find their entries by a hash (DispatchList,
// KeyedQueue): open addressing in one flat table, so that finding an entry reads one run of
// neighbouring cells rather than a chain of nodes allocated one by one. Several slots may share a
// hash. Half the cells at most are taken.
class SlotIndex {
public:
    void clear() {
        cells_.clear();
        count_ = 0;
    }

    void insert(std::size_t hash, std::size_t slot) {
        if ((count_ + 1) * 2 > cells_.size()) grow(std::max<std::size_t>(16, cells_.size() * 2));
        place(hash, slot);
    }

    // Calls `call` with every slot listed under `hash`.
    template <class Call>
    void each(std::size_t hash, Call&& call) const {
        if (cells_.empty()) return;
        for (std::size_t at = home(hash);; at = next(at)) {
            const Cell& cell = cells_[at];
            if (cell.slot == none) return;
            if (cell.hash == hash) call(cell.slot);
        }
    }

    // Takes out the cell of `slot` under `hash`, moving back the cells after it that would
    // otherwise no longer be reached from their home.
    void erase(std::size_t hash, std::size_t slot) {
        if (cells_.empty()) return;
        std::size_t hole = home(hash);
        for (;; hole = next(hole)) {
            if (cells_[hole].slot == none) return;
            if (cells_[hole].hash == hash && cells_[hole].slot == slot) break;
        }
        for (std::size_t at = next(hole); cells_[at].slot != none; at = next(at)) {
            // A cell may fill the hole when its home does not lie after the hole, up to it.
            const std::size_t from_home = (at - home(cells_[at].hash)) & mask();
            const std::size_t from_hole = (at - hole) & mask();
            if (from_home >= from_hole) {
                cells_[hole] = cells_[at];
                hole = at;
            }
        }
        cells_[hole].slot = none;
        --count_;
    }

    // Lists again every slot that has a hash, under its new number.
    void rebuild(const std::vector<std::optional<std::size_t>>& hashes) {
        std::size_t cells = 16;
        while (hashes.size() * 2 > cells) cells *= 2;
        resize(cells);
        for (std::size_t k = 0; k < hashes.size(); ++k) {
            if (hashes[k]) place(*hashes[k], k);
        }
    }

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    struct Cell {
        std::size_t hash = 0;
        std::size_t slot = none;
    };

    std::size_t mask() const { return cells_.size() - 1; }
    std::size_t next(std::size_t at) const { return (at + 1) & mask(); }
    // The top bits of the hash times the golden ratio: hashes of addresses share their low bits
    // and step evenly, which the top bits spread best.
    std::size_t home(std::size_t hash) const {
        return static_cast<std::size_t>(
            (static_cast<std::uint64_t>(hash) * 0x9e3779b97f4a7c15ULL) >> shift_);
    }

    void resize(std::size_t cells) {
        cells_.assign(cells, Cell{});
        count_ = 0;
        shift_ = 64;
        for (std::size_t size = cells; size > 1; size /= 2) --shift_;
    }

    void place(std::size_t hash, std::size_t slot) {
        std::size_t at = home(hash);
        while (cells_[at].slot != none) at = next(at);
        cells_[at] = Cell{hash, slot};
        ++count_;
    }

    void grow(std::size_t cells) {
        std::vector<Cell> old = std::move(cells_);
        resize(cells);
        for (const Cell& cell : old) {
            if (cell.slot != none) place(cell.hash, cell.slot);
        }
    }

    std::vector<Cell> cells_;
    std::size_t count_ = 0;
    // 64 less the bits of a cell's number.
    unsigned shift_ = 64;
};

}  // namespace loom::api
