#pragma once

#include <optional>
#include <string>

namespace kiln {

class Engine;

// The engine's view of the platform IO system: URL opening, the string slots and the two
// application folders, passed on unchanged.
class IO {
public:
    explicit IO(Engine* core) : core(core) {}
    Engine* core = nullptr;

    void init() {}
    void url_open(const std::string& url);
    std::string get_app_path();
    std::optional<std::string> get_app_path_prefs();
};

}  // namespace kiln
