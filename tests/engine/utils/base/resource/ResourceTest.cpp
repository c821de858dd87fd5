/*
 * Exercises the Resource base through Counted, whose clear only counts calls. It covers how
 * construction fills in options, how destroy and invalidate depend on reference count and state,
 * which events a resource raises on its cache, and how states and types print. Assertion failures
 * arrive as DebugErrors, and the failure helper returns their carried text for comparison.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "utilities/base/DebugError.h"
#include "utilities/base/resource/Resource.h"
#include "render/Services.h"

namespace {

using kiln::Kiln;
using kiln::resource::Resource;
using kiln::resource::ResourceState;
using kiln::resource::ResourceType;

// Fields left empty are filled in by the resource's construction.
struct Options {
    std::optional<std::string> id = std::nullopt;
    std::optional<std::shared_ptr<kiln::Resources>> system = std::nullopt;
    std::optional<ResourceType> resource_type = std::nullopt;
};

// A resource that counts its clears.
class Counted : public Resource {
public:
    explicit Counted(Options& options) { construct_resource(options, Kiln::resources); }
    void clear() override { ++clears; }
    int clears = 0;
};

// Returns the carried text of a DebugError thrown by step, or a marker when nothing is thrown.
// Other exception types propagate.
std::string failure(const std::function<void()>& step) {
    try {
        step();
    } catch (const kiln::DebugError& e) {
        return e.carried();
    }
    return "(nothing thrown)";
}

// With no system given, construction uses Kiln::resources and writes it and the unknown type back
// into the options. The resource starts with one reference and the unknown state, and a missing id
// fails.
TEST(Resource, TakesItsOptionsAndWritesTheDefaultsBack) {
    Kiln::resources = std::make_shared<kiln::Resources>();
    pigment::Services::resources = Kiln::resources;
    Options options{.id = "r"};
    Counted resource(options);
    EXPECT_EQ(options.system, Kiln::resources);
    EXPECT_EQ(options.resource_type, ResourceType::unknown);
    EXPECT_EQ(resource.system.lock(), Kiln::resources);
    EXPECT_EQ(resource.state, ResourceState::unknown);
    EXPECT_EQ(resource.ref, 1);

    Options nameless;
    EXPECT_EQ(failure([&] { Counted{nameless}; }), "_options.id was null");
}

TEST(Resource, DestroyTearsDownAtTheLastReferenceOrWhenForced) {
    auto cache = std::make_shared<kiln::Resources>();
    Options options{.id = "r", .system = cache};
    auto resource = std::make_shared<Counted>(options);
    cache->add(resource);
    EXPECT_EQ(failure([&] { cache->add(resource); }), "!cache.exists(resource.id)");

    // destroy above the last reference only decrements the count. Going from 2 to 1 clears nothing
    // and leaves the id in the cache.
    resource->set_ref(2);
    resource->destroy();
    EXPECT_EQ(resource->ref, 1);
    EXPECT_EQ(resource->clears, 0);
    EXPECT_TRUE(cache->has("r"));

    resource->invalidate();
    EXPECT_EQ(resource->clears, 1);
    EXPECT_EQ(resource->state, ResourceState::invalidated);

    resource->set_ref(3);
    // Forcing tears down whatever the count: ref stays 3, clear runs, and the id leaves the cache.
    // Afterwards both a forced destroy and invalidate fail the destroyed-state assertion.
    resource->destroy(true);
    EXPECT_EQ(resource->ref, 3);
    EXPECT_EQ(resource->clears, 2);
    EXPECT_EQ(resource->state, ResourceState::destroyed);
    EXPECT_FALSE(cache->has("r"));
    // The unary plus turns each captureless lambda into a function pointer, so both list elements
    // share one type.
    for (auto step :
         {+[](Resource& r) { r.destroy(true); }, +[](Resource& r) { r.invalidate(); }}) {
        EXPECT_EQ(failure([&] { step(*resource); }), "state != ResourceState.destroyed");
    }
}

// The events a resource raises on its cache, each preceded by the cache's "any" event.
TEST(Resource, ReportsStateAndReferenceChangesThroughItsCache) {
    auto cache = std::make_shared<kiln::Resources>();
    std::vector<std::string> events;
    // Each handler records its event number and the id of the Resource* payload.
    for (int32_t event = 1; event <= 10; ++event) {
        cache->on(static_cast<kiln::ResourceEvent>(event),
                  kiln::Resources::Handler([&events, event](const std::any& payload) {
                      events.push_back(std::to_string(event) + " " +
                                       std::any_cast<Resource*>(payload)->id);
                  }));
    }
    auto take = [&] { return std::exchange(events, {}); };
    using Events = std::vector<std::string>;

    Options options{.id = "r", .system = cache};
    auto resource = std::make_shared<Counted>(options);
    EXPECT_EQ(take(), (Events{"1 r", "9 r"}));
    cache->add(resource);
    take();

    resource->set_ref(1);
    // Setting these four states raises nothing, while loading, loaded and failed each raise their
    // own event.
    for (auto state : {ResourceState::unknown, ResourceState::listed, ResourceState::invalidated,
                       ResourceState::destroyed}) {
        resource->set_state(state);
    }
    EXPECT_TRUE(take().empty());
    for (auto state : {ResourceState::loading, ResourceState::loaded, ResourceState::failed})
        resource->set_state(state);
    EXPECT_EQ(take(), (Events{"1 r", "3 r", "1 r", "4 r", "1 r", "5 r"}));

    resource->invalidate();
    EXPECT_EQ(take(), (Events{"1 r", "6 r"}));
    EXPECT_EQ(resource->toString(), "Resource(`r`, 0, invalidated)");
    EXPECT_EQ(resource->reload(), nullptr);
    EXPECT_EQ(resource->memory_use(), 0);

    // A destroy with zero references fails its assertion. The events of both set_ref calls are
    // discarded, so only destroy's are compared.
    resource->set_ref(0);
    take();
    EXPECT_EQ(failure([&] { resource->destroy(); }), "ref > 0");
    resource->set_ref(1);
    take();
    resource->destroy();
    // destroy at the last reference raises 10, 7 and 8 and clears for the second time, counting
    // the earlier invalidate. It leaves ref at 0.
    EXPECT_EQ(take(), (Events{"1 r", "10 r", "1 r", "7 r", "1 r", "8 r"}));
    EXPECT_EQ(resource->clears, 2);
    EXPECT_EQ(resource->ref, 0);
    EXPECT_EQ(resource->state_string(), "destroyed");
}

// A state outside the enum reads "unknown". texture reads by name, while render_texture, unknown
// and an out-of-range 12 read as their numbers.
TEST(Resource, StatesAndKindsReadAsText) {
    using kiln::resource::to_string;
    EXPECT_EQ(to_string(ResourceState::loading), "loading");
    EXPECT_EQ(to_string(static_cast<ResourceState>(9)), "unknown");
    EXPECT_EQ(to_string(ResourceType::texture), "texture");
    EXPECT_EQ(to_string(ResourceType::render_texture), "5");
    EXPECT_EQ(to_string(ResourceType::unknown), "0");
    EXPECT_EQ(to_string(static_cast<ResourceType>(12)), "12");
}

}  // namespace
