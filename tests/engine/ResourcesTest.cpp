/*
 * Exercises the resource cache through CacheHarness, whose take() drains the events the cache
 * emitted as "code id" strings, so each test compares exact event sequences. Text, bytes, JSON and
 * audio loads are checked for their promise states, reference counts, memory use and statistics.
 * The tests also cover loads that share one resource, failed and stale loads, loads of an id held
 * by another kind, release and invalidation by id, and parcel tracking order. Plain builds
 * resources by hand, and after_loading_begins injects a step right after a specific load has asked
 * for its file.
 */
#include "engine/Resources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/resource/AudioResource.h"
#include "engine/resource/BytesResource.h"
#include "engine/resource/JSONResource.h"
#include "engine/resource/TextResource.h"
#include "platform/systems/assets/AssetAudio.h"
#include "platform/systems/audio/Audio.h"
#include "tests/support/Sound.h"
#include "platform/types/AudioData.h"
#include "tests/engine/CacheHarness.h"

namespace {

using kiln::resource::AudioResource;
using kiln::resource::JSONResource;
using kiln::resource::Resource;
using kiln::resource::ResourceState;
using kiln::resource::ResourceType;
using kiln::resource::TextResource;
using loom::api::PromiseState;
using Events = std::vector<std::string>;

// A resource of any kind code, made and cached by hand.
class Plain : public Resource {
public:
    using Options = cellarnix::test::HandMadeOptions;
    // Builds the resource against Kiln::resources but does not add it to the cache; the release
    // test checks has("s") is false until add is called.
    static std::shared_ptr<Plain> create(Options options) {
        auto made = std::make_shared<Plain>();
        made->construct_resource(options, kiln::Kiln::resources);
        return made;
    }
};

class ResourceCache : public cellarnix::test::CacheHarness {
protected:
    // Calls `step` once, right after the next load of `resource` has asked for its file.
    void after_loading_begins(const Resource& resource, std::function<void()> step) {
        // The flag lives in a shared_ptr so every copy of the handler sees one value. The handler
        // stays registered, but it does nothing after its first match.
        auto once = std::make_shared<bool>(false);
        cache->on(kiln::ResourceEvent::loading,
                  kiln::Resources::Handler([&resource, once, step](const std::any& payload) {
                      // Matches by address, so only the given resource triggers the step, and only
                      // once.
                      if (*once || std::any_cast<Resource*>(payload) != &resource) return;
                      *once = true;
                      // Deferred calls run after the executor that started the load returns.
                      loom::api::Promises::defer([step](const std::any&) { step(); });
                  }));
    }
};

// The resource is cached in state unknown and the promise is still pending before any file is
// read. Loading then moves it to loaded with one reference.
TEST_F(ResourceCache, AFirstLoadCachesLoadsAndReportsEachStep) {
    folder.write("a.txt", "hello");
    auto promise = cache->load_text("a.txt");
    auto text = cache->text("a.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(take(), (Events{"1 a.txt", "9 a.txt", "1 a.txt", "2 a.txt"}));
    EXPECT_EQ(text->state, ResourceState::unknown);
    EXPECT_EQ(promise->state, PromiseState::pending);

    EXPECT_EQ(fulfilled<std::shared_ptr<TextResource>>(promise), text);
    EXPECT_EQ(take(), (Events{"1 a.txt", "3 a.txt", "1 a.txt", "4 a.txt"}));
    EXPECT_EQ(text->asset->text, "hello");
    // "hello" is five bytes, so memory_use reports 5.
    EXPECT_EQ(text->memory_use(), 5);
    // The text is UTF-8: its length is the bytes it occupies, two for the accented letter.
    folder.write("u.txt", "caf\xc3\xa9");
    // "caf" is three bytes and the accented letter is two, giving 5.
    EXPECT_EQ(fulfilled<std::shared_ptr<TextResource>>(cache->load_text("u.txt"))->memory_use(), 5);
    EXPECT_TRUE(cache->destroy("u.txt"));
    take();
    EXPECT_EQ(text->ref, 1);
    EXPECT_EQ(text->toString(), "Resource(`a.txt`, text, loaded)");
    EXPECT_EQ(cache->stats.texts, 1);
    EXPECT_EQ(cache->stats.total, 1);

    folder.write("b.bin", std::string("\x01\x02\x03", 3));
    folder.write("c.json", "{\"a\": [1, 2]}");
    auto bytes = fulfilled<std::shared_ptr<kiln::resource::BytesResource>>(cache->load_bytes("b.bin"));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes_of(*bytes->asset->bytes), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(bytes->memory_use(), 3);
    auto json = fulfilled<std::shared_ptr<JSONResource>>(cache->load_json("c.json"));
    ASSERT_TRUE(json);
    EXPECT_EQ(json->asset->json["a"][1], 2);
    // A JSON resource reports no memory use, unlike text and bytes, which report their byte
    // length.
    EXPECT_EQ(json->memory_use(), 0);
    EXPECT_EQ(cache->stats.toString(),
              "Resource Statistics\n\ttotal : 3\n\ttexture : 0 \n\trender texture : 0 \n"
              "\tfont : 0\n\tshader : 0\n\ttext : 1\n\tjson : 1\n\tbytes : 1\n\taudios : 0\n"
              "\tunknown : 0");
    // A null id is refused with an assertion message.
    EXPECT_EQ(failure([&] { cache->load_text(std::nullopt); }), "_id was null");
}

// A listener of the count a new resource reports while it is made, before the cache holds it,
// loads the same id: both loads share the resource that listener's load cached.
TEST_F(ResourceCache, ALoadOfTheSameIdWhileTheResourceIsMadeSharesOneResource) {
    folder.write("a.txt", "hello");
    bool loading_again = false;
    std::shared_ptr<loom::api::Promise> inner;
    // The guard on loading_again and on the id already being cached limits the nested load to the
    // first reference event, which fires before the outer resource is cached.
    cache->on(kiln::ResourceEvent::ref_up, kiln::Resources::Handler([&](const std::any&) {
                  if (loading_again || cache->text("a.txt")) return;
                  loading_again = true;
                  inner = cache->load_text("a.txt");
              }));
    auto outer = cache->load_text("a.txt");
    auto text = cache->text("a.txt");
    ASSERT_TRUE(text && inner);
    // Both loads hold the same resource, so it has two references but counts once in the
    // statistics.
    EXPECT_EQ(text->ref, 2);
    EXPECT_EQ(cache->stats.texts, 1);
    EXPECT_EQ(fulfilled<std::shared_ptr<TextResource>>(inner), text);
    EXPECT_EQ(fulfilled<std::shared_ptr<TextResource>>(outer), text);
    EXPECT_EQ(text->asset->text, "hello");
}

// A second load of an id whose load is under way shares the resource and settles with that load.
TEST_F(ResourceCache, AHitOnALoadingResourceWaitsForItsLoad) {
    folder.write("a.txt", "hello");
    auto first = cache->load_text("a.txt");
    auto second = cache->load_text("a.txt");
    auto text = cache->text("a.txt");
    // The second load adds only a reference and its event pair, with no second loading pair, while
    // the first load is still pending.
    EXPECT_EQ(take(), (Events{"1 a.txt", "9 a.txt", "1 a.txt", "2 a.txt", "1 a.txt", "9 a.txt"}));
    EXPECT_EQ(text->ref, 2);
    ResourceState seen = ResourceState::unknown;
    // A then-callback on the second promise sees the resource already loaded, so the hit settles
    // only after the real load finishes.
    second->then([&](const std::any&) { seen = text->state; });

    settle(first);
    settle(second);
    EXPECT_EQ(std::any_cast<std::shared_ptr<TextResource>>(second->result), text);
    EXPECT_EQ(seen, ResourceState::loaded);
    EXPECT_EQ(take(), (Events{"1 a.txt", "3 a.txt", "1 a.txt", "4 a.txt"})) << "loaded once";
}

// A hit on a failed resource takes a reference and rejects with what the load failed with.
TEST_F(ResourceCache, AHitOnAFailedResourceRejectsWithTheStoredError) {
    const std::string missing = "error(data_load file cannot be opened `none.json`)";
    EXPECT_EQ(rejection(cache->load_json("none.json")), missing);
    auto json = cache->json("none.json");
    EXPECT_EQ(json->state, ResourceState::failed);
    EXPECT_EQ(json->asset, nullptr);
    EXPECT_EQ(take(), (Events{"1 none.json", "9 none.json", "1 none.json", "2 none.json",
                              "1 none.json", "3 none.json", "1 none.json", "5 none.json"}));

    // A repeated load of the failed id only takes a reference: the event log shows one pair, ref
    // rises to 2, and the promise rejects with the same stored message.
    EXPECT_EQ(rejection(cache->load_json("none.json")), missing);
    EXPECT_EQ(take(), (Events{"1 none.json", "9 none.json"}));
    EXPECT_EQ(json->ref, 2);

    // Loaded again, it is a hit that succeeds.
    folder.write("none.json", "[1]");
    // After the file exists, reload fulfils and a later load of the same id is a hit that resolves
    // to the same JSON resource.
    auto again = json->reload();
    auto hit = cache->load_json("none.json");
    EXPECT_EQ(fulfilled<std::shared_ptr<JSONResource>>(hit), json);
    EXPECT_EQ(again->state, PromiseState::fulfilled);
    EXPECT_EQ(json->asset->json, loom::types::Json::array({1}));
}

TEST_F(ResourceCache, AnIdOfAnotherKindFailsBeforeAnythingIsMade) {
    folder.write("a.txt", "hello");
    settle(cache->load_text("a.txt"));
    take();
    for (const auto& load : std::vector<std::function<void()>>{
             [&] { cache->load_json("a.txt"); },
             [&] { cache->load_bytes("a.txt"); },
             [&] { cache->load_audio("a.txt"); },
         }) {
        // Each typed load of an id cached as text is refused before anything is built: no events
        // are reported, the statistics are unchanged, and the text keeps one reference.
        EXPECT_EQ(failure(load), "!cache.exists(resource.id)");
    }
    EXPECT_TRUE(take().empty()) << "nothing built, nothing reported";
    EXPECT_EQ(cache->stats.total, 1);
    EXPECT_EQ(cache->text("a.txt")->ref, 1);
    // The typed getter answers null when the id is held by another kind, and get answers null for
    // an unknown id.
    EXPECT_EQ(cache->json("a.txt"), nullptr);
    EXPECT_EQ(cache->get("b"), nullptr);
}

TEST_F(ResourceCache, ReleasingByIdGivesBackReferencesAndTearsDownAtTheLast) {
    auto shader = Plain::create({.id = "s", .resource_type = ResourceType::shader});
    auto target = Plain::create({.id = "rt", .resource_type = ResourceType::render_texture});
    // A new resource reports its first reference before it is cached.
    EXPECT_EQ(take(), (Events{"1 s", "9 s", "1 rt", "9 rt"}));
    EXPECT_FALSE(cache->has("s"));

    bool cached_during_added = false;
    int32_t total_during_added = -1;
    cache->on(kiln::ResourceEvent::added, kiln::Resources::Handler([&](const std::any&) {
                  if (total_during_added >= 0) return;
                  cached_during_added = cache->has("s");
                  total_during_added = cache->stats.total;
              }));
    cache->add(shader);
    cache->add(target);
    EXPECT_TRUE(cached_during_added);
    // During the added event the resource is already cached but not yet counted (total 0), so
    // statistics are updated after listeners run.
    EXPECT_EQ(total_during_added, 0) << "counted after the event";
    EXPECT_EQ(cache->stats.toString(),
              "Resource Statistics\n\ttotal : 2\n\ttexture : 0 \n\trender texture : 1 \n"
              "\tfont : 0\n\tshader : 1\n\ttext : 0\n\tjson : 0\n\tbytes : 0\n\taudios : 0\n"
              "\tunknown : 0");
    // Adding an id that is already cached is refused.
    EXPECT_EQ(failure([&] { cache->add(shader); }), "!cache.exists(resource.id)");
    take();

    // With two references, the first destroy only gives one back and returns true; the state stays
    // unknown.
    shader->set_ref(2);
    take();
    EXPECT_TRUE(cache->destroy("s"));
    EXPECT_EQ(take(), (Events{"1 s", "10 s"}));
    EXPECT_EQ(shader->state, ResourceState::unknown);

    bool cached_during_removed = false;
    cache->on(kiln::ResourceEvent::removed, kiln::Resources::Handler([&](const std::any&) {
                  cached_during_removed = cache->has("s");
              }));
    // The second destroy releases the last reference and tears the resource down. The removed
    // listener still finds it cached, so removal from the map happens after that event.
    EXPECT_TRUE(cache->destroy("s"));
    EXPECT_EQ(take(), (Events{"1 s", "10 s", "1 s", "7 s", "1 s", "8 s"}));
    EXPECT_TRUE(cached_during_removed);
    EXPECT_EQ(shader->state, ResourceState::destroyed);
    EXPECT_EQ(shader->ref, 0);
    EXPECT_FALSE(cache->has("s"));
    EXPECT_EQ(cache->stats.shaders, 0);
    EXPECT_EQ(cache->stats.total, 1);

    // Destroy and invalidate of an id no longer cached return false and report nothing.
    EXPECT_FALSE(cache->destroy("s"));
    EXPECT_FALSE(cache->invalidate("s"));
    EXPECT_TRUE(take().empty());
    // Invalidating the render texture keeps it cached, which is why rtt stays 1 below.
    EXPECT_TRUE(cache->invalidate("rt"));
    EXPECT_EQ(take(), (Events{"1 rt", "6 rt"}));
    EXPECT_EQ(failure([&] { cache->remove(*shader); }), "cache.exists(resource.id)");

    // A kind built from a bare number still raises the total from 1 to 2 but leaves the
    // render-texture count untouched; reset then zeroes every counter.
    cache->update_stats(*Plain::create({.id = "odd", .resource_type = ResourceType(9)}), 1);
    EXPECT_EQ(cache->stats.total, 2);
    EXPECT_EQ(cache->stats.rtt, 1);
    cache->stats.reset();
    EXPECT_EQ(cache->stats.total, 0);
    EXPECT_EQ(cache->stats.rtt, 0);
}

// Parcels leave from the middle and come back while the others keep their places, also once the
// list has closed up behind the ones that left.
TEST_F(ResourceCache, ParcelsKeepTheirTrackingOrderAsOthersLeaveAndReturn) {
    std::vector<std::shared_ptr<kiln::Parcel>> made;
    for (const char* id : {"p0", "p1", "p2", "p3", "p4", "p5"}) {
        made.push_back(kiln::Parcel::create({.system = cache, .id = id}));
    }
    // Untracking p1, p3, p4 and p0 leaves [p2, p5]. Untracking p3 again is a no-op, and
    // re-tracking p1 appends it at the end.
    for (int k : {1, 3, 4, 0}) cache->untrack(made[k]);
    cache->untrack(made[3]);
    cache->track(made[1]);
    using Parcels = std::vector<std::shared_ptr<kiln::Parcel>>;
    EXPECT_EQ(cache->parcels, (Parcels{made[2], made[5], made[1]}));
    // Tracking a parcel that is already in the list is refused, whether it never left or has just
    // returned.
    EXPECT_EQ(failure([&] { cache->track(made[2]); }), "parcels.indexOf(_cache) == -1");
    EXPECT_EQ(failure([&] { cache->track(made[1]); }), "parcels.indexOf(_cache) == -1");
    take();
    cache->track(made[4]);
    cache->untrack(made[2]);
    // Only the track and untrack made here are reported. p4 goes to the end and p2 leaves from the
    // front, giving [p5, p1, p4].
    EXPECT_EQ(take(), (Events{"1 parcel:p4", "11 parcel:p4", "1 parcel:p2", "12 parcel:p2"}));
    EXPECT_EQ(cache->parcels, (Parcels{made[5], made[1], made[4]}));
}

TEST_F(ResourceCache, ParcelsAreTrackedOnce) {
    auto parcel = kiln::Parcel::create({.system = cache, .id = "p"});
    // Creating a parcel with a system tracks it at once.
    EXPECT_EQ(take(), (Events{"1 parcel:p", "11 parcel:p"}));
    EXPECT_EQ(cache->parcels, (std::vector<std::shared_ptr<kiln::Parcel>>{parcel}));
    EXPECT_EQ(failure([&] { cache->track(parcel); }), "parcels.indexOf(_cache) == -1");
    EXPECT_EQ(failure([&] { cache->track(nullptr); }), "_cache was null");
    cache->untrack(parcel);
    // The second untrack finds nothing to remove and reports nothing, as the single pair of events
    // shows.
    cache->untrack(parcel);
    EXPECT_EQ(take(), (Events{"1 parcel:p", "12 parcel:p"}));
    EXPECT_TRUE(cache->parcels.empty());
}

// A load that settles after its resource was destroyed or invalidated, or after a newer reload,
// neither brings the resource back nor keeps its data.
TEST_F(ResourceCache, AStaleLoadIsDropped) {
    folder.write("a.txt", "hello");
    auto gone = cache->load_text("a.txt");
    auto text = cache->text("a.txt");
    cache->destroy("a.txt");
    take();
    // Destroying the resource while its file load is pending makes the load reject. When the load
    // settles it emits no events, keeps no asset and does not re-cache the id.
    EXPECT_EQ(rejection(gone), "error(`a.txt` was destroyed before its load completed)");
    EXPECT_TRUE(take().empty()) << "no loading or loaded after teardown";
    EXPECT_EQ(text->state, ResourceState::destroyed);
    EXPECT_EQ(text->asset, nullptr);
    EXPECT_FALSE(cache->has("a.txt"));

    // Invalidated once its file load is under way.
    auto invalidated = cache->load_text("a.txt");
    text = cache->text("a.txt");
    // The invalidation runs just after the load has asked for its file. The load then rejects, and
    // the resource stays invalidated without an asset.
    after_loading_begins(*text, [&] { text->invalidate(); });
    EXPECT_EQ(rejection(invalidated), "error(`a.txt` was invalidated before its load completed)");
    EXPECT_EQ(take(), (Events{"1 a.txt", "9 a.txt", "1 a.txt", "2 a.txt", "1 a.txt", "3 a.txt",
                              "1 a.txt", "6 a.txt"}));
    EXPECT_EQ(text->state, ResourceState::invalidated);
    EXPECT_EQ(text->asset, nullptr);

    // Reloaded again once that file load is under way: both promises settle with the newer.
    auto older = text->reload();
    std::shared_ptr<loom::api::Promise> newer;
    // The newer reload starts after the file changes and while the older load is in flight. Both
    // promises resolve to the same resource, whose asset holds the newer text.
    after_loading_begins(*text, [&] {
        folder.write("a.txt", "newer");
        newer = text->reload();
    });
    settle(older);
    ASSERT_TRUE(newer);
    settle(newer);
    EXPECT_EQ(std::any_cast<std::shared_ptr<TextResource>>(older->result), text);
    EXPECT_EQ(std::any_cast<std::shared_ptr<TextResource>>(newer->result), text);
    EXPECT_EQ(text->asset->text, "newer");
    EXPECT_EQ(take(), (Events{"1 a.txt", "3 a.txt", "1 a.txt", "3 a.txt", "1 a.txt", "4 a.txt"}));
}

TEST_F(ResourceCache, SoundsLoadThroughTheAudioModule) {
    // create writes into the caller's options, filling in the audio kind, a non-stream flag and
    // the cache as system; no source exists before a load.
    kiln::resource::ResourceOptions options{.id = "s.ogg"};
    auto sound = AudioResource::create(options);
    EXPECT_EQ(options.resource_type, ResourceType::audio);
    EXPECT_EQ(options.is_stream, false);
    EXPECT_EQ(options.system, cache);
    EXPECT_EQ(sound->type_string(), "8");
    EXPECT_EQ(sound->source, nullptr);

    // Installing the audio module routes audio loads through it; it is shut down at the end of the
    // test.
    core->audio = std::make_shared<loom::systems::audio::Audio>(app);
    folder.write("s.ogg", "not decoded");
    // The bytes are not a valid ogg, so the load rejects, but the cached resource keeps is_stream
    // and is marked failed.
    EXPECT_EQ(rejection(cache->load_audio("s.ogg", {.is_stream = true})),
              "error(failed to load `s.ogg` as `af_ogg` audio.)");
    auto cached = cache->audio("s.ogg");
    EXPECT_TRUE(cached->is_stream);
    EXPECT_EQ(cached->state, ResourceState::failed);

    auto samples = cellarnix::test::bytes_of(cellarnix::test::tone(441));
    auto file = cellarnix::test::wav_file(samples);
    folder.write("t.wav", std::string(file.begin(), file.end()));
    auto loaded = fulfilled<std::shared_ptr<AudioResource>>(cache->load_audio("t.wav", {}));
    ASSERT_TRUE(loaded && loaded->source);
    EXPECT_EQ(loaded->state, ResourceState::loaded);
    // The decoded source holds as many samples as the generated tone, and it is bound to the
    // harness app.
    EXPECT_EQ(loaded->source->data->length, static_cast<int32_t>(samples.size()));
    EXPECT_EQ(loaded->source->app, app);
    // Invalidating a loaded sound drops its source.
    loaded->invalidate();
    EXPECT_EQ(loaded->source, nullptr);
    core->audio->shutdown();
}

// The sound asset and its source share one sound record, which is released once.
TEST_F(ResourceCache, ASoundAndItsSourceReleaseTheirSharedRecordOnce) {
    // The asset and the resource's source both point to this one data record, as the equality
    // check on source->data confirms.
    auto data = std::make_shared<loom::types::AudioData>();
    data->id = "s";
    data->samples = view_of("abcd");
    auto samples = data->samples;
    auto asset = std::make_shared<loom::systems::assets::AssetAudio>(assets, "s", data);
    kiln::resource::ResourceOptions options{.id = "s", .asset = asset};
    auto sound = AudioResource::create(options);
    ASSERT_TRUE(sound->source);
    EXPECT_EQ(sound->source->data, data);
    cache->add(sound);

    // A single invalidate destroys the shared record: its id and sample buffer are cleared, and
    // the asset, source and asset audio are dropped.
    sound->invalidate();
    EXPECT_TRUE(data->destroyed);
    EXPECT_FALSE(data->id.has_value());
    EXPECT_EQ(samples->buffer, nullptr);
    EXPECT_EQ(sound->asset, nullptr);
    EXPECT_EQ(sound->source, nullptr);
    EXPECT_EQ(asset->audio, nullptr);

    // A record that was destroyed stays as it is when destroyed again.
    data->id = "kept";
    // Destroying an already destroyed record is a no-op, so a freshly set id survives it.
    data->destroy();
    EXPECT_EQ(data->id, "kept");
}

}  // namespace
