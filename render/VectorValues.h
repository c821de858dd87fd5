#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "utilities/tween/NamedValues.h"

namespace pigment {

class Vector;
using VectorPtr = std::shared_ptr<Vector>;

// A vector's fields "x", "y", "z" and "w" as named values for tweens, kept beside the vector so
// that vectors stay as small as they are. x, y and z are written through their setters, so the
// vector's callbacks run; w is stored. The vector is looked up at every use, and once there is
// none the values are gone: a tween still running on them ends without writing.
class VectorValues : public kiln::tween::NamedValues {
public:
    // The one adapter of `vector` for as long as anyone holds it, so that tweens of one vector
    // share their target and overwrite each other. It holds the vector weakly: a tween never
    // keeps a vector alive. Null for a null vector.
    static std::shared_ptr<VectorValues> of(const VectorPtr& vector);
    // True while an adapter of the vector at `vector` is alive.
    static bool watched(const Vector* vector);

    // A vector's field by name, or null for a name a vector does not have.
    static loom::types::Json field(const Vector& vector, std::string_view name);
    // Writes a vector's field by name; a name a vector does not have fails with
    // "Invalid field:" and the name.
    static void set_field(Vector& vector, std::string_view name, double value);

    loom::types::Json get_property(std::string_view name) const override;
    void set_property(std::string_view name, const loom::types::Json& value) override;
    std::vector<std::string> names() const override { return {"x", "y", "z", "w"}; }
    bool gone() const override { return !vector(); }

protected:
    // The vector the names stand for now, or null once there is none.
    virtual VectorPtr vector() const = 0;
};

}  // namespace pigment
