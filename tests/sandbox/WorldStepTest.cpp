#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/buffers/Uint8Array.h"
#include "render/RenderTexture.h"
#include "render/Texture.h"
#include "render/Shader.h"
#include "sandbox/Materials.h"
#include "sandbox/Preloaded.h"
#include "sandbox/VirelmProcessor.h"
#include "tests/sandbox/Behaviours.h"
#include "tests/sandbox/WorldModel.h"
#include "tests/sandbox/WorldRun.h"
#include "tests/support/SdlEvents.h"

namespace {

using cellarnix::test::constant_noise;
using cellarnix::test::read_world;
using cellarnix::test::seeded_noise;
using cellarnix::test::WorldModel;
using cellarnix::test::WorldRun;
using cellarnix::test::write_world;

// A processor whose grid is the world's size, holding that world.
std::shared_ptr<VirelmProcessor> holding(const WorldModel& world) {
    auto processor = VirelmProcessor::create(world.width, world.height);
    write_world(*processor->getCurrentTexture(), world);
    return processor;
}

// Scenes drawn with gravity down (orientation 0) in which no step's outcome depends on the
// noise: grains and runs of water fall straight through air and come to rest on walls, on each
// other in full rows, or at the grid's edges.
struct Scene {
    const char* name;
    std::vector<std::string> rows;
};

// Shafts holding runs of one material, one run longer than a falling piece, some with gaps.
const std::vector<std::string> shafts{
    "#x#.#x#..#x#",
    "#x#.#.#..#x#",
    "#x#.#x#..#.#",
    "#x#.#x#..#x#",
    "#x#.#.#..#x#",
    "#x#.#.#..#x#",
    "#x#.#x#..#x#",
    "#x#.#x#..#x#",
    "#x#.#x#..#x#",
    "#x#.#.#..#x#",
    "#x#.#.#..#x#",
    "#.#.#.#..#x#",
    "#.#.#.#..#.#",
    "#.#.#.#..#.#",
    "#.#.#.#..#.#",
    "#.#.#.#..#.#"};

std::vector<std::string> filled(std::vector<std::string> rows, char material) {
    for (auto& row : rows) std::replace(row.begin(), row.end(), 'x', material);
    return rows;
}

const std::vector<Scene> noise_free_scenes{
    {"sand over air",
     {"s.....s.....",
      "...s........",
      "........s...",
      "..........s.",
      "............",
      ".....s......",
      "............",
      "............",
      ".s..........",
      "............"}},
    {"layers of sand",
     {"ssssssssssss",
      "............",
      "............",
      "ssssssssssss",
      "ssssssssssss",
      "............",
      "............",
      "............",
      "............",
      "............"}},
    {"sand on wall",
     {"..s.........",
      "............",
      ".#s#........",
      ".###........",
      "......s.....",
      "............",
      "..........s.",
      "....ss......",
      "........s...",
      "############"}},
    {"sand runs in shafts, one longer than a falling piece", filled(shafts, 's')},
    {"water runs in shafts, one longer than a falling piece", filled(shafts, 'w')},
    {"a body of water falling whole through open air",
     {"............",
      "...www>.....",
      "...<www.....",
      "...wwww.....",
      "............",
      "............",
      "............",
      "............",
      "............",
      "............",
      "............",
      "............",
      "............",
      "............",
      "............",
      "............"}},
    {"sand pulled into a falling grain's place, on either side",
     {"#s.##.s#....",
      "#ss##ss#....",
      "##.##.##....",
      "##.##.##....",
      "##.##.##....",
      "##.##.##....",
      "##.##.##....",
      "##.##.##....",
      "##.##.##....",
      "##.##.##...."}},
    {"grid edges",
     {"s.........ss",
      "............",
      "............",
      "............",
      "............",
      "............",
      "............",
      "............",
      "............",
      "....s..s...."}},
};

class WorldStep : public testing::TestWithParam<cellarnix::test::GLProfile> {};

// The model first shows that a scene is noise-free (three unrelated noises agree), then every
// GPU step read back equals it: in all four orientations (the scene turned with its gravity),
// with the first step on either block grid. Turning the world and the orientation together
// turns the GPU's result exactly.
TEST_P(WorldStep, NoiseFreeScenesMatchTheModelInEveryOrientationAndParity) {
    WorldRun run(GetParam());
    run.ready = [] {
        auto shader = Preloaded::shader("virelm");
        for (const auto& scene : noise_free_scenes) {
            for (int first_parity = 0; first_parity < 2; ++first_parity) {
                std::vector<WorldModel> upright_results;
                for (int orientation = 0; orientation < 4; ++orientation) {
                    SCOPED_TRACE(std::string(scene.name) + ", orientation " +
                                 std::to_string(orientation) + ", first parity " +
                                 std::to_string(first_parity));
                    WorldModel model = WorldModel::parse(scene.rows).turned(orientation);
                    auto processor = holding(model);
                    processor->orientation = orientation;
                    processor->evenFrame = first_parity == 0;
                    for (int step = 0; step < 12; ++step) {
                        const int parity = (first_parity + step) % 2;
                        std::vector<WorldModel> outcomes;
                        for (const auto& noise : {constant_noise(0, 0, 0),
                                                  constant_noise(255, 255, 255),
                                                  seeded_noise(static_cast<uint32_t>(step))}) {
                            WorldModel next = model;
                            next.step(parity, orientation, noise);
                            outcomes.push_back(next);
                        }
                        ASSERT_EQ(outcomes[0], outcomes[1]) << "the scene depends on the noise";
                        ASSERT_EQ(outcomes[0], outcomes[2]) << "the scene depends on the noise";
                        model = outcomes[0];

                        processor->process(shader);
                        ASSERT_EQ(read_world(*processor->getCurrentTexture()).rows(),
                                  model.rows())
                            << "after step " << step + 1;
                    }
                    const WorldModel gpu = read_world(*processor->getCurrentTexture());
                    upright_results.push_back(gpu.turned(4 - orientation));
                }
                for (int orientation = 1; orientation < 4; ++orientation) {
                    EXPECT_EQ(upright_results[orientation].rows(), upright_results[0].rows())
                        << scene.name << ": orientation " << orientation << " turned back";
                }
            }
        }
    };
    run.run();
}

// A noise texture of one colour makes every block draw the same bytes whatever the step's
// noise matrix, so the GPU's steps can be held against the model's with that noise on any
// scene: flowing water, its memory, the turns and the reactions, in every orientation.
void fill_noise(VirelmProcessor& processor, const std::array<int, 3>& bytes) {
    auto pixels = loom::api::buffers::Uint8Array::create(256 * 256 * 3);
    for (int i = 0; i < 256 * 256 * 3; ++i) pixels->data()[i] = static_cast<uint8_t>(bytes[i % 3]);
    processor.noiseTexture->submit(pixels);
}

TEST_P(WorldStep, WithOneNoiseEverywhereTheStepIsTheModels) {
    WorldRun run(GetParam());
    run.ready = [] {
        auto shader = Preloaded::shader("virelm");
        const WorldModel start = WorldModel::parse({
            "ww.......~....",
            "ww..>.....s...",
            "ww.....<......",
            "ww..#....*p...",
            "ww.www.......w",
            "wwwwwww..ssw>w",
            "wwwwwwww.###ww",
            "wwwww<wwwwwwww",
        });
        // Unmirrored and mirrored blocks, a turn chosen for each place of the block or for none,
        // falls and slides taken or not, reactions taken or not.
        const std::vector<std::array<int, 3>> noises{
            {0, 0, 0}, {1, 0, 0}, {2, 255, 255}, {3, 1, 2}, {100, 7, 200}, {255, 128, 64}};
        for (const auto& bytes : noises) {
            for (int orientation = 0; orientation < 4; ++orientation) {
                SCOPED_TRACE("noise " + std::to_string(bytes[0]) + " " + std::to_string(bytes[1]) +
                             " " + std::to_string(bytes[2]) + ", orientation " +
                             std::to_string(orientation));
                WorldModel model = start.turned(orientation);
                auto processor = holding(model);
                fill_noise(*processor, bytes);
                processor->orientation = orientation;
                for (int step = 0; step < 16; ++step) {
                    model.step(step % 2, orientation, constant_noise(bytes[0], bytes[1], bytes[2]));
                    processor->process(shader);
                    ASSERT_EQ(read_world(*processor->getCurrentTexture()).rows(), model.rows())
                        << "after step " << step + 1;
                }
            }
        }
    };
    run.run();
}

// Only moving materials: after 10,000 noisy steps in each orientation every count is what it
// was, every wall is where it was, every cell holds a written grey, and things did move.
TEST_P(WorldStep, LongNoisyRunsKeepEveryCountAndEveryWall) {
    WorldRun run(GetParam());
    run.ready = [] {
        auto shader = Preloaded::shader("virelm");
        std::mt19937 random(11);
        WorldModel start(24, 18, Materials::AIR);
        const int materials[] = {Materials::AIR, Materials::AIR, Materials::SAND,
                                 Materials::WATER, Materials::WALL};
        for (int& cell : start.cells) cell = materials[random() % 5];
        const auto counts = start.counts();

        for (int orientation = 0; orientation < 4; ++orientation) {
            SCOPED_TRACE("orientation " + std::to_string(orientation));
            auto processor = holding(start);
            processor->orientation = orientation;
            for (int step = 0; step < 10000; ++step) processor->process(shader);
            const WorldModel end = read_world(*processor->getCurrentTexture());

            EXPECT_EQ(end.counts(), counts);
            int walls_moved = 0;
            int changed = 0;
            for (size_t i = 0; i < start.cells.size(); ++i) {
                walls_moved += (start.cells[i] == Materials::WALL) != (end.cells[i] == Materials::WALL);
                changed += start.cells[i] != end.cells[i];
            }
            EXPECT_EQ(walls_moved, 0);
            EXPECT_GT(changed, 0) << "nothing moved";
        }
    };
    run.run();
}

// Sand and water poured by the brush onto the middle of the world's "up" edge, then left to
// settle, lie evenly either side of the middle: the two halves differ by at most 5% of the
// mass, in every orientation. A level pool's partial top layer lies still wherever it came to
// rest, so for water the cells of its fullest partial layer may lie on either side too.
TEST_P(WorldStep, SymmetricPourSplitsEvenly) {
    WorldRun run(GetParam());
    // The mouse sits on the middle of the edge that is up for each orientation, two cells in.
    struct Pour {
        int orientation;
        int x, y;
    };
    const std::vector<Pour> pours{{0, 160, 10}, {1, 10, 120}, {2, 160, 230}, {3, 310, 120}};
    for (const auto& pour : pours) {
        run.updates.push_back([] {});
        run.updates.push_back([pour] {
            cellarnix::test::push_motion(pour.x, pour.y);
            cellarnix::test::push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, pour.x, pour.y);
        });
        run.updates.push_back([pour] {
            auto shader = Preloaded::shader("virelm");
            for (int material : {Materials::SAND, Materials::WATER}) {
                SCOPED_TRACE("orientation " + std::to_string(pour.orientation) + ", material " +
                             std::to_string(material));
                auto processor = VirelmProcessor::create(64, 48);
                processor->orientation = pour.orientation;
                processor->currentMaterial = material;
                processor->brushSize = 1.5;
                for (int step = 0; step < 1200; ++step) {
                    processor->process(shader);
                    if (step < 300) processor->drawbrush();
                }
                const WorldModel world = read_world(*processor->getCurrentTexture());
                int first = 0;
                int second = 0;
                // Layers run across gravity: rows when it pulls up or down, columns otherwise.
                const bool sideways = pour.orientation % 2 == 1;
                const int layer_length = sideways ? world.height : world.width;
                std::vector<int> layers(static_cast<size_t>(sideways ? world.width : world.height));
                for (int y = 0; y < world.height; ++y) {
                    for (int x = 0; x < world.width; ++x) {
                        if (world.at(x, y) != material) continue;
                        const bool low = sideways ? y < world.height / 2 : x < world.width / 2;
                        (low ? first : second) += 1;
                        ++layers[static_cast<size_t>(sideways ? x : y)];
                    }
                }
                int free_cells = 0;
                if (material == Materials::WATER) {
                    for (int n : layers) {
                        if (n < layer_length) free_cells = std::max(free_cells, n);
                    }
                }
                EXPECT_GT(first + second, 100) << "the pour reached the world";
                EXPECT_LE(std::abs(first - second), (first + second) / 20 + free_cells)
                    << first << " against " << second << ", " << free_cells
                    << " in the fullest partial layer";
            }
        });
        run.updates.push_back([pour] {
            cellarnix::test::push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, pour.x, pour.y);
        });
    }
    run.run();
}

// The materials' behaviour on the GPU, with the processor's own noise.
TEST_P(WorldStep, MaterialsBehaveAsAPlayerExpects) {
    WorldRun run(GetParam());
    run.ready = [] {
        auto shader = Preloaded::shader("virelm");
        for (const auto& behaviour : cellarnix::test::behaviours()) {
            auto processor = holding(behaviour.start);
            for (int step = 0; step < behaviour.steps; ++step) processor->process(shader);
            EXPECT_EQ(behaviour.faults(read_world(*processor->getCurrentTexture())),
                      std::vector<std::string>{})
                << behaviour.name;
        }
    };
    run.run();
}

CELLARNIX_GL_PROFILES(WorldStep);

}  // namespace
