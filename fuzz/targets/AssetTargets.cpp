#include <any>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/targets/Input.h"
#include "fuzz/targets/Targets.h"
#include "platform/App.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/api/Promises.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/core/native/assets/Assets.h"
#include "platform/modules/sdl/IO.h"
#include "platform/systems/assets/AssetImage.h"
#include "platform/systems/assets/AssetJSON.h"
#include "platform/systems/assets/Assets.h"
#include "platform/systems/io/IO.h"
#include "platform/types/Config.h"
#include "platform/types/Error.h"
#include "platform/types/ImageData.h"
#include "platform/types/Json.h"

namespace cellarnix::fuzz {

namespace {

using loom::api::Promise;
using loom::api::PromiseState;
using loom::api::buffers::ArrayBufferView;
using loom::api::buffers::Uint8Array;

std::shared_ptr<ArrayBufferView> view_of(const uint8_t* data, size_t size) {
    auto view = Uint8Array::create(static_cast<int32_t>(size));
    for (size_t k = 0; k < size; ++k) Uint8Array::set(*view, static_cast<int32_t>(k), data[k]);
    return view;
}

// The system's file module, with every path opened as a stream over one block of memory, so
// that a file goes through the module's whole-file read like one on disk.
class MemoryFiles : public loom::modules::sdl::IO {
public:
    MemoryFiles(loom::Loom* app, std::shared_ptr<ArrayBufferView> contents)
        : loom::modules::sdl::IO(app), contents(std::move(contents)) {}

    FileHandle file_handle(const std::string&, const std::optional<std::string>& mode) override {
        // A memory stream cannot be empty; an empty file can.
        if (contents->byteLength == 0)
            return loom::modules::sdl::IO::file_handle("/dev/null", mode);
        return file_handle_from_mem(*contents, contents->byteLength);
    }

    std::shared_ptr<ArrayBufferView> contents;
};

// A platform core with its IO and asset systems, without the rest of start-up, whose file
// module answers every path with the input. Silent: the log goes nowhere.
class MemoryCore {
public:
    MemoryCore(const uint8_t* data, size_t size) {
        auto contents = view_of(data, size);
        loom::systems::io::IO::set_module_factory(
            [contents](loom::Loom* app) { return std::make_shared<MemoryFiles>(app, contents); });
        loom::api::Debug::set_trace([](const std::string&, const loom::api::TracePosition&) {});
        core->config = core->default_config();
        core->io = std::make_shared<loom::systems::io::IO>(core.get());
        core->assets = std::make_shared<loom::systems::assets::Assets>(core.get());
    }
    ~MemoryCore() {
        loom::systems::io::IO::set_module_factory(nullptr);
        loom::api::Debug::reset_trace();
    }
    MemoryCore(const MemoryCore&) = delete;
    MemoryCore& operator=(const MemoryCore&) = delete;

    loom::App host;
    std::shared_ptr<loom::Loom> core = loom::Loom::create(&host);
};

// Runs the promise scheduler until `promise` settles; it must settle in a few steps.
void settle(const std::shared_ptr<Promise>& promise) {
    for (int k = 0; k < 16 && promise->state == PromiseState::pending; ++k) {
        loom::api::Promises::step();
    }
    check(promise->state != PromiseState::pending, "a load settles");
}

const loom::types::Error* error_of(const std::shared_ptr<Promise>& promise) {
    return std::any_cast<loom::types::Error>(&promise->result);
}

void check_image(const loom::types::ImageData& image, int32_t bpp) {
    check(image.width > 0 && image.height > 0, "a decoded image has pixels");
    check(image.bpp == bpp || bpp == 0, "pixels have the components asked for");
    check(image.bpp >= 1 && image.bpp <= 4, "1 to 4 components");
    check(image.pixels != nullptr, "a decoded image holds its pixels");
    int64_t expected = int64_t{image.width} * image.height * image.bpp;
    check(image.pixels->byteLength == expected, "the pixels fill the image exactly");
}

}  // namespace

int fuzz_image_bytes(const uint8_t* data, size_t size) {
    MemoryCore memory(data, size);
    auto& assets = *memory.core->assets;
    auto bytes = view_of(data, size);

    auto loading = assets.image_from_bytes("fuzz.img", bytes);
    settle(loading);
    if (loading->state == PromiseState::fulfilled) {
        auto asset =
            std::any_cast<std::shared_ptr<loom::systems::assets::AssetImage>>(loading->result);
        check(asset && asset->image, "a loaded image asset holds its image");
        check_image(*asset->image, 4);
    } else {
        const auto* error = error_of(loading);
        check(error != nullptr &&
                  error->text().find("failed to load `fuzz.img` from bytes") != std::string::npos,
              "a refused image rejects with the reason");
    }

    // The same bytes as an image file, read through the IO system's data flow.
    auto reading = assets.image("fuzz.img");
    settle(reading);
    check(reading->state == loading->state, "a file decodes as its bytes do");
    if (reading->state == PromiseState::rejected) {
        const auto* error = error_of(reading);
        check(error != nullptr && error->text().find("failed to load `") != std::string::npos,
              "a refused image file rejects with the reason");
    }

    // The file's own component count, through the image module directly.
    auto image = assets.module->image_info_from_bytes_direct("fuzz.img", bytes, 0);
    if (image) check_image(*image, 0);
    check((image != nullptr) == (loading->state == PromiseState::fulfilled),
          "bytes decode whatever the components asked for");
    return 0;
}

int fuzz_json_asset(const uint8_t* data, size_t size) {
    MemoryCore memory(data, size);
    auto loading = memory.core->assets->json("fuzz.json");
    settle(loading);
    if (loading->state == PromiseState::fulfilled) {
        auto asset =
            std::any_cast<std::shared_ptr<loom::systems::assets::AssetJSON>>(loading->result);
        check(asset != nullptr, "a loaded JSON asset is there");
        // What was read prints and reads back as the same value.
        check(loom::types::Json::parse(asset->json.dump()) == asset->json,
              "a JSON value reads back from its text");
    } else {
        const auto* error = error_of(loading);
        check(error != nullptr && error->kind() == loom::types::Error::Kind::parse,
              "JSON that does not read rejects with the parse error");
    }
    return 0;
}

int fuzz_config_file(const uint8_t* data, size_t size) {
    MemoryCore memory(data, size);
    auto& core = *memory.core;
    loom::types::Config::app_config = "config.json";
    auto setup = core.setup_configs();
    try {
        settle(setup);
    } catch (const loom::types::Error& error) {
        // A user file that does not read stops start-up with this error, by design.
        check(error.kind() == loom::types::Error::Kind::init &&
                  error.text().rfind("init(config / failed / default user config JSON failed "
                                     "to parse. Cannot recover. parse(",
                                     0) == 0,
              "a config file that does not read stops start-up with the parse error");
        return 0;
    }
    check(setup->state == PromiseState::fulfilled, "configuration succeeds");
    check(core.config != nullptr, "the configuration is there");
    // The file's first JSON value; what follows it is not read.
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    loom::types::Json first;
    in >> first;
    check(core.config->user == first, "the user value is the file's first value");
    return 0;
}

}  // namespace cellarnix::fuzz
