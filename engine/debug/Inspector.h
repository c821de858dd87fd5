#pragma once

#include <functional>
#include <memory>

#include "render/Vector.h"

namespace pigment {
class Batcher;
}

namespace kiln {

class Sprite;
class Text;

namespace debug {

struct InspectorOptions {
    pigment::VectorPtr pos = nullptr;
    pigment::VectorPtr size = nullptr;
    std::shared_ptr<pigment::Batcher> batcher = nullptr;
};

// The window the console's views draw into: a dark rectangle with a title at its top left (the
// console's status line) and the version line at its top right. Its visuals are made on the
// first `refresh`.
class Inspector {
public:
    // Centred and a fifth by three fifths of the screen, on the renderer's default batcher,
    // unless the options say otherwise.
    explicit Inspector(const InspectorOptions& options = {});
    virtual ~Inspector() = default;
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    std::shared_ptr<Text> title;
    std::shared_ptr<Text> version;
    std::shared_ptr<Sprite> window;
    std::shared_ptr<pigment::Batcher> batcher;
    std::function<void()> onrefresh;

    const pigment::VectorPtr& get_pos() const { return pos_; }
    const pigment::VectorPtr& get_size() const { return size_; }

    // Makes the window when it does not exist yet, then calls `onrefresh`.
    virtual void refresh();
    virtual void show();
    virtual void hide();
    // Keep the texts in place; the title keeps its place on a resize.
    virtual pigment::VectorPtr set_size(pigment::VectorPtr v);
    virtual pigment::VectorPtr set_pos(pigment::VectorPtr v);
    virtual void create_window();

private:
    pigment::VectorPtr pos_;
    pigment::VectorPtr size_;
};

}  // namespace debug
}  // namespace kiln
