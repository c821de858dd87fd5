#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace loom::api::buffers {

// A plain, contiguous block of bytes, shared by reference between views and
// other holders. It only grows (zero-filled); nothing shrinks it, so a range
// that once lay inside it stays inside.
class ArrayBuffer {
  public:
    // A zero-filled buffer of `byteLength` bytes; none for a count of 0 or less.
    explicit ArrayBuffer(int32_t byteLength);

    static std::shared_ptr<ArrayBuffer> create(int32_t byteLength);

    int32_t byteLength() const { return static_cast<int32_t>(bytes_.size()); }
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }

    // Grows the buffer, zero-filled, to at least `byteLength` bytes. Storage
    // may move, so callers never keep a pointer across a grow.
    void grow(int32_t byteLength);

  private:
    std::vector<uint8_t> bytes_;
};

}  // namespace loom::api::buffers
