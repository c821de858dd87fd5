#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/buffers/ArrayBuffer.h"

namespace loom::api::buffers {

// Reads and writes little-endian numbers of mixed sizes at any byte position
// of a window of a shared buffer, with no alignment rule. Positions count
// from the window's start; an access that would leave the buffer is a range
// error.
class DataView {
  public:
    DataView(std::shared_ptr<ArrayBuffer> buffer, std::optional<int32_t> byteOffset = {},
             std::optional<int32_t> byteLength = {});

    const std::shared_ptr<ArrayBuffer>& buffer() const { return buffer_; }
    int32_t byteLength() const { return byteLength_; }
    int32_t byteOffset() const { return byteOffset_; }

    int32_t getInt8(int32_t p) const;
    int32_t getInt16(int32_t p) const;
    int32_t getInt32(int32_t p) const;
    int32_t getUint8(int32_t p) const;
    int32_t getUint16(int32_t p) const;
    uint32_t getUint32(int32_t p) const;
    double getFloat32(int32_t p) const;
    double getFloat64(int32_t p) const;

    // The signed and unsigned setter of one size store the same low bits.
    void setInt8(int32_t p, int32_t value);
    void setInt16(int32_t p, int32_t value);
    void setInt32(int32_t p, int32_t value);
    void setUint8(int32_t p, int32_t value);
    void setUint16(int32_t p, int32_t value);
    void setUint32(int32_t p, uint32_t value);
    void setFloat32(int32_t p, double value);
    void setFloat64(int32_t p, double value);

  private:
    template <class T>
    T get(int32_t p) const;
    template <class T>
    void put(int32_t p, T value);

    std::shared_ptr<ArrayBuffer> buffer_;
    int32_t byteLength_ = 0;
    int32_t byteOffset_ = 0;
};

}  // namespace loom::api::buffers
