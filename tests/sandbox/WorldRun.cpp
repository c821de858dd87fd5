/*
 * Runs the real engine with the world's shaders loaded and moves worlds between the test model and
 * GPU texels. WorldRun::run installs ProjectIO and starts a WorldGame. The game sets up the window
 * and shaders, runs the test's ready step, then one queued step per engine update, and shuts the
 * engine down after the last. write_world and read_world encode each cell as a grey byte:
 * grey_byte for a material, flow_byte for flowing water.
 */
#include "tests/sandbox/WorldRun.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Game.h"
#include "engine/Kiln.h"
#include "engine/Parcel.h"
#include "engine/ParcelOptions.h"
#include "engine/Resources.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/modules/sdl/IO.h"
#include "platform/systems/io/IO.h"
#include "platform/types/StartupSettings.h"
#include "render/DefaultShaders.h"
#include "render/RenderTexture.h"
#include "render/Renderer.h"
#include "render/Shader.h"
#include "sandbox/Materials.h"
#include "tests/support/SdlEvents.h"

namespace cellarnix::test {

namespace {

// The project's folder is the program folder, so the game's asset paths resolve as they do
// for the game.
class ProjectIO : public loom::modules::sdl::IO {
public:
    using loom::modules::sdl::IO::IO;
    // Every asset path the engine resolves becomes relative to the project folder, so the game's
    // own shader files are found.
    std::string app_path() override { return CELLARNIX_PROJECT_DIR "/"; }
};

std::string fragment_path(const std::string& id) {
    return "assets/shaders/" + id + ".frag";
}

class WorldGame : public kiln::Game {
public:
    explicit WorldGame(WorldRun& run) : run_(run) {}

    std::shared_ptr<loom::types::StartupSettings> config(
        std::shared_ptr<loom::types::StartupSettings> config) override {
        // Only the test's pushed events drive input during the run.
        cellarnix::test::keep_only_pushed_devices();
        config->window.width = run_.window_width;
        config->window.height = run_.window_height;
        config->window.title = "cellarnix world test";
        // The core profile asks for GL 3.3 core and skips the preload; its shaders are built in
        // ready from converted sources instead.
        if (run_.profile == GLProfile::core) {
            config->render.opengl.major = 3;
            config->render.opengl.minor = 3;
            config->render.opengl.profile = loom::types::OpenGLProfile::core;
            return config;
        }
        // The compatibility profile hands the shader list to the engine's preload, pairing each
        // fragment file with the default vertex shader.
        auto lists = kiln::Parcel::empty_list();
        for (const auto& id : run_.shaders) {
            lists.shaders->push_back(
                {.id = id, .options = {.frag_id = fragment_path(id), .vert_id = "default"}});
        }
        config->extra["preload"] = lists;
        return config;
    }

    void ready() override {
        if (run_.profile == GLProfile::core) {
            // The vertex source of the renderer's plain shader is reused unchanged; only the
            // fragment source needs the dialect conversion.
            const std::string vert = kiln::Kiln::renderer->shaders->plain.source.vert;
            for (const auto& id : run_.shaders) {
                auto shader = pigment::Shader::create(
                    {.id = id, .vert_id = "default", .frag_id = fragment_path(id)});
                const std::string frag =
                    WorldRun::core_dialect(WorldRun::asset_text(fragment_path(id)));
                ASSERT_TRUE(shader->from_string(vert, frag)) << id << ": " << shader->log;
                kiln::Kiln::resources->add(shader);
            }
        }
        if (run_.ready) run_.ready();
        finish_if_done();
    }

    void update(double /*dt*/) override {
        // Each update runs at most one queued step, in order; next_ counts the steps already run.
        if (next_ < run_.updates.size()) run_.updates[next_++]();
        finish_if_done();
    }

private:
    void finish_if_done() {
        // A fatal test failure also ends the run, so later steps don't run on a broken state.
        if (next_ >= run_.updates.size() || testing::Test::HasFatalFailure()) {
            kiln::Kiln::shutdown();
        }
    }

    WorldRun& run_;
    size_t next_ = 0;
};

}  // namespace

void WorldRun::run() {
    loom::systems::io::IO::set_module_factory(
        [](loom::Loom* app) { return std::make_shared<ProjectIO>(app); });
    auto game = std::make_shared<WorldGame>(*this);
    kiln::Game::main(game);
    // Clearing the factory afterwards keeps later runs from inheriting the project-folder IO.
    loom::systems::io::IO::set_module_factory(nullptr);
}

std::string WorldRun::core_dialect(std::string source) {
    auto replace = [&](const std::string& from, const std::string& to) {
        // The search resumes past the inserted text, so a replacement is never scanned again. For
        // example, "varying vec2 uv;" becomes "in vec2 uv;".
        for (size_t at = source.find(from); at != std::string::npos;
             at = source.find(from, at + to.size())) {
            source.replace(at, from.size(), to);
        }
    };
    replace("varying ", "in ");
    replace("texture2D(", "texture(");
    replace("gl_FragColor", "fragColor");
    // The core dialect has no gl_FragColor, so the output is declared here under the name the
    // replacements gave it.
    return "#version 330 core\nout vec4 fragColor;\n" + source;
}

std::string WorldRun::asset_text(const std::string& path) {
    // A file that can't be opened yields an empty string.
    std::ifstream in(std::string(CELLARNIX_PROJECT_DIR "/") + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int grey_byte(int id) {
    // Ids 0 to 7 spread evenly over 0 to 255. For example, id 3 gives 109.29, rounded to 109, and
    // id 7 gives 255.
    return static_cast<int>(std::lround(id * 255.0 / 7.0));
}

int flow_byte(int flow) {
    // Greys lie about 36 apart, so water's grey plus or minus 4 falls near no other material's
    // grey and reads back unambiguously.
    return grey_byte(Materials::WATER) + 4 * flow;
}

namespace {

std::shared_ptr<loom::api::buffers::ArrayBufferView> fetch_texels(pigment::RenderTexture& target) {
    // The target is read back as RGBA, four bytes per texel.
    auto pixels = loom::api::buffers::Uint8Array::create(target.width * target.height * 4);
    target.fetch(pixels);
    return pixels;
}

}  // namespace

std::vector<int> read_greys(pigment::RenderTexture& target) {
    const auto pixels = fetch_texels(target);
    std::vector<int> greys;
    for (int i = 0; i < target.width * target.height; ++i) greys.push_back(pixels->data()[i * 4]);
    return greys;
}

WorldModel read_world(pigment::RenderTexture& target, bool cleared_air) {
    const int w = target.width;
    const int h = target.height;
    const auto pixels = fetch_texels(target);
    const uint8_t* bytes = pixels->data();
    WorldModel world(w, h, -1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* texel = bytes + (y * w + x) * 4;
            int id = -1;
            int flow = 0;
            // Only an opaque texel with equal red, green and blue is decoded; anything else stays
            // -1.
            if (texel[0] == texel[1] && texel[1] == texel[2] && texel[3] == 255) {
                for (int m = 0; m < 8; ++m) {
                    if (texel[0] == grey_byte(m)) id = m;
                }
                // The flow greys are checked after the materials and override them, giving water
                // with its flow.
                for (int f : {-1, 1}) {
                    if (texel[0] == flow_byte(f)) {
                        id = Materials::WATER;
                        flow = f;
                    }
                }
                if (cleared_air && texel[0] == 64) id = 2;
            }
            world.set(x, y, id, flow);
        }
    }
    return world;
}

void write_world(pigment::RenderTexture& target, const WorldModel& world) {
    // Written as RGB, three bytes per texel, one per cell in row order.
    auto pixels = loom::api::buffers::Uint8Array::create(world.width * world.height * 3);
    uint8_t* bytes = pixels->data();
    for (size_t i = 0; i < world.cells.size(); ++i) {
        const int id = world.cells[i];
        // Water with flow 0 is written with the plain water grey.
        const auto grey = static_cast<uint8_t>(id == Materials::WATER && world.flows[i] != 0
                                                   ? flow_byte(world.flows[i])
                                                   : grey_byte(id));
        bytes[i * 3] = bytes[i * 3 + 1] = bytes[i * 3 + 2] = grey;
    }
    target.submit(pixels);
}

}  // namespace cellarnix::test
