#pragma once

#include <cstdint>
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
    // A none value removes the key; a missing slot is slot 0.
    bool string_save(const std::string& key, const std::optional<std::string>& value,
                     int32_t slot = 0);
    // None when the key is absent.
    std::optional<std::string> string_load(const std::string& key, int32_t slot = 0);
    bool string_destroy(int32_t slot = 0);
    std::string get_app_path();
    std::optional<std::string> get_app_path_prefs();
};

}  // namespace kiln
