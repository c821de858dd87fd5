#include "render/VectorValues.h"

#include <unordered_map>

#include "platform/api/SameOwner.h"
#include "render/Vector.h"

namespace pigment {

namespace {

class HeldVectorValues final : public VectorValues {
public:
    explicit HeldVectorValues(const VectorPtr& vector) : vector_(vector), key_(vector.get()) {}
    ~HeldVectorValues() override;

    bool holds(const VectorPtr& vector) const {
        return loom::api::same_owner(vector_, vector);
    }

protected:
    VectorPtr vector() const override { return vector_.lock(); }

private:
    std::weak_ptr<Vector> vector_;
    const Vector* key_;
};

// The adapters alive now, by the address of their vector. Each adapter removes its own entry
// when it goes, so the map holds no more entries than there are adapters. Never destroyed:
// adapters held by the tween service's static lists can outlive any static object of this file.
std::unordered_map<const Vector*, std::weak_ptr<HeldVectorValues>>& adapters() {
    static auto* map = new std::unordered_map<const Vector*, std::weak_ptr<HeldVectorValues>>();
    return *map;
}

HeldVectorValues::~HeldVectorValues() {
    auto& map = adapters();
    // A newer adapter may hold the entry already, when the address went to a new vector.
    if (auto it = map.find(key_); it != map.end() && it->second.expired()) map.erase(it);
}

}  // namespace

std::shared_ptr<VectorValues> VectorValues::of(const VectorPtr& vector) {
    if (!vector) return nullptr;
    std::weak_ptr<HeldVectorValues>& entry = adapters()[vector.get()];
    if (auto held = entry.lock(); held && held->holds(vector)) return held;
    auto made = std::make_shared<HeldVectorValues>(vector);
    entry = made;
    return made;
}

bool VectorValues::watched(const Vector* vector) {
    const auto& map = adapters();
    auto it = map.find(vector);
    return it != map.end() && !it->second.expired();
}

loom::types::Json VectorValues::field(const Vector& vector, std::string_view name) {
    if (name == "x") return vector.x();
    if (name == "y") return vector.y();
    if (name == "z") return vector.z();
    if (name == "w") return vector.w;
    return nullptr;
}

void VectorValues::set_field(Vector& vector, std::string_view name, double value) {
    if (name == "x")
        vector.set_x(value);
    else if (name == "y")
        vector.set_y(value);
    else if (name == "z")
        vector.set_z(value);
    else if (name == "w")
        vector.w = value;
    else
        invalid_field(name);
}

loom::types::Json VectorValues::get_property(std::string_view name) const {
    const VectorPtr target = vector();
    return target ? field(*target, name) : nullptr;
}

void VectorValues::set_property(std::string_view name, const loom::types::Json& value) {
    if (name != "x" && name != "y" && name != "z" && name != "w") invalid_field(name);
    const VectorPtr target = vector();
    if (target && value.is_number()) set_field(*target, name, value.get<double>());
}

}  // namespace pigment
