#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/debug/DebugView.h"

namespace kiln {
class Entity;
class Scene;
class Text;
}  // namespace kiln

namespace kiln::debug {

// The console's "Scenes" view: every registered scene with its root entities, their
// components and, recursively, their children, as one indented text. Scenes register when
// made and leave when destroyed; the view holds them weakly.
class SceneDebugView : public DebugView {
public:
    explicit SceneDebugView(Debug* debug);

    std::shared_ptr<Text> items_list;
    int32_t margin = 32;
    double font_size = 15;
    // In registration order.
    std::vector<std::weak_ptr<Scene>> scenes;
    bool hide_ids = true;

    // A scene registered already fails.
    void add_scene(const std::shared_ptr<Scene>& scene);
    // A scene not registered fails.
    bool remove_scene(const Scene& scene);
    void toggle_ids();
    // n times four blanks.
    static std::string tabs(int32_t n);
    std::string list_entity(std::string list, const Entity& entity, int32_t depth = 1) const;
    // The whole list, one line per scene, entity and component.
    std::string get_list() const;
    void resize();

    // The live registered scenes, in order.
    std::vector<std::shared_ptr<Scene>> listed() const;

    void refresh() override;
    void process() override;
    void onmousewheel(const MouseEvent& e) override;
    void onkeydown(const KeyEvent& e) override;
    void onwindowsized(const loom::types::WindowEvent& e) override;
    void create() override;
    void show() override;
    void hide() override;

private:
    // The lines `first` to `end` (exclusive) of the list, counting the others without making
    // them; the walk stops at `end`.
    struct Lines {
        Lines(int64_t first, int64_t end, std::string text = {})
            : first(first), end(end), text(std::move(text)) {}

        int64_t first = 0;
        int64_t end = 0;
        int64_t at = 0;
        std::string text;

        bool done() const { return at >= end; }
        template <class Make>
        void add(Make&& make) {
            if (at >= first && at < end) text += make();
            ++at;
        }
    };
    void list_lines(Lines& lines) const;
    void entity_lines(Lines& lines, const Entity& entity, int32_t depth) const;
    // How far apart the lines of the list text are.
    double line_height() const;
    // The area the list shows through: its top and its height.
    double shown_top() const;
    double shown_height() const;

    // Where the top of the whole list stands (scrolling moves it); the text holds only the
    // lines that show from there.
    double list_y_ = 0;
};

}  // namespace kiln::debug
