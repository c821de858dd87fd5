/*
 * Records each input hook of the platform as one line of text in the shared call log, so tests can
 * compare the exact order and arguments of dispatched input. Each hook builds its line from the
 * hook's name and its arguments, with numbers written through loom::text::number, and passes it to
 * record, which appends it and then runs on_input. make_idle_core builds a core with its
 * configuration and its file, input and audio systems but does not run it, so a test can dispatch
 * events into it by hand and read the recorded lines back.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/Loom.h"
#include "platform/systems/audio/Audio.h"
#include "platform/systems/input/Input.h"
#include "platform/systems/io/IO.h"
#include "platform/text/Number.h"
#include "tests/platform/LoomHarness.h"

namespace cellarnix::test {

// A recording host that also writes every input hook into the call log, as
// the hook's name followed by its arguments.
class InputHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;

    // Both key hooks share one formatter, so down and up lines differ only in the hook name.
    void onkeydown(int32_t keycode, int32_t scancode, bool repeat,
                   const std::shared_ptr<loom::types::ModState>& mod, double timestamp,
                   int32_t window_id) override {
        key("onkeydown", keycode, scancode, repeat, mod, timestamp, window_id);
    }
    void onkeyup(int32_t keycode, int32_t scancode, bool repeat,
                 const std::shared_ptr<loom::types::ModState>& mod, double timestamp,
                 int32_t window_id) override {
        key("onkeyup", keycode, scancode, repeat, mod, timestamp, window_id);
    }
    void ontextinput(const std::string& text, int32_t start, int32_t length,
                     loom::types::TextEventType type, double timestamp,
                     int32_t window_id) override {
        record("ontextinput " + text + " " + n(start) + " " + n(length) + " " +
               loom::types::to_string(type) + " " + n(timestamp) + " " + n(window_id));
    }
    void onmousedown(int32_t x, int32_t y, int32_t button, double timestamp,
                     int32_t window_id) override {
        record("onmousedown " + n(x) + " " + n(y) + " " + n(button) + " " + n(timestamp) + " " +
               n(window_id));
    }
    void onmouseup(int32_t x, int32_t y, int32_t button, double timestamp,
                   int32_t window_id) override {
        record("onmouseup " + n(x) + " " + n(y) + " " + n(button) + " " + n(timestamp) + " " +
               n(window_id));
    }
    // Wheel amounts are doubles, unlike the integer positions of the other mouse hooks, and go
    // through the same formatter.
    void onmousewheel(double x, double y, double timestamp, int32_t window_id) override {
        record("onmousewheel " + n(x) + " " + n(y) + " " + n(timestamp) + " " + n(window_id));
    }
    void onmousemove(int32_t x, int32_t y, int32_t x_rel, int32_t y_rel, double timestamp,
                     int32_t window_id) override {
        record("onmousemove " + n(x) + " " + n(y) + " " + n(x_rel) + " " + n(y_rel) + " " +
               n(timestamp) + " " + n(window_id));
    }
    // The three touch hooks share one formatter and differ only in the hook name.
    void ontouchdown(double x, double y, double dx, double dy, int32_t touch_id,
                     double timestamp) override {
        touch("ontouchdown", x, y, dx, dy, touch_id, timestamp);
    }
    void ontouchup(double x, double y, double dx, double dy, int32_t touch_id,
                   double timestamp) override {
        touch("ontouchup", x, y, dx, dy, touch_id, timestamp);
    }
    void ontouchmove(double x, double y, double dx, double dy, int32_t touch_id,
                     double timestamp) override {
        touch("ontouchmove", x, y, dx, dy, touch_id, timestamp);
    }
    void ongamepadaxis(int32_t gamepad, int32_t axis, double value, double timestamp) override {
        record("ongamepadaxis " + n(gamepad) + " " + n(axis) + " " + n(value) + " " + n(timestamp));
    }
    void ongamepaddown(int32_t gamepad, int32_t button, double value, double timestamp) override {
        record("ongamepaddown " + n(gamepad) + " " + n(button) + " " + n(value) + " " +
               n(timestamp));
    }
    void ongamepadup(int32_t gamepad, int32_t button, double value, double timestamp) override {
        record("ongamepadup " + n(gamepad) + " " + n(button) + " " + n(value) + " " + n(timestamp));
    }
    void ongamepaddevice(int32_t gamepad, const std::string& id,
                         loom::types::GamepadDeviceEventType type, double timestamp) override {
        record("ongamepaddevice " + n(gamepad) + " " + id + " " + loom::types::to_string(type) +
               " " + n(timestamp));
    }

    // Runs inside every input hook, after its line is written.
    std::function<void()> on_input;

private:
    // Integer arguments are converted to double on the way in, so every number, whatever its type,
    // is written by this one formatter.
    static std::string n(double value) { return loom::text::number(value); }

    // The set modifier flags joined by '+'.
    static std::string flags(const std::shared_ptr<loom::types::ModState>& mod) {
        // A missing record is written as "null", which keeps it apart from "-", the text for a
        // record with no flag set.
        if (!mod) return "null";
        // Side-specific flags and combined ones (ctrl, shift, alt, meta) are listed separately, so
        // both appear when both are set.
        const std::pair<const char*, bool> all[] = {
            {"none", mod->none},   {"lshift", mod->lshift}, {"rshift", mod->rshift},
            {"lctrl", mod->lctrl}, {"rctrl", mod->rctrl},   {"lalt", mod->lalt},
            {"ralt", mod->ralt},   {"lmeta", mod->lmeta},   {"rmeta", mod->rmeta},
            {"num", mod->num},     {"caps", mod->caps},     {"mode", mod->mode},
            {"ctrl", mod->ctrl},   {"shift", mod->shift},   {"alt", mod->alt},
            {"meta", mod->meta}};
        std::string text;
        // Names are joined in this table's order, not the order the flags were set: lshift and
        // shift both set give "lshift+shift".
        for (const auto& [name, set] : all) {
            if (set) text += (text.empty() ? "" : "+") + std::string(name);
        }
        return text.empty() ? "-" : text;
    }

    // The line is appended before on_input runs, so the callback already sees its own hook's line
    // at the back of calls; any input the callback dispatches is logged after it.
    void record(std::string line) {
        calls.push_back(std::move(line));
        if (on_input) on_input();
    }
    void key(const char* hook, int32_t keycode, int32_t scancode, bool repeat,
             const std::shared_ptr<loom::types::ModState>& mod, double timestamp,
             int32_t window_id) {
        // repeat is written as "repeat" or "once" and the modifiers through flags, so a key line
        // always has seven space-separated fields when the flags text has no spaces.
        record(std::string(hook) + " " + n(keycode) + " " + n(scancode) + " " +
               (repeat ? "repeat" : "once") + " " + flags(mod) + " " + n(timestamp) + " " +
               n(window_id));
    }
    void touch(const char* hook, double x, double y, double dx, double dy, int32_t touch_id,
               double timestamp) {
        // touch_id, though an integer, is formatted like the coordinates, after the two deltas.
        record(std::string(hook) + " " + n(x) + " " + n(y) + " " + n(dx) + " " + n(dy) + " " +
               n(touch_id) + " " + n(timestamp));
    }
};

// A platform core whose systems exist but which is not run, so that events
// can be dispatched into it by hand. Its file module has the given program
// folder.
inline std::shared_ptr<loom::Loom> make_idle_core(loom::App& host, const std::string& folder,
                                                  Calls& routed) {
    // folder is captured by value but routed by reference, so the Calls passed in must outlive the
    // core; the factory also stays installed after this function returns, and it is installed
    // before the IO system below is built.
    loom::systems::io::IO::set_module_factory([folder, &routed](loom::Loom* app) {
        return std::make_shared<FolderIO>(app, folder, routed);
    });
    // The configuration and the three systems are filled in by hand instead of through core->run,
    // which this function never calls, so no start-up events are dispatched.
    std::shared_ptr<loom::Loom> core = loom::Loom::create(&host);
    core->config = core->default_config();
    core->io = std::make_shared<loom::systems::io::IO>(core.get());
    core->input = std::make_shared<loom::systems::input::Input>(core.get());
    core->audio = std::make_shared<loom::systems::audio::Audio>(core.get());
    return core;
}

}  // namespace cellarnix::test
