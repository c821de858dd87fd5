#pragma once

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Parcel.h"
#include "engine/Resources.h"
#include "utilities/base/DebugError.h"
#include "utilities/base/resource/Resource.h"
#include "render/Services.h"
#include "tests/platform/AssetCore.h"

namespace cellarnix::test {

// The options record of a resource kind that a test makes and caches by hand.
struct HandMadeOptions {
    std::optional<std::string> id = std::nullopt;
    std::optional<std::shared_ptr<kiln::Resources>> system = std::nullopt;
    std::optional<kiln::resource::ResourceType> resource_type = std::nullopt;
};

// An engine resource cache over a platform core's asset system, published on the facade, with
// a listener that records every cache event as "<event id> <resource id>" ("<event id>
// parcel:<parcel id>" for parcels).
class CacheHarness : public AssetCore {
protected:
    CacheHarness() {
        kiln::Kiln::assets = assets;
        kiln::Kiln::resources = cache;
        pigment::Services::resources = kiln::Kiln::resources;
        for (int32_t event = 1; event <= 12; ++event) {
            cache->on(static_cast<kiln::ResourceEvent>(event),
                      kiln::Resources::Handler([this, event](const std::any& payload) {
                          events.push_back(std::to_string(event) + " " + name_of(payload));
                      }));
        }
    }

    static std::string name_of(const std::any& payload) {
        if (const auto* resource = std::any_cast<kiln::resource::Resource*>(&payload))
            return (*resource)->id;
        if (const auto* parcel = std::any_cast<kiln::Parcel*>(&payload))
            return "parcel:" + (*parcel)->id;
        return "?";
    }

    // The events recorded since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> taken;
        std::swap(taken, events);
        return taken;
    }

    // The engine's assertion text that `call` throws; "(nothing thrown)" when none.
    static std::string failure(const std::function<void()>& call) {
        try {
            call();
        } catch (const kiln::DebugError& e) {
            return e.carried();
        }
        return "(nothing thrown)";
    }

    std::shared_ptr<kiln::Resources> cache = std::make_shared<kiln::Resources>();
    std::vector<std::string> events;
};

}  // namespace cellarnix::test
