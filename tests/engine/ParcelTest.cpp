/*
 * Tests parcels, which load lists of resource ids into a cache on timers. The fixture puts a fresh
 * engine timer and utilities into static slots, and `tick_to` drives that timer with a hand-set
 * clock, then steps pending promises so that finished loads report in the same tick. `recorded`
 * subscribes to a parcel's events and turns each one into a line of text, and `added` reads from
 * the harness which ids reached the cache. The tests cover the timing of a load, an empty list,
 * failures, items added late, defaults written back into the options, JSON descriptions, and
 * sounds.
 */
#include "render/Services.h"
#include "engine/Parcel.h"
#include "engine/resource/AudioResource.h"
#include "platform/systems/audio/Audio.h"
#include "platform/types/AudioData.h"
#include "tests/support/Sound.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Timer.h"
#include "engine/resource/TextResource.h"
#include "render/common/Utils.h"
#include "platform/api/Timer.h"
#include "tests/engine/CacheHarness.h"
#include "tests/support/ManualClock.h"

namespace {

using kiln::Parcel;
using kiln::ParcelEvent;
using kiln::ParcelFailure;
using kiln::ParcelItem;
using kiln::ParcelItems;
using kiln::ParcelOptions;
using kiln::ParcelProgress;
using kiln::ParcelState;
using loom::types::Json;
using Events = std::vector<std::string>;

// Builds a shared list of items with only their ids set; the parcel keeps this same list, as the
// late-item test shows.
ParcelItems items(std::vector<std::string> ids) {
    auto list = std::make_shared<std::vector<ParcelItem>>();
    for (auto& id : ids) list->push_back(ParcelItem{.id = id});
    return list;
}

// Parcels on the engine's timers, driven by a hand-set clock, loading files of the test's
// working folder. Every parcel report is recorded as text.
class ParcelTest : public cellarnix::test::CacheHarness {
protected:
    // Parcels reach the timer and utilities through these static slots, so each test replaces
    // them; pigment's services are pointed at the same utilities.
    ParcelTest() {
        kiln::Kiln::timer = std::make_shared<kiln::Timer>(nullptr);
        kiln::Kiln::utils = std::make_shared<kiln::utils::Utils>();
        pigment::Services::utils = kiln::Kiln::utils;
    }

    // The clock at `seconds`, then one tick: due timers fire, then promises settle.
    void tick_to(double seconds) {
        clock.set(seconds);
        loom::api::Timer::update();
        // A settled promise can queue another, so each tick runs up to sixteen rounds, letting
        // chained continuations finish within it.
        for (int k = 0; k < 16; ++k) loom::api::Promises::step();
    }

    // A parcel whose reports are recorded: "start", "progress <id> <index>/<total> <load id>",
    // "failed <id> <index>/<total> <error>", "complete", "unloaded".
    std::shared_ptr<Parcel> recorded(ParcelOptions options) {
        // Every recorded parcel loads into the harness's cache, whatever system the caller passed.
        options.system = cache;
        auto parcel = Parcel::create(options);
        parcel->on(ParcelEvent::load_started,
                   Parcel::Handler([this](const std::any&) { reports.push_back("start"); }));
        parcel->on(ParcelEvent::unloaded,
                   Parcel::Handler([this](const std::any&) { reports.push_back("unloaded"); }));
        parcel->on(ParcelEvent::complete,
                   Parcel::Handler([this](const std::any&) { reports.push_back("complete"); }));
        parcel->on(ParcelEvent::progress, Parcel::Handler([this](const std::any& data) {
                       const auto& p = std::any_cast<const ParcelProgress&>(data);
                       reports.push_back("progress " + p.id + " " + std::to_string(p.index) +
                                         "/" + std::to_string(p.total) + " " + p.load_id);
                   }));
        parcel->on(ParcelEvent::failed, Parcel::Handler([this](const std::any& data) {
                       const auto& f = std::any_cast<const ParcelFailure&>(data);
                       reports.push_back("failed " + f.id + " " + std::to_string(f.index) + "/" +
                                         std::to_string(f.total) + " " +
                                         std::any_cast<loom::types::Error>(f.error).text());
                   }));
        return parcel;
    }

    std::vector<std::string> take_reports() { return std::exchange(reports, {}); }

    // The ids the cache has added since the last call.
    std::vector<std::string> added() {
        std::vector<std::string> ids;
        for (const auto& event : take())
            if (event.rfind("2 ", 0) == 0) ids.push_back(event.substr(2));
        return ids;
    }

    cellarnix::test::ManualClock clock;
    std::vector<std::string> reports;
};

TEST_F(ParcelTest, ItemsStartOneSpacingApartAfterTheStartDelay) {
    for (const char* name : {"a.txt", "b.txt", "c.json", "d.bin"}) folder.write(name, "[1]");
    int completions = 0;
    std::vector<int32_t> progress_calls;
    // Load order is bytes, then texts, then jsons, whatever order the options list them in.
    // Reading starts 1.0 after `load`, and items start 0.1 apart from there.
    auto parcel = recorded({.id = "p",
                            .bytes = items({"d.bin"}),
                            .texts = items({"a.txt", "b.txt"}),
                            .jsons = items({"c.json"}),
                            .oncomplete = [&](const std::shared_ptr<Parcel>&) { ++completions; },
                            .onprogress =
                                [&](const ParcelProgress& p) { progress_calls.push_back(p.index); },
                            .load_time_spacing = 0.1,
                            .load_start_delay = 1.0});
    // Drops the cache events from the files written above, so that `added` sees only this load.
    take();
    parcel->load();
    EXPECT_EQ(take_reports(), (Events{"start"}));
    EXPECT_EQ(parcel->state, ParcelState::loading);

    tick_to(0.99);
    EXPECT_EQ(parcel->start_load, 0);
    // The loader runs at 1.01 and sets start_load. Items start 0.1 apart from there: d.bin at
    // about 1.11, a.txt at 1.21, b.txt at 1.31 and c.json at 1.41.
    tick_to(1.01);  // the loader: every item is scheduled, none started
    EXPECT_NEAR(parcel->start_load, 1.01, 1e-6);
    EXPECT_EQ(parcel->loaded, (Events{"d.bin", "a.txt", "b.txt", "c.json"}));
    EXPECT_TRUE(added().empty());
    // At 1.10 the first item's 0.1 spacing has not yet passed, so nothing is read.
    tick_to(1.10);
    EXPECT_TRUE(added().empty());
    tick_to(1.12);
    EXPECT_EQ(added(), (Events{"d.bin"}));
    EXPECT_EQ(take_reports(), (Events{"progress d.bin 1/4 p"}));
    tick_to(1.22);
    EXPECT_EQ(added(), (Events{"a.txt"}));
    tick_to(1.32);
    // Two ticks before checking, so both b.txt and c.json show up together.
    tick_to(1.42);
    EXPECT_EQ(added(), (Events{"b.txt", "c.json"}));
    EXPECT_EQ(take_reports(),
              (Events{"progress a.txt 2/4 p", "progress b.txt 3/4 p", "progress c.json 4/4 p",
                      "complete"}));
    EXPECT_EQ(parcel->state, ParcelState::complete);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(progress_calls, (std::vector<int32_t>{1, 2, 3, 4}));
    // The expected 0.41 is the final tick at 1.42 less the start_load of 1.01.
    EXPECT_NEAR(parcel->time_to_load, 0.41, 1e-6);
    EXPECT_EQ(parcel->listed(), (Events{"d.bin", "a.txt", "b.txt", "c.json"}));
    EXPECT_EQ(cache->text("a.txt")->ref, 1);

    // Loaded again, nothing is read: every item is reported as skipped inside the loader.
    std::vector<std::string> lines;
    loom::api::Debug::set_trace(
        [&](const std::string& line, const loom::api::TracePosition&) { lines.push_back(line); });
    // A second load of the same items reads nothing new, but it still reports progress for each
    // item and then completes.
    parcel->load("again");
    tick_to(3.0);
    EXPECT_EQ(take_reports(),
              (Events{"start", "progress d.bin 1/4 again", "progress a.txt 2/4 again",
                      "progress b.txt 3/4 again", "progress c.json 4/4 again", "complete"}));
    EXPECT_TRUE(added().empty());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "   i / parcel / p / already had a.txt loaded, skipped");
    EXPECT_EQ(completions, 2);

    // A plain unload drops the items from the cache and empties `loaded`, but keeps the list. Only
    // unload(true) clears the list as well.
    parcel->unload();
    EXPECT_EQ(take_reports(), (Events{"unloaded"}));
    EXPECT_TRUE(parcel->loaded.empty());
    EXPECT_EQ(parcel->state, ParcelState::idle);
    EXPECT_FALSE(cache->has("a.txt"));
    EXPECT_EQ(parcel->length(), 4);
    parcel->unload(true);
    EXPECT_EQ(parcel->length(), 0);
}

TEST_F(ParcelTest, AnEmptyParcelCompletesWhenItsLoaderRuns) {
    auto parcel = recorded({.id = "empty"});
    // With the default delay of 0.2 the loader has not run by 0.1. At 0.21 it finds nothing to
    // load and completes at once.
    parcel->load();
    tick_to(0.1);
    EXPECT_EQ(take_reports(), (Events{"start"}));
    tick_to(0.21);
    EXPECT_EQ(take_reports(), (Events{"complete"}));
    EXPECT_EQ(parcel->state, ParcelState::complete);
}

// The last item to settle ends the load, whether it loaded or failed; the failure carries the
// item's id and the load's error.
TEST_F(ParcelTest, AFailedLastItemStillCompletesTheLoad) {
    folder.write("a.txt", "x");
    ParcelFailure failed;
    auto parcel = recorded({.id = "p",
                            .texts = items({"a.txt", "none.txt"}),
                            .onfailed = [&](const ParcelFailure& f) { failed = f; }});
    parcel->load();
    // Default timing: the loader runs at 0.21, a.txt starts about 0.05 later and none.txt 0.05
    // after that, so one item settles per tick.
    tick_to(0.21);
    tick_to(0.26);
    tick_to(0.31);
    EXPECT_EQ(take_reports(),
              (Events{"start", "progress a.txt 1/2 p",
                      "failed none.txt 2/2 error(data_load file cannot be opened `none.txt`)",
                      "complete"}));
    EXPECT_EQ(failed.id, "none.txt");
    EXPECT_EQ(failed.load_id, "p");
    EXPECT_EQ(parcel->state, ParcelState::complete);

    // A failure before a successful last item: the failure first, then completion.
    auto other = recorded({.id = "q", .texts = items({"gone.txt", "a2.txt"})});
    folder.write("a2.txt", "y");
    other->load("second");
    tick_to(0.6);
    tick_to(0.7);
    tick_to(0.8);
    EXPECT_EQ(take_reports(),
              (Events{"start",
                      "failed gone.txt 1/2 error(data_load file cannot be opened `gone.txt`)",
                      "progress a2.txt 2/2 second", "complete"}));
}

TEST_F(ParcelTest, ItemsAddedAfterTheLoaderRanAreNotWaitedFor) {
    folder.write("a.txt", "x");
    auto texts = items({"a.txt"});
    auto parcel = recorded({.id = "p", .texts = texts});
    parcel->load();
    tick_to(0.21);
    texts->push_back(ParcelItem{.id = "late.txt"});
    // The parcel holds the options' list itself, yet the loader scheduled only what it held at
    // 0.21, so late.txt is never read.
    EXPECT_EQ(parcel->length(), 2) << "the options' list is the parcel's";
    tick_to(0.3);
    EXPECT_EQ(take_reports(), (Events{"start", "progress a.txt 1/1 p", "complete"}));
    EXPECT_FALSE(cache->has("late.txt"));
}

TEST_F(ParcelTest, ConstructionWritesItsDefaultsBack) {
    // With no system in the options, the parcel takes the engine's resources, which is why those
    // are set to the cache first.
    kiln::Kiln::resources = cache;
    pigment::Services::resources = kiln::Kiln::resources;
    ParcelOptions options;
    auto parcel = Parcel::create(options);
    ASSERT_TRUE(options.id);
    EXPECT_EQ(parcel->id, *options.id);
    EXPECT_FALSE(options.id->empty());
    EXPECT_EQ(options.system, cache);
    EXPECT_EQ(parcel->load_start_delay, 0.2);
    EXPECT_EQ(parcel->load_time_spacing, 0.05);
    auto other = Parcel::create({});
    // Each parcel gets a list of its own, not one shared default.
    EXPECT_NE(parcel->list.texts, other->list.texts);
    EXPECT_TRUE(parcel->list.texts->empty());
}

TEST_F(ParcelTest, DescriptionsAppendTheirItems) {
    auto parcel = Parcel::create({.system = cache, .id = "p"});
    // Only the known keys add items: "texts" and "other" are ignored. The null in "bytes" is
    // passed over here, while a null texture below fails.
    parcel->from_json(Json::parse(R"({
        "bytes": [{"id": "b"}, null],
        "text": [{"id": "t"}],
        "texts": [{"id": "ignored"}],
        "json": [{"id": "j"}],
        "textures": [{"id": "x", "filter_min": "nearest", "filter_mag": "linear",
                      "clamp_s": "edge", "clamp_t": "mirror", "load_premultiply_alpha": true},
                     {"id": "y", "clamp_s": "repeat"}],
        "fonts": [{"id": "f", "texture_path": "pages"}],
        "shaders": [{"id": "s", "frag_id": "s.frag", "vert_id": "default"}],
        "sounds": [{"id": "o", "is_stream": true}],
        "other": 5
    })"));
    EXPECT_EQ(parcel->listed(), (Events{"b", "t", "j", "x", "y", "f", "s", "o"}));
    EXPECT_EQ(parcel->state, ParcelState::idle);
    const auto& x = parcel->list.textures->at(0).options;
    // The filter and clamp names are stored as these numeric values.
    EXPECT_EQ(x.filter_min, 0x2600);
    EXPECT_EQ(x.filter_mag, 0x2601);
    EXPECT_EQ(x.clamp_s, 0x812F);
    EXPECT_EQ(x.clamp_t, 0x8370);
    EXPECT_EQ(x.load_premultiply_alpha, true);
    const auto& y = parcel->list.textures->at(1).options;
    EXPECT_EQ(y.clamp_s, 0x2901);
    // Keys a texture leaves out stay unset.
    EXPECT_FALSE(y.filter_min || y.filter_mag || y.clamp_t || y.load_premultiply_alpha);
    EXPECT_EQ(parcel->list.fonts->at(0).options.texture_path, "pages");
    EXPECT_EQ(parcel->list.shaders->at(0).options.frag_id, "s.frag");
    EXPECT_EQ(parcel->list.shaders->at(0).options.vert_id, "default");
    EXPECT_EQ(parcel->list.sounds->at(0).options.is_stream, true);

    struct Case {
        const char* description;
        const char* error;
    };
    // Each description fails with the assertion text named beside it; the loop checks these one at
    // a time.
    for (const auto& [description, error] : std::vector<Case>{
             {R"({"textures": [null]})", "item was null"},
             {R"({"bytes": [{"name": "b"}]})", "item.id was null"},
             {R"({"textures": [{"id": "x", "filter_min": "Linear"}]})",
              "_filter_type == 'nearest' || _filter_type == 'linear'"},
             {R"({"textures": [{"id": "x", "clamp_t": "wrap"}]})",
              "_clamp_type == 'edge' || _clamp_type == 'repeat' || _clamp_type == 'mirror'"},
             {R"({"shaders": [{"id": "s2", "frag_id": "f", "vert_id": "v"},
                              {"id": "s3", "frag_id": "f"}]})",
              "item.vert_id was null"},
             {"null", "_json_object was null"},
         }) {
        SCOPED_TRACE(description);
        EXPECT_EQ(failure([&] { parcel->from_json(Json::parse(description)); }), error);
    }
    // The elements before the failing one stay appended.
    EXPECT_EQ(parcel->list.shaders->size(), 2u);
    EXPECT_EQ(parcel->list.shaders->back().id, "s2");
}

}  // namespace

namespace {

TEST_F(ParcelTest, AParcelPreloadsASoundThatThenPlays) {
    // Sound items need an audio system in the core before the parcel loads them.
    core->audio = std::make_shared<loom::systems::audio::Audio>(app);
    auto samples = cellarnix::test::bytes_of(cellarnix::test::tone(441));
    auto file = cellarnix::test::wav_file(samples);
    folder.write("blip.wav", std::string(file.begin(), file.end()));
    // With no start delay, the loader runs on the first tick.
    auto parcel = recorded({.id = "sounds", .sounds = items({"blip.wav"}), .load_start_delay = 0});
    parcel->load();
    // Ticks every 0.05 until the load completes, giving up after one second.
    for (double t = 0.01; t < 1 && parcel->state != ParcelState::complete; t += 0.05) tick_to(t);
    EXPECT_EQ(take_reports(), (Events{"start", "progress blip.wav 1/1 sounds", "complete"}));
    auto sound = cache->audio("blip.wav");
    ASSERT_TRUE(sound && sound->source);
    // The decoded source holds as many samples as were written.
    EXPECT_EQ(sound->source->data->length, static_cast<int32_t>(samples.size()));
    EXPECT_EQ(core->audio->play(sound->source), 0);
    // Frees the sound before the audio system shuts down.
    sound->invalidate();
    core->audio->shutdown();
}

}  // namespace
