#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Kiln.h"
#include "engine/Resources.h"
#include "engine/debug/ProfilerDebugView.h"
#include "engine/debug/ProfilerGraph.h"
#include "engine/debug/StatsDebugView.h"
#include "engine/debug/TraceDebugView.h"
#include "engine/resource/AudioResource.h"
#include "engine/resource/BytesResource.h"
#include "platform/TextError.h"
#include "platform/api/Debug.h"
#include "platform/systems/audio/Audio.h"
#include "platform/types/AudioData.h"
#include "render/Services.h"
#include "render/common/Utils.h"
#include "render/geometry/Vertex.h"
#include "utilities/base/DebugError.h"
#include "tests/engine/CacheHarness.h"
#include "tests/support/Sound.h"
#include "tests/support/Thrown.h"

// The console's parts that need no window: the trace hook, the frame-time average, the
// profiler's graphs and memory units, the log's bound and the resource list's text.
namespace {

using kiln::Debug;
using kiln::debug::ProfilerDebugView;

struct Traced {
    std::string value;
    loom::api::TracePosition where;
};

class DebugConsoleTest : public testing::Test {
protected:
    DebugConsoleTest() {
        // What the console finds installed becomes where it prints.
        loom::api::Debug::set_trace(
            [this](const std::string& value, const loom::api::TracePosition& where) {
                printed.push_back({value, where});
            });
        kiln::Kiln::debug = console;
        console->init();
    }
    ~DebugConsoleTest() override { loom::api::Debug::reset_trace(); }

    kiln::debug::TraceDebugView& log() {
        return dynamic_cast<kiln::debug::TraceDebugView&>(*console->get_view("Log"));
    }

    kiln::Engine engine{nullptr};
    std::shared_ptr<Debug> console = std::make_shared<Debug>(&engine);
    std::vector<Traced> printed;
};

// Every trace goes through the hook: printed with the file's bare name, then handed to the log
// view as "file:line value". A trace from a trace callback fails; after `destroy` lines are
// still printed but no callback runs.
TEST_F(DebugConsoleTest, TracesPassThroughTheHookToTheLogView) {
    EXPECT_EQ(log().logged.front().rfind("kiln version ", 0), 0u);
    EXPECT_EQ(console->get_view("Nothing"), nullptr);
    loom::api::Debug::trace("3.5", {"/src/sandbox/Main.cpp", 12, "Main", "update"});
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].value, "3.5");
    EXPECT_EQ(printed[0].where.file, "Main");
    EXPECT_EQ(log().logged.back(), "Main:12 3.5");
    loom::api::Debug::trace("x", {});
    EXPECT_EQ(log().logged.back(), "null:0 x");

    Debug::trace_callbacks().push_back([](const std::string&, const loom::api::TracePosition&) {
        loom::api::Debug::trace("again", {});
    });
    EXPECT_EQ(cellarnix::test::thrown_text<kiln::DebugError>([] { loom::api::Debug::trace("loop", {}); }),
              "assertion(tracing == false ( kiln.Debug: calling trace from a trace callback is an "
              "infinite loop! ))");
    EXPECT_FALSE(Debug::tracing);
    Debug::trace_callbacks().pop_back();

    const size_t lines = log().logged.size();
    console->destroy();
    loom::api::Debug::trace("late", {"Main", 1, "", ""});
    EXPECT_EQ(printed.back().value, "late");
    EXPECT_EQ(log().logged.size(), lines);
}

// With no output installed before it, the hook prints each line itself: the file's bare name,
// the line number and the text; "?" stands for a position without a file name.
TEST(DebugConsoleHook, PrintsTheFilesBareNameOrAQuestionMark) {
    loom::api::Debug::reset_trace();
    kiln::Engine engine{nullptr};
    auto console = std::make_shared<Debug>(&engine);
    kiln::Kiln::debug = console;
    console->init();
    testing::internal::CaptureStdout();
    loom::api::Debug::trace("3.5", {"/src/sandbox/Main.cpp", 12, "Main", "update"});
    loom::api::Debug::trace("x", {});
    loom::api::Debug::trace("y", {"/src/", 3, "", ""});
    const std::string printed = testing::internal::GetCapturedStdout();
    console->destroy();
    EXPECT_EQ(printed, "Main:12: 3.5\n?:0: x\n?:3: y\n");
    EXPECT_EQ(dynamic_cast<kiln::debug::TraceDebugView&>(*console->get_view("Log")).logged.back(),
              "null:3 y");
}

// A second console (a second engine in the same process) prints where the first did, once per
// trace, and its log view receives the lines although the first console was destroyed; the
// destroyed console's log view is not fed again.
TEST_F(DebugConsoleTest, ASecondConsolePrintsWhereTheFirstDidAndTakesCallbacksAgain) {
    const size_t first_lines = log().logged.size();
    console->destroy();
    auto second = std::make_shared<Debug>(&engine);
    kiln::Kiln::debug = second;
    second->init();
    printed.clear();
    loom::api::Debug::trace("again", {"Main", 3, "", ""});
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].value, "again");
    auto& view = dynamic_cast<kiln::debug::TraceDebugView&>(*second->get_view("Log"));
    EXPECT_EQ(view.logged.back(), "Main:3 again");
    EXPECT_EQ(log().logged.size(), first_lines);
    EXPECT_EQ(Debug::trace_callbacks().size(), 1u);
}

// A trace callback that ends a console while the trace is handed out: the console's log view
// gets no part of that trace, the callbacks after it still run, and the list is left with the
// callbacks still bound. Consoles dropped without `destroy` leave nothing behind either.
TEST_F(DebugConsoleTest, ACallbackThatEndsAConsoleMidTraceStopsItsViewsAtOnce) {
    struct Case {
        const char* name;
        void (*end)(std::shared_ptr<Debug>& console);
    };
    const Case cases[] = {
        {"destroys it", [](std::shared_ptr<Debug>& c) { c->destroy(); }},
        {"frees it", [](std::shared_ptr<Debug>& c) { c.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Debug> ended;
        std::weak_ptr<kiln::debug::DebugView> ended_log;
        const auto& end = c.end;
        Debug::trace_callbacks().push_back(
            [&ended, end](const std::string&, const loom::api::TracePosition&) {
                if (ended) end(ended);
            });
        ended = std::make_shared<Debug>(&engine);
        ended->init();
        ended_log = ended->get_view("Log");
        auto& log_view = dynamic_cast<kiln::debug::TraceDebugView&>(*ended_log.lock());
        const size_t lines = log_view.logged.size();
        int after = 0;
        Debug::trace_callbacks().push_back(
            [&after](const std::string&, const loom::api::TracePosition&) { ++after; });

        loom::api::Debug::trace("mid", {"Main", 1, "", ""});
        if (auto still = ended_log.lock()) {
            EXPECT_EQ(dynamic_cast<kiln::debug::TraceDebugView&>(*still).logged.size(), lines);
        }
        EXPECT_EQ(after, 1);
        EXPECT_EQ(log().logged.back(), "Main:1 mid");
        // Left: the fixture console's view, the ender and the counter.
        EXPECT_EQ(Debug::trace_callbacks().size(), 3u);
        Debug::trace_callbacks().resize(1);
    }
    for (int k = 0; k < 3; ++k) std::make_shared<Debug>(&engine)->init();
    EXPECT_EQ(Debug::trace_callbacks().size(), 1u);
}

// The log keeps the newest lines only, so a long run does not grow it for ever, and a line
// that arrives once the bound is reached still counts as new.
TEST_F(DebugConsoleTest, TheLogKeepsABoundedNumberOfTheNewestLines) {
    auto& view = log();
    for (int k = 0; k < 2000; ++k) view.add_line("line " + std::to_string(k));
    EXPECT_EQ(view.logged.size(), kiln::debug::TraceDebugView::max_logged);
    EXPECT_EQ(view.logged.back(), "line 1999");
    EXPECT_EQ(view.logged.front(), "line " + std::to_string(2000 - view.max_logged));
    EXPECT_EQ(view.logged_count, 2001u);
}

// The average is taken at the 59th frame, over 60, and carried on; before it, and for an
// average that is no finite number, the rate reads 0 instead of an undefined conversion.
TEST_F(DebugConsoleTest, TheTitleAveragesTheFrameTimeAndShowsZeroForNoAverage) {
    engine.frame_delta = 1.0 / 60;
    EXPECT_EQ(console->title_text(), "[Log] / 0 / 0.01666 / 0");
    for (int k = 0; k < 58; ++k) console->process();
    EXPECT_EQ(console->dt_average, 0);
    console->process();
    EXPECT_NEAR(console->dt_average, 59.0 / 3600, 1e-15);
    EXPECT_EQ(console->title_text(), "[Log] / 61 / 0.01666 / 0.01638");
    for (int k = 0; k < 59; ++k) console->process();
    EXPECT_EQ(console->title_text(), "[Log] / 60 / 0.01666 / 0.01666");
    for (double bad : {std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        console->dt_average = bad;
        engine.frame_delta = bad;
        EXPECT_EQ(console->title_text(), "[Log] / 0 / 0 / 0");
    }
}

// Memory figures read in the unit of their size; 0 bytes (whose logarithm is no number) reads
// in bytes, and a size past the last unit names none. The common scale rises by 10% over the
// largest figure and never falls.
TEST_F(DebugConsoleTest, MemoryFiguresFindTheirUnitAndTheScaleOnlyRises) {
    struct Case {
        double bytes;
        int32_t level;
        std::string unit;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : std::vector<Case>{{0, 0, "bytes"},
                                           {1023, 0, "bytes"},
                                           {1024, 1, "Kb"},
                                           {50.0 * 1024 * 1024, 2, "MB"},
                                           {std::pow(1024.0, 4) * 3, 4, "TB"},
                                           {std::pow(1024.0, 5) * 2, 5, "null"},
                                           {nan, 0, "bytes"}}) {
        EXPECT_EQ(ProfilerDebugView::byte_level(c.bytes), c.level) << c.bytes;
        EXPECT_EQ(ProfilerDebugView::unit_of(ProfilerDebugView::byte_level(c.bytes)), c.unit);
    }
    auto& view = dynamic_cast<ProfilerDebugView&>(*console->get_view("Profiler"));
    kiln::debug::ProfilerGraph graph("usage");
    view.update_graph(graph, 50.0 * 1024 * 1024);
    EXPECT_EQ(view.peak, 55);
    EXPECT_EQ(graph.max, 55);
    EXPECT_EQ(graph.ping, 50);
    view.update_graph(graph, 40.0 * 1024 * 1024);
    EXPECT_EQ(view.peak, 55);
    view.update_graph(graph, 0);
    EXPECT_EQ(graph.ping, 0);
    // (Under the address sanitizer's allocator the C library counts nothing: no figure here.)
    const auto figures = ProfilerDebugView::memory();
    EXPECT_GE(figures[1], figures[3]);
}

// Ending a section that was never started fails with its text; an offset between sections that
// do not exist only traces.
TEST_F(DebugConsoleTest, UnknownSectionsFailToEndAndOffsetsBetweenThemOnlyTrace) {
    EXPECT_EQ(cellarnix::test::thrown_text<loom::TextError>([] { ProfilerDebugView::end("nope"); }),
              "Debug / profile end called for nope but no start called");
    printed.clear();
    ProfilerDebugView::add_offset("a", "b");
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].value, "not found for a or b");
    EXPECT_EQ(printed[1].value, "null / null");
    EXPECT_TRUE(ProfilerDebugView::lists().empty());
}

// A graph's newest point is at the right: 0 draws one unit above the bottom in green, a value
// at or above the scale at the top in the graph's colour; a new scale keeps each point's value.
TEST_F(DebugConsoleTest, GraphPointsScrollClampAndKeepTheirValuesOnANewScale) {
    kiln::debug::ProfilerGraph graph("g", false);
    EXPECT_EQ(graph.max, 16.66);
    graph.create();
    ASSERT_EQ(graph.graph_geometry->vertices.size(), 33u);
    auto y = [&](size_t from_end) {
        return graph.graph_geometry->vertices[graph.graph_geometry->vertices.size() - 1 - from_end]
            ->pos->y();
    };
    graph.set_ping(0);
    EXPECT_EQ(y(0), 15);
    EXPECT_EQ(graph.graph_geometry->vertices.back()->color, ProfilerDebugView::color_green());
    graph.set_ping(100);
    EXPECT_EQ(y(0), 0);
    EXPECT_EQ(y(1), 15);
    EXPECT_EQ(graph.graph_geometry->vertices.back()->color, graph.color);
    graph.set_ping(8.33);
    EXPECT_EQ(y(0), 8);
    graph.set_max(33.32);
    EXPECT_DOUBLE_EQ(y(0), 16 * (1 - 16.66 * (1 - 8.0 / 16) / 33.32));
}

// The right-hand text for an empty cache and for a cache with one bytes resource; sound
// entries with their size, channels, rate cut to a tenth of a kHz, format and duration.
TEST_F(DebugConsoleTest, TheResourceListShowsEverySectionAndEachEntry) {
    auto resources = std::make_shared<kiln::Resources>();
    kiln::Kiln::resources = resources;
    auto& stats = dynamic_cast<kiln::debug::StatsDebugView&>(*console->get_view("Statistics"));
    const std::string empty_sections =
        "JSON (0)\n-\t\n\nTexture (0 • ~0 bytes)\n-\t\n\nRenderTexture (0 • ~0 bytes)\n-\t\n"
        "\nFont (0)\n-\t\n\nShader (0)\n-\t\n\nAudio (0 • ~0 bytes)\n-\t\n";
    EXPECT_EQ(stats.get_resource_list(),
              "Resource list (0 • ~0 bytes)\n\nBytes (0)\n-\t\n\nText (0 • ~0 bytes)\n-\t\n\n" +
                  empty_sections);
    auto bytes = kiln::resource::BytesResource::create({.id = "blob", .system = resources});
    resources->add(bytes);
    EXPECT_EQ(stats.get_resource_list(),
              "Resource list (1 • ~0 bytes)\n\nBytes (1)\nblob • " + std::to_string(bytes->ref) +
                  "\t\n\nText (0 • ~0 bytes)\n-\t\n\n" + empty_sections);

    int32_t total = 0;
    using kiln::debug::SoundFigures;
    using kiln::debug::StatsDebugView;
    EXPECT_EQ(StatsDebugView::sound_entry("s", 2, std::nullopt, total), "s • 2\t\n");
    EXPECT_EQ(StatsDebugView::sound_entry("s", 1, SoundFigures{false, 2048, 2, 44100, 3, 1.23456789},
                                          total),
              " s • 1\t\n~2 Kb 2ch 44.1khz af_wav 1.2345s\t\t\n\n");
    EXPECT_EQ(total, 2048);
    EXPECT_EQ(StatsDebugView::sound_entry("m", 1, SoundFigures{true, 4096, 1, 22050, 2, 2}, total),
              "STREAM • m • 1\t\n 1ch 22khz af_ogg 2s\t\t\n\n");
    EXPECT_EQ(total, 2048);
    EXPECT_EQ(StatsDebugView::sound_entry("x", 1, SoundFigures{true, 0, 1, 8000, 9, 0}, total),
              "STREAM • x • 1\t\n 1ch 8khz 9 0s\t\t\n\n");
    EXPECT_EQ(StatsDebugView::sound_entry("y", 1, SoundFigures{true, 0, 1, 8000, {}, 0}, total),
              "STREAM • y • 1\t\n 1ch 8khz null 0s\t\t\n\n");
}

// A sound loaded through the cache shows its source's data: size, channels, the rate cut to a
// tenth of a kHz, format and duration; the size counts in the audio total.
class DebugConsoleSound : public cellarnix::test::CacheHarness {
protected:
    DebugConsoleSound() {
        kiln::Kiln::utils = std::make_shared<kiln::utils::Utils>();
        pigment::Services::utils = kiln::Kiln::utils;
    }
    ~DebugConsoleSound() override {
        kiln::Kiln::utils = kept_utils;
        pigment::Services::utils = kept_services_utils;
    }

    std::shared_ptr<kiln::utils::Utils> kept_utils = kiln::Kiln::utils;
    std::shared_ptr<kiln::utils::Utils> kept_services_utils = pigment::Services::utils;
};

TEST_F(DebugConsoleSound, ALoadedSoundShowsItsSourcesData) {
    core->audio = std::make_shared<loom::systems::audio::Audio>(app);
    // 441 stereo frames at 22050 Hz: 1764 bytes, two hundredths of a second.
    auto samples = cellarnix::test::bytes_of(cellarnix::test::tone(441, 2, 22050));
    auto file = cellarnix::test::wav_file(samples, {.channels = 2, .rate = 22050});
    folder.write("t.wav", std::string(file.begin(), file.end()));
    auto sound =
        fulfilled<std::shared_ptr<kiln::resource::AudioResource>>(cache->load_audio("t.wav", {}));
    ASSERT_TRUE(sound && sound->source);
    ASSERT_EQ(sound->source->data->length, 1764);

    kiln::debug::StatsDebugView stats(nullptr);
    const std::string list = stats.get_resource_list();
    const std::string ref = std::to_string(sound->ref);
    EXPECT_NE(list.find("\nAudio (1 • ~1.722 Kb)\n t.wav • " + ref +
                        "\t\n~1.722 Kb 2ch 22khz af_wav 0.02s\t\t\n\n"),
              std::string::npos)
        << list;
    EXPECT_EQ(list.rfind("Resource list (1 • ~1.722 Kb)\n\n", 0), 0u) << list;
    core->audio->shutdown();
}

}  // namespace
