#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/App.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/core/native/Runtime.h"
#include "platform/modules/sdl/IO.h"
#include "platform/systems/io/IO.h"
#include "platform/types/Enums.h"
#include "tests/support/ManualClock.h"
#include "tests/support/WorkingFolder.h"

// A platform core run headless: a host, a file module and a runtime module
// that write what happens to them into one call log, with the platform log's
// lines in between.
namespace cellarnix::test {

using Calls = std::vector<std::string>;

// The calls from the first one equal to `from` on (none when `from` is absent).
inline Calls calls_from(const Calls& calls, const std::string& from) {
    auto at = std::find(calls.begin(), calls.end(), from);
    return at == calls.end() ? Calls{} : Calls(at, calls.end());
}

inline bool called(const Calls& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

inline std::string event_name(loom::types::SystemEventType type) {
    return loom::types::to_string(type);
}

// `calls` followed by those of the core's ordered shutdown on the recording parts.
inline Calls then_shutdown(Calls calls, bool immediate = false) {
    for (const char* call : {"ondestroy", "io se_shutdown", "host se_shutdown",
                             "     i / loom / goodbye.", "io shutdown"}) {
        calls.push_back(call);
    }
    calls.push_back(std::string("runtime shutdown immediate=") + (immediate ? "true" : "false"));
    return calls;
}

class RecordingHost : public loom::App {
public:
    explicit RecordingHost(Calls& calls) : calls(calls) {}

    std::shared_ptr<loom::types::StartupSettings> config(
        std::shared_ptr<loom::types::StartupSettings> config) override {
        calls.push_back("config user=" + config->user.dump());
        return on_config ? on_config(config) : config;
    }
    void ready() override {
        calls.push_back("ready");
        core_ready_during_ready = app->ready;
        if (on_ready) on_ready();
    }
    void update(double delta) override {
        calls.push_back("update");
        updates.push_back(delta);
        sim_time_at_update.push_back(sim_time);
        if (on_update) on_update();
    }
    void tick(double delta) override {
        calls.push_back("tick");
        ticks.push_back(delta);
        if (on_tick) on_tick();
    }
    void ondestroy() override { calls.push_back("ondestroy"); }
    void onevent(const loom::types::SystemEvent& event) override {
        calls.push_back("host " + event_name(event.type));
        if (on_event) on_event(event);
    }
    void ontickstart() override { calls.push_back("ontickstart"); }
    void ontickend() override { calls.push_back("ontickend"); }

    Calls& calls;
    std::function<std::shared_ptr<loom::types::StartupSettings>(
        std::shared_ptr<loom::types::StartupSettings>)>
        on_config;
    std::function<void()> on_ready;
    std::function<void()> on_update;
    std::function<void()> on_tick;
    std::function<void(const loom::types::SystemEvent&)> on_event;

    std::vector<double> updates;
    std::vector<double> sim_time_at_update;
    std::vector<double> ticks;
    bool core_ready_during_ready = true;
};

// The SDL file module with the program folder of the test's choosing.
class FolderIO : public loom::modules::sdl::IO {
public:
    FolderIO(loom::Loom* app, std::string folder, Calls& calls)
        : loom::modules::sdl::IO(app), folder(std::move(folder)), calls(calls) {}

    std::string app_path() override { return folder; }
    void onevent(const loom::types::SystemEvent& event) override {
        calls.push_back("io " + event_name(event.type));
    }
    void shutdown() override { calls.push_back("io shutdown"); }

    std::string folder;
    Calls& calls;
};

// The base runtime module with its loop replaced by a script.
class ScriptedRuntime : public loom::core::native::Runtime {
public:
    using Script = std::function<void(loom::Loom& core)>;

    ScriptedRuntime(loom::Loom* app, Calls& calls, Script script)
        : loom::core::native::Runtime(app), calls(calls), script(std::move(script)) {}

    void ready() override { calls.push_back("runtime ready"); }
    bool run() override {
        calls.push_back("runtime run");
        if (!script) return loom::core::native::Runtime::run();
        script(*app);
        return true;
    }
    void shutdown(bool immediate) override {
        calls.push_back(std::string("runtime shutdown immediate=") +
                        (immediate ? "true" : "false"));
    }

    Calls& calls;
    Script script;
};

// Installs the recording parts for the life of a test: the file module with the test's program
// folder, a scripted runtime module of class `R` running `script` (read when the core makes
// its module), and the platform log's lines that `keep` accepts (all when it is null), all
// writing into `calls`.
template <class R = ScriptedRuntime>
class RecordingParts {
public:
    RecordingParts(const std::string& folder, Calls& calls, const ScriptedRuntime::Script& script,
                   std::function<bool(const std::string&)> keep = nullptr) {
        loom::systems::io::IO::set_module_factory([&folder, &calls](loom::Loom* app) {
            return std::make_shared<FolderIO>(app, folder, calls);
        });
        loom::Loom::set_runtime_factory([&calls, &script](loom::Loom* app) {
            return std::make_shared<R>(app, calls, script);
        });
        loom::api::Debug::set_trace([&calls, keep = std::move(keep)](
                                        const std::string& line, const loom::api::TracePosition&) {
            if (!keep || keep(line)) calls.push_back(line);
        });
    }
    ~RecordingParts() {
        loom::api::Debug::reset_trace();
        loom::Loom::set_runtime_factory(nullptr);
        loom::systems::io::IO::set_module_factory(nullptr);
    }
    RecordingParts(const RecordingParts&) = delete;
    RecordingParts& operator=(const RecordingParts&) = delete;
};

// Runs a platform core on the recording parts, in a working folder of its
// own, on a clock that only moves when the test moves it.
class CoreTest : public testing::Test {
protected:
    // Creates the core and runs its whole life.
    void run() {
        core = loom::Loom::create(&host);
        core->run();
    }

    static void tick(loom::Loom& core) {
        core.dispatch_event(loom::types::SystemEventType::se_tick);
    }

    Calls calls_from(const std::string& from) const { return cellarnix::test::calls_from(calls, from); }
    bool called(const std::string& call) const { return cellarnix::test::called(calls, call); }

    ManualClock clock;
    WorkingFolder folder;
    std::string program_folder = folder.folder();
    Calls calls;
    RecordingHost host{calls};
    ScriptedRuntime::Script script = [](loom::Loom& core) { tick(core); };
    RecordingParts<> parts{program_folder, calls, script};
    std::shared_ptr<loom::Loom> core;
};

}  // namespace cellarnix::test
