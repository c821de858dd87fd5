#pragma once

#include <memory>
#include <string>

namespace pigment {
class BitmapFont;
class Shader;
class Texture;
}  // namespace pigment

// What the game preloads, found by id in the resource cache. The preload has completed before
// the game is ready, so a missing id is a broken start-up: it fails the null assertion naming
// the id ("<id> was null ( <kind> not in the resource cache )") rather than handing on null.
class Preloaded {
public:
    Preloaded() = delete;

    static std::shared_ptr<pigment::Shader> shader(const std::string& id);
    static std::shared_ptr<pigment::Texture> texture(const std::string& id);
    static std::shared_ptr<pigment::BitmapFont> font(const std::string& id);
};
