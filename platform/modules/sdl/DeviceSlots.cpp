/*
 * Maps each SDL instance id to a gamepad number from 0 to count - 1: claim reuses a known device's
 * number or takes the lowest unused one, and release frees it.
 */
#include "platform/modules/sdl/DeviceSlots.h"

#include <array>

namespace loom::modules::sdl {

std::optional<int32_t> DeviceSlots::claim(int32_t instance) {
    if (std::optional<int32_t> known = find(instance)) return known;
    std::array<bool, count> taken{};
    // Marks every number in use; with 0 and 2 taken, the scan below returns 1.
    for (const auto& [id, slot] : slots_) taken[static_cast<size_t>(slot)] = true;
    for (int32_t slot = 0; slot < count; ++slot) {
        if (!taken[static_cast<size_t>(slot)]) {
            slots_[instance] = slot;
            return slot;
        }
    }
    return std::nullopt;
}

std::optional<int32_t> DeviceSlots::find(int32_t instance) const {
    auto it = slots_.find(instance);
    if (it == slots_.end()) return std::nullopt;
    return it->second;
}

void DeviceSlots::release(int32_t instance) {
    slots_.erase(instance);
}

}  // namespace loom::modules::sdl
