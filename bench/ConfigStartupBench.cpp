// Start-up with a large configuration file beside the bare JSON parser on the same text: a
// platform core reads a 50 MB config.json up to the host's configuration hook (headless: the
// base runtime module opens no window), and the parser alone reads the same bytes from memory.
// The two should stay close; the difference is the file read and handing the value on.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/App.h"
#include "platform/Loom.h"
#include "platform/ProcessState.h"
#include "platform/api/Debug.h"
#include "platform/core/native/Runtime.h"
#include "platform/modules/sdl/IO.h"
#include "platform/systems/io/IO.h"
#include "platform/types/Json.h"
#include "platform/types/StartupSettings.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t config_bytes = 50u << 20;

// Settings-like records (texts, numbers, flags, nested objects) up to the size.
const std::string& config_text() {
    static const std::string text = [] {
        std::string out = "{\"entries\": [";
        for (size_t k = 0; out.size() < config_bytes; ++k) {
            if (k > 0) out += ",\n";
            out += "{\"name\": \"entry " + std::to_string(k) +
                   "\", \"volume\": " + std::to_string(k % 100) +
                   ".25, \"on\": " + (k % 2 ? "true" : "false") +
                   ", \"keys\": [\"a\", \"b\", null, 3], \"window\": {\"width\": 960, "
                   "\"height\": 640, \"title\": \"cellarnix\"}}";
        }
        out += "]}";
        return out;
    }();
    return text;
}

// The folder the core takes as its program folder, holding config.json.
const fs::path& program_folder() {
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / "cellarnix-config-bench";
        fs::create_directories(path);
        std::ofstream(path / "config.json", std::ios::binary) << config_text();
        return path;
    }();
    return folder;
}

class FolderIO : public loom::modules::sdl::IO {
public:
    using loom::modules::sdl::IO::IO;
    std::string app_path() override { return program_folder().string() + "/"; }
};

class Host : public loom::App {
public:
    std::shared_ptr<loom::types::StartupSettings> config(
        std::shared_ptr<loom::types::StartupSettings> config) override {
        entries = config->user["entries"].size();
        return config;
    }
    size_t entries = 0;
};

void BM_JsonParserAlone(benchmark::State& state) {
    const std::string& text = config_text();
    for (auto _ : state) {
        loom::types::Json value = loom::types::Json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_StartUpReadsConfig(benchmark::State& state) {
    const fs::path folder = program_folder();
    const fs::path before = fs::current_path();
    for (auto _ : state) {
        loom::api::Debug::set_trace([](const std::string&, const loom::api::TracePosition&) {});
        loom::systems::io::IO::set_module_factory(
            [](loom::Loom* app) { return std::make_shared<FolderIO>(app); });
        loom::Loom::set_runtime_factory(
            [](loom::Loom* app) { return std::make_shared<loom::core::native::Runtime>(app); });
        Host host;
        auto core = loom::Loom::create(&host);
        core->run();
        if (host.entries == 0) state.SkipWithError("the configuration was not read");
        core.reset();
        loom::ProcessState::reset();
    }
    loom::api::Debug::reset_trace();
    fs::current_path(before);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * config_text().size()));
}

// A warm-up pass first: the first document of this size takes its memory from the system,
// later ones reuse it.
BENCHMARK(BM_JsonParserAlone)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(3);
BENCHMARK(BM_StartUpReadsConfig)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(3);

}  // namespace
