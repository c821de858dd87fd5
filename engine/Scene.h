#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Objects.h"

namespace kiln {

class Entity;

// A named collection of root entities. It relays the engine's lifecycle, render, input and
// window events onto its own emitter, where its entities listen; it initialises, resets and
// updates its root entities, and holds those that arrive after it started until its next
// update. It holds its root entities; its relays on the engine emitter hold it weakly.
class Scene : public Objects, public std::enable_shared_from_this<Scene> {
public:
    using EntityPtr = std::shared_ptr<Entity>;

    // Subscribed to the engine emitter (Kiln::core must exist); initialised and started at
    // once when the engine already is.
    static std::shared_ptr<Scene> create(std::optional<std::string> name = std::nullopt);

    // The root entities by name, one per name; walks go over a snapshot.
    std::map<std::string, EntityPtr> entities;
    bool inited = false;
    bool started = false;
    bool destroyed = false;
    // Added after `init` or `reset`: initialised or reset at the next update.
    std::vector<EntityPtr> delayed_init_entities;
    std::vector<EntityPtr> delayed_reset_entities;
    // Set by additions, removals and renames; the console's scene view reads and clears it.
    bool has_changed = false;
    // Additions minus removals.
    int32_t entity_count = 0;

    // A trace line when `name` is taken already.
    void handle_duplicate_warning(const std::string& name);
    void add(const EntityPtr& entity);
    // Only an entity of this scene leaves it; its entry goes only when the entry is this entity.
    bool remove(const EntityPtr& entity);
    EntityPtr get(const std::string& name) const;
    int32_t get_length() const { return static_cast<int32_t>(entities.size()); }
    // Appends the entities whose names start with `name` (a pattern) and a full stop.
    std::vector<EntityPtr>& get_named_like(const std::string& name, std::vector<EntityPtr>& into);
    // Destroys every root entity but the default camera.
    void empty();

    void init();
    // One initialisation pass; true when it initialised an entity.
    bool do_init();
    void reset();
    void update(double dt);
    void handle_delayed_additions();
    // A second destroy is an assertion failure.
    void destroy();

    // "kiln Scene: <name> / <length> entities / id: <id>".
    std::string toString() const;

protected:
    // Only the name; `construct` subscribes the scene, as `create` does for a subclass.
    explicit Scene(std::string name) : Objects(std::move(name)) {}
    void construct();

private:
    // The relays on the engine emitter, in registration order.
    std::vector<std::pair<int32_t, Handler>> relays();
};

}  // namespace kiln
