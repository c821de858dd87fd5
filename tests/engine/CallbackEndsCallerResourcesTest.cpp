/*
 * Runs each row of the table below as one parameterized test over the harness's resource cache. A
 * row builds a text, a hand-made resource, a parcel or a font in the cache, installs a callback at
 * one call-out site that destroys, forgets or drops what is calling it, then triggers that site
 * and checks the promises, cache entries and event record left behind. The fixture's constructor
 * installs the engine timer, shared utilities and the harness's assets before any row runs. The
 * setup helpers call `take()` last, so the record a row reads holds only the events its own
 * trigger caused.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Parcel.h"
#include "engine/Resources.h"
#include "engine/Timer.h"
#include "engine/resource/TextResource.h"
#include "platform/api/Promises.h"
#include "platform/api/Timer.h"
#include "render/BitmapFont.h"
#include "render/Services.h"
#include "render/Texture.h"
#include "render/common/Utils.h"
#include "tests/engine/CacheHarness.h"
#include "tests/render/CameraFixture.h"
#include "tests/support/ManualClock.h"

// Every place where the resource cache, its resources and the parcels call out, with a callee
// that ends the caller, the caller's owner or what the caller walks. Each row says which; the
// caller must neither read what it no longer owns nor leave a half-done step, a bogus error or
// a leak behind.
namespace {

using kiln::Parcel;
using kiln::ParcelEvent;
using kiln::ParcelItem;
using kiln::ParcelProgress;
using kiln::ParcelState;
using kiln::ResourceEvent;
using kiln::Resources;
using kiln::resource::Resource;
using kiln::resource::ResourceState;
using kiln::resource::TextResource;
using loom::api::PromiseState;
using Events = std::vector<std::string>;

// A resource made and cached by hand whose `clear` (the release of what it holds) and `reload`
// (which answers at once) can run code of the test.
class Hooked : public Resource {
public:
    // Builds the resource and constructs it under the given id against the engine's global cache,
    // but does not add it there: `cached_hooked` and the rows call `add` themselves.
    static std::shared_ptr<Hooked> create(const std::string& id) {
        auto made = std::make_shared<Hooked>();
        cellarnix::test::HandMadeOptions options{.id = id};
        made->construct_resource(options, kiln::Kiln::resources);
        return made;
    }

    // Runs once, on the next `clear`.
    std::function<void()> on_clear;

    // `std::exchange` empties the field before the call, so a callback that destroys this
    // resource, and so reaches `clear` again from inside itself, finds nothing left to run.
    void clear() override {
        if (auto call = std::exchange(on_clear, nullptr)) call();
    }
    // The load succeeds inside its own start callback, with no file to read, so whether a reload
    // ends fulfilled or rejected depends only on what the resource went through meanwhile.
    std::shared_ptr<loom::api::Promise> reload() override {
        return start_load<Hooked>([](const std::shared_ptr<Load>& load) { load->succeed(); });
    }
};

// Declared ahead so that `Row::run` can take the fixture by reference before the fixture's
// definition.
class CallbackEndsCallerResources;

// One table entry: `name` becomes the test's name through the instantiation below, and `site` is
// attached to every failure through `SCOPED_TRACE`.
struct Row {
    const char* name;
    // The call-out site and what its callee ends.
    const char* site;
    std::function<void(CallbackEndsCallerResources&)> run;
};

// The row lambdas are not members of the fixture, so the using-declarations below make the harness
// members they need public.
class CallbackEndsCallerResources : public cellarnix::test::CacheHarness,
                           public testing::WithParamInterface<Row> {
public:
    // What the rows reach of the harness.
    using CacheHarness::cache;
    using CacheHarness::failure;
    using CacheHarness::take;
    using AssetCore::folder;
    using AssetCore::fulfilled;
    using AssetCore::rejection;
    using AssetCore::settle;

    // Order matters: the render services share the engine's utilities object, and the manual clock
    // starts at zero so the times passed to `tick_to` are counted from the start of the test.
    CallbackEndsCallerResources() {
        kiln::Kiln::timer = std::make_shared<kiln::Timer>(nullptr);
        kiln::Kiln::utils = std::make_shared<kiln::utils::Utils>();
        pigment::Services::utils = kiln::Kiln::utils;
        pigment::Services::assets = assets;
        clock.set(0);
    }
    // Clears the render-side pointer to this fixture's assets so that the global does not keep
    // them once the test is over.
    ~CallbackEndsCallerResources() override { pigment::Services::assets = nullptr; }

    // Runs `fn` for every `event` of the cache, until the cache goes.
    void listen(ResourceEvent event, std::function<void(Resource&)> fn) {
        // Payloads that are not a `Resource*` are skipped rather than passed on. The handler is
        // stored in the cache, so it stops firing when the cache itself goes.
        cache->on(event, Resources::Handler([fn = std::move(fn)](const std::any& payload) {
                      if (const auto* r = std::any_cast<Resource*>(&payload)) fn(**r);
                  }));
    }
    // The same, the first time only.
    void listen_once(ResourceEvent event, std::function<void(Resource&)> fn) {
        // The flag is shared by every copy of the lambda. `exchange` returns false only on the
        // first event; after that the handler stays registered but returns at once.
        auto once = std::make_shared<bool>(false);
        listen(event, [once, fn = std::move(fn)](Resource& r) {
            if (std::exchange(*once, true)) return;
            fn(r);
        });
    }

    // Lets go of every holder of the cache the test knows of.
    void drop_cache() {
        // Resets the three shared owners the test knows of. Rows that go on calling the cache
        // after this keep a raw pointer to it, so that the call they make is not what keeps the
        // cache alive.
        cache.reset();
        kiln::Kiln::resources.reset();
        pigment::Services::resources.reset();
    }

    // A parcel of the cache listing the texts a.txt and b.txt, each loaded once, held by the cache
    // alone: the test keeps it weakly.
    std::weak_ptr<Parcel> cached_parcel() {
        // Both texts are loaded and settled before the parcel exists, so the parcel lists items
        // that are already in the cache.
        folder.write("a.txt", "a");
        folder.write("b.txt", "b");
        settle(cache->load_text("a.txt"));
        settle(cache->load_text("b.txt"));
        auto texts = std::make_shared<std::vector<ParcelItem>>(
            std::vector<ParcelItem>{{.id = "a.txt"}, {.id = "b.txt"}});
        // The strong pointer returned by `create` is turned straight into a weak one. Whatever
        // strong owner the parcel keeps is registered by `create`, and rows reach it through
        // `tracked()`.
        std::weak_ptr<Parcel> parcel = Parcel::create({.system = cache, .id = "p", .texts = texts});
        take();
        return parcel;
    }
    // Rows call the parcel's methods through this reference rather than by locking the weak
    // pointer, so no strong pointer held by the test keeps the parcel alive while its own method
    // runs.
    Parcel& tracked() { return *cache->parcels.front(); }
    // Forgets the parcel: the cache held its last owner.
    Parcel::Handler forget(const std::weak_ptr<Parcel>& parcel) {
        // Only the weak pointer is captured. `lock` holds the parcel just for the `untrack` call
        // and lets go when the handler returns, which frees the parcel while the method that fired
        // the event is still running.
        return Parcel::Handler([this, parcel](const std::any&) {
            if (auto p = parcel.lock()) cache->untrack(p);
        });
    }

    // The clock at `seconds`, then one tick: due timers fire, then promises settle.
    void tick_to(double seconds) {
        // For example, `tick_to(0.06)` sets the clock to 0.06, fires every timer due by then, and
        // runs sixteen rounds of promise steps.
        clock.set(seconds);
        loom::api::Timer::update();
        // The fixed number of rounds lets continuations queued by the fired timers, and those they
        // queue in turn, run before the row checks anything.
        for (int k = 0; k < 16; ++k) loom::api::Promises::step();
    }

    // Returns the strong pointer. Rows that keep it only as a `weak_ptr` leave the cache entry as
    // the last owner of the resource.
    std::shared_ptr<Hooked> cached_hooked(const std::string& id) {
        auto made = Hooked::create(id);
        cache->add(made);
        take();
        return made;
    }

    cellarnix::test::ManualClock clock;
};

// The single test body: each row's `run` does all of its own setup and checking.
TEST_P(CallbackEndsCallerResources, LeavesTheWorldAsIfEndedBetweenTwoCalls) {
    SCOPED_TRACE(GetParam().site);
    GetParam().run(*this);
}

// Checks that a parcel's callback field may replace itself during its call: `fire` calls it,
// `set` installs a callback that empties the field and then reads what it captured.
template <class Call>
void callback_replaces_itself(CallbackEndsCallerResources& t,
                              std::function<void(Parcel&, std::function<void()>)> set,
                              Call fire) {
    // `set(p, nullptr)` inside the callback destroys the `std::function` stored in the field, and
    // with it the lambda's own copy of `label`. Reading `*label` afterwards is valid only if the
    // site called a copy of the callback rather than the field itself. The local `parcel` keeps
    // the parcel alive for the whole check.
    auto parcel = t.cached_parcel().lock();
    std::string seen;
    auto label = std::make_shared<std::string>("still here");
    Parcel& p = *parcel;
    set(p, [&p, &seen, &set, label] {
        set(p, nullptr);
        seen = *label;
    });
    fire(p);
    EXPECT_EQ(seen, "still here");
}

// Each row sets up its own state, triggers one call-out site, and checks what is left afterwards.
const Row rows[] = {
    // Parcels.
    {"ParcelUnloadedHandlerForgetsTheParcel", "Parcel::unload: the unloaded handler ends its owner",
     [](CallbackEndsCallerResources& t) {
         // `unload` is called through `tracked()`, so the cache holds the only strong pointer when
         // the unloaded handler runs. The handler untracks the parcel, freeing it before `unload`
         // returns. The checks then require both texts released and the cache's parcel list empty.
         auto parcel = t.cached_parcel();
         parcel.lock()->on(ParcelEvent::unloaded, t.forget(parcel));
         t.tracked().unload();
         EXPECT_TRUE(parcel.expired());
         EXPECT_FALSE(t.cache->has("a.txt")) << "every reference is given back";
         EXPECT_FALSE(t.cache->has("b.txt"));
         EXPECT_TRUE(t.cache->parcels.empty());
     }},
    {"CacheListenerForgetsTheParcelDuringUnload",
     "Parcel::unload: a cache listener (removed) ends the parcel's owner",
     [](CallbackEndsCallerResources& t) {
         // The listener fires on the first removal made during the unload and untracks the parcel
         // right there, with at least one item still waiting to be released.
         auto parcel = t.cached_parcel();
         t.listen_once(ResourceEvent::removed, [&t, parcel](Resource&) {
             if (auto p = parcel.lock()) t.cache->untrack(p);
         });
         t.tracked().unload(true);
         EXPECT_TRUE(parcel.expired());
         EXPECT_FALSE(t.cache->has("a.txt"));
         EXPECT_FALSE(t.cache->has("b.txt")) << "the unload goes on past the item that ended it";
     }},
    {"ParcelLoadStartedHandlerForgetsTheParcel",
     "Parcel::load: the load_started handler ends its owner",
     [](CallbackEndsCallerResources& t) {
         // With the delay at zero, the load_started handler untracks the parcel during `load()`,
         // so the cache's list is already empty when `load` returns. The loop ticks at 0.01, 0.06,
         // 0.11 and so on, up to twenty ticks below one second, and stops as soon as a completion
         // arrives; exactly one must arrive.
         auto parcel = t.cached_parcel();
         int completions = 0;
         parcel.lock()->load_start_delay = 0;
         parcel.lock()->on(ParcelEvent::load_started, t.forget(parcel));
         parcel.lock()->on(ParcelEvent::complete,
                           Parcel::Handler([&](const std::any&) { ++completions; }));
         t.tracked().load();
         EXPECT_TRUE(t.cache->parcels.empty());
         for (double s = 0.01; s < 1 && completions == 0; s += 0.05) t.tick_to(s);
         EXPECT_EQ(completions, 1) << "its loader holds it on";
     }},
    {"ParcelCompleteHandlerForgetsTheParcel",
     "Parcel::do_complete: the complete handler ends its owner",
     [](CallbackEndsCallerResources& t) {
         // `oncomplete` receives the parcel itself and records its id. The complete handler then
         // untracks it, so after `do_complete` the callback must have seen "p" and the parcel must
         // be freed.
         auto parcel = t.cached_parcel();
         std::string completed;
         parcel.lock()->oncomplete = [&](const std::shared_ptr<Parcel>& p) { completed = p->id; };
         parcel.lock()->on(ParcelEvent::complete, t.forget(parcel));
         t.tracked().do_complete();
         EXPECT_EQ(completed, "p");
         EXPECT_TRUE(parcel.expired());
     }},
    {"ParcelProgressHandlerForgetsTheParcel",
     "Parcel::one_loaded: the progress handler ends its owner",
     [](CallbackEndsCallerResources& t) {
         // The expected record shows that this call, with 1 and 1 as its last two arguments,
         // reports progress for a.txt and then completes the parcel. The progress handler ends the
         // parcel in between, and completion must still be reported exactly once.
         auto parcel = t.cached_parcel();
         Events heard;
         parcel.lock()->onprogress = [&](const ParcelProgress& p) { heard.push_back(p.id); };
         parcel.lock()->oncomplete = [&](const std::shared_ptr<Parcel>&) {
             heard.push_back("complete");
         };
         parcel.lock()->on(ParcelEvent::progress, t.forget(parcel));
         t.tracked().one_loaded("a.txt", "p", nullptr, 1, 1);
         EXPECT_EQ(heard, (Events{"a.txt", "complete"}));
         EXPECT_TRUE(parcel.expired());
     }},
    {"ParcelFailedHandlerForgetsTheParcel", "Parcel::one_failed: the failed handler ends its owner",
     [](CallbackEndsCallerResources& t) {
         // The same check as the progress row, for a failed item carrying an empty error value:
         // the failure and then the completion are each reported once, and the parcel ends up
         // freed.
         auto parcel = t.cached_parcel();
         Events heard;
         parcel.lock()->onfailed = [&](const kiln::ParcelFailure& f) { heard.push_back(f.id); };
         parcel.lock()->oncomplete = [&](const std::shared_ptr<Parcel>&) {
             heard.push_back("complete");
         };
         parcel.lock()->on(ParcelEvent::failed, t.forget(parcel));
         t.tracked().one_failed("a.txt", "p", std::any(), 1, 1);
         EXPECT_EQ(heard, (Events{"a.txt", "complete"}));
         EXPECT_TRUE(parcel.expired());
     }},
    {"OnprogressReplacesItself", "Parcel::one_loaded: onprogress ends itself",
     [](CallbackEndsCallerResources& t) {
         // `set` wraps the argument-less callback into the `onprogress` signature, or empties the
         // field when it is given null. `fire` calls `one_loaded` with 1 and 2, which reaches
         // `onprogress`.
         callback_replaces_itself(
             t,
             [](Parcel& p, std::function<void()> f) {
                 p.onprogress = f ? [f](const ParcelProgress&) { f(); }
                                  : std::function<void(const ParcelProgress&)>();
             },
             [](Parcel& p) { p.one_loaded("a.txt", "p", nullptr, 1, 2); });
     }},
    {"OnfailedReplacesItself", "Parcel::one_failed: onfailed ends itself",
     [](CallbackEndsCallerResources& t) {
         // The same self-replacing check for `onfailed`, reached through `one_failed`.
         callback_replaces_itself(
             t,
             [](Parcel& p, std::function<void()> f) {
                 p.onfailed = f ? [f](const kiln::ParcelFailure&) { f(); }
                                : std::function<void(const kiln::ParcelFailure&)>();
             },
             [](Parcel& p) { p.one_failed("a.txt", "p", std::any(), 1, 2); });
     }},
    {"OncompleteReplacesItself", "Parcel::do_complete: oncomplete ends itself",
     [](CallbackEndsCallerResources& t) {
         // The same self-replacing check for `oncomplete`, reached through `do_complete`.
         callback_replaces_itself(
             t,
             [](Parcel& p, std::function<void()> f) {
                 p.oncomplete = f ? [f](const std::shared_ptr<Parcel>&) { f(); }
                                  : std::function<void(const std::shared_ptr<Parcel>&)>();
             },
             [](Parcel& p) { p.do_complete(); });
     }},

    // The cache.
    {"RemovedListenerRemovesTheSameResource",
     "Resources::remove: a removed listener ends the entry the removal works on",
     [](CallbackEndsCallerResources& t) {
         // The removed listener removes the same resource again from inside the outer removal. The
         // nested call does the removal and returns true, while the outer call must report false,
         // count the total down only once, and record its entries twice, as two matching pairs.
         auto made = t.cached_hooked("s");
         bool inner = false;
         t.listen_once(ResourceEvent::removed, [&](Resource& r) { inner = t.cache->remove(r); });
         EXPECT_FALSE(t.cache->remove(*made)) << "the second removal finds nothing to remove";
         EXPECT_TRUE(inner);
         EXPECT_FALSE(t.cache->has("s"));
         EXPECT_EQ(t.cache->stats.total, 0) << "counted down once";
         EXPECT_EQ(t.take(), (Events{"1 s", "7 s", "1 s", "7 s"}));
     }},
    {"RemovedListenerCachesAnotherOfTheSameId",
     "Resources::remove: a removed listener ends the entry and fills the id again",
     [](CallbackEndsCallerResources& t) {
         // The listener empties the entry and then fills the id "s" again with a new resource. The
         // outer `remove` must return false and leave the newcomer alone: `get` returns the
         // newcomer and the total is 1.
         auto made = t.cached_hooked("s");
         std::shared_ptr<Hooked> newcomer;
         t.listen_once(ResourceEvent::removed, [&](Resource& r) {
             t.cache->remove(r);
             newcomer = Hooked::create("s");
             t.cache->add(newcomer);
         });
         EXPECT_FALSE(t.cache->remove(*made));
         EXPECT_EQ(t.cache->get("s"), newcomer);
         EXPECT_EQ(t.cache->stats.total, 1);
     }},
    {"AddedListenerDropsTheCache", "Resources::add: an added listener ends the cache",
     [](CallbackEndsCallerResources& t) {
         // `made` is not cached yet. The added listener drops every shared owner of the cache, so
         // `add` is called through a raw pointer and the cache is freed during the call. The
         // resource must end up with no system, and the listener for every event, registered
         // second, must still hear exactly one event, for "s".
         auto made = Hooked::create("s");
         Resources* cache = t.cache.get();
         t.listen(ResourceEvent::added, [&t](Resource&) { t.drop_cache(); });
         Events heard;
         t.listen(ResourceEvent::any, [&heard](Resource& r) { heard.push_back(r.id); });
         cache->add(made);
         EXPECT_TRUE(made->system.expired());
         EXPECT_EQ(heard, (Events{"s"}));
     }},
    {"RemovedListenerDropsTheCache", "Resources::remove: a removed listener ends the cache",
     [](CallbackEndsCallerResources& t) {
         // The cache is freed by its own removed listener in the middle of `remove`, which must
         // still report success and leave the resource with no system.
         auto made = t.cached_hooked("s");
         Resources* cache = t.cache.get();
         t.listen(ResourceEvent::removed, [&t](Resource&) { t.drop_cache(); });
         EXPECT_TRUE(cache->remove(*made));
         EXPECT_TRUE(made->system.expired());
     }},
    {"UntrackGivenTheCachesOwnEntry",
     "Resources::untrack: the erase ends the parcel the event then carries",
     [](CallbackEndsCallerResources& t) {
         // The argument is the very `shared_ptr` stored in the cache's list. Erasing it drops the
         // parcel's last owner, yet both recorded events must still name the parcel.
         auto parcel = t.cached_parcel();
         t.cache->untrack(t.cache->parcels.front());
         EXPECT_EQ(t.take(), (Events{"1 parcel:p", "12 parcel:p"}));
         EXPECT_TRUE(parcel.expired());
     }},
    {"AddedListenerDestroysTheNewResource",
     "Resources::load_text (a miss): an added listener ends the new resource",
     [](CallbackEndsCallerResources& t) {
         // On a miss, the added listener destroys the new resource before its load starts.
         // `load_text` must not throw; it must return a promise rejected with the destroyed error
         // and leave no entry behind.
         t.folder.write("a.txt", "a");
         t.listen_once(ResourceEvent::added, [](Resource& r) { r.destroy(); });
         std::shared_ptr<loom::api::Promise> load;
         EXPECT_EQ(CallbackEndsCallerResources::failure([&] { load = t.cache->load_text("a.txt"); }),
                   "(nothing thrown)");
         ASSERT_TRUE(load);
         EXPECT_EQ(CallbackEndsCallerResources::rejection(load),
                   "error(`a.txt` was destroyed before its load completed)");
         EXPECT_FALSE(t.cache->has("a.txt"));
     }},
    {"RefUpListenerDestroysTheResourceOfAHit",
     "Resources::load_text (a hit): a ref_up listener ends the resource",
     [](CallbackEndsCallerResources& t) {
         // The first load caches the text. The second `load_text` is a hit, and its ref_up
         // listener destroys the resource, so the promise for the hit must be rejected.
         t.folder.write("a.txt", "a");
         t.settle(t.cache->load_text("a.txt"));
         t.listen_once(ResourceEvent::ref_up, [](Resource& r) { r.destroy(true); });
         EXPECT_EQ(CallbackEndsCallerResources::rejection(t.cache->load_text("a.txt")),
                   "error(`a.txt` was destroyed before its load completed)")
             << "no destroyed resource handed out as a success";
     }},

    // Resources.
    {"RefDownListenerDestroysTheResourceTheCacheHeld",
     "Resource::destroy: a ref_down listener ends the resource and its owner's hold",
     [](CallbackEndsCallerResources& t) {
         // Only the cache entry owns the resource here. Its destroy emits ref_down, and the
         // listener destroys it again from inside, so the outer destroy must cope with both the
         // nested teardown and the loss of the entry's hold. The record holds six entries in three
         // pairs.
         std::weak_ptr<Hooked> made = t.cached_hooked("s");
         t.listen_once(ResourceEvent::ref_down, [](Resource& r) { r.destroy(true); });
         t.cache->cache.at("s")->destroy();
         EXPECT_TRUE(made.expired());
         EXPECT_EQ(t.take(), (Events{"1 s", "10 s", "1 s", "7 s", "1 s", "8 s"}));
     }},
    {"RefDownListenerDestroysTheResource", "Resource::destroy: a ref_down listener ends it",
     [](CallbackEndsCallerResources& t) {
         // The test keeps a strong pointer while the cache destroys "s". The nested destroy from
         // ref_down must not throw, must leave the state destroyed, and must record the same six
         // entries as the row above.
         auto made = t.cached_hooked("s");
         t.listen_once(ResourceEvent::ref_down, [](Resource& r) { r.destroy(true); });
         EXPECT_EQ(CallbackEndsCallerResources::failure([&] { t.cache->destroy("s"); }), "(nothing thrown)");
         EXPECT_EQ(made->state, ResourceState::destroyed);
         EXPECT_EQ(t.take(), (Events{"1 s", "10 s", "1 s", "7 s", "1 s", "8 s"}));
     }},
    {"ReleaseDuringDestroyDestroysTheResource",
     "Resource::destroy: what clear releases (a font's pages) ends the resource",
     [](CallbackEndsCallerResources& t) {
         // Destroy reaches `clear`, and the hook there destroys the resource again. The outer
         // destroy must not throw, and it must record the same six entries as a destroy whose
         // listener ends the resource.
         auto made = t.cached_hooked("s");
         made->on_clear = [&] { made->destroy(true); };
         EXPECT_EQ(CallbackEndsCallerResources::failure([&] { made->destroy(); }), "(nothing thrown)");
         EXPECT_EQ(t.take(), (Events{"1 s", "10 s", "1 s", "7 s", "1 s", "8 s"}));
     }},
    {"ReleaseDuringInvalidateDestroysTheResource",
     "Resource::invalidate: what clear releases ends the resource",
     [](CallbackEndsCallerResources& t) {
         // `invalidate` reaches `clear`, whose hook destroys the resource. `invalidate` must then
         // leave the state destroyed rather than moving it on.
         auto made = t.cached_hooked("s");
         made->on_clear = [&] { made->destroy(true); };
         made->invalidate();
         EXPECT_EQ(made->state, ResourceState::destroyed) << "destroyed stays final";
         EXPECT_EQ(t.take(), (Events{"1 s", "7 s", "1 s", "8 s"}));
     }},
    {"ReleaseDuringReloadDestroysTheResource",
     "Resource::reload: what clear releases ends the resource",
     [](CallbackEndsCallerResources& t) {
         // `reload` reaches `clear` before it loads. The nested destroy must turn the reload into
         // a promise rejected with the destroyed error, and the record must hold only the
         // destroy's four entries.
         auto made = t.cached_hooked("s");
         made->on_clear = [&] { made->destroy(true); };
         auto load = made->reload();
         EXPECT_EQ(CallbackEndsCallerResources::rejection(load),
                   "error(`s` was destroyed before its load completed)");
         EXPECT_EQ(made->state, ResourceState::destroyed);
         EXPECT_EQ(t.take(), (Events{"1 s", "7 s", "1 s", "8 s"})) << "no load on the torn-down";
     }},
    {"InvalidatedListenerDestroysTheResourceTheCacheHeld",
     "Resource::invalidate: an invalidated listener ends the resource and its owner's hold",
     [](CallbackEndsCallerResources& t) {
         // Only the cache entry owns the resource. The invalidated listener destroys it, so it is
         // freed during `invalidate`, and the record holds eight entries.
         std::weak_ptr<Hooked> made = t.cached_hooked("s");
         t.listen_once(ResourceEvent::invalidated, [](Resource& r) { r.destroy(); });
         t.cache->cache.at("s")->invalidate();
         EXPECT_TRUE(made.expired());
         EXPECT_EQ(t.take(),
                   (Events{"1 s", "6 s", "1 s", "10 s", "1 s", "7 s", "1 s", "8 s"}));
     }},
    {"InvalidatedListenerReloadsTheResource",
     "Resource::invalidate: an invalidated listener starts a load that invalidate then drops",
     [](CallbackEndsCallerResources& t) {
         // The invalidated listener starts a reload of the same text from inside `invalidate`.
         // That reload must still fulfil with the same object, and the text must end in the loaded
         // state.
         t.folder.write("a.txt", "a");
         auto text = CallbackEndsCallerResources::fulfilled<std::shared_ptr<TextResource>>(
             t.cache->load_text("a.txt"));
         ASSERT_TRUE(text);
         std::shared_ptr<loom::api::Promise> reload;
         t.listen_once(ResourceEvent::invalidated, [&](Resource&) { reload = text->reload(); });
         text->invalidate();
         ASSERT_TRUE(reload);
         EXPECT_EQ(CallbackEndsCallerResources::fulfilled<std::shared_ptr<TextResource>>(reload), text);
         EXPECT_EQ(text->state, ResourceState::loaded);
     }},
    {"LoadingListenerDestroysTheResource",
     "Resource::reload (its executor): a loading listener ends the resource",
     [](CallbackEndsCallerResources& t) {
         // The loading listener destroys the text while its load is starting, so the promise
         // rejects. The extra rounds of steps let any continuation still queued run before the
         // record is searched for the entry the check excludes.
         t.folder.write("a.txt", "a");
         t.listen_once(ResourceEvent::loading, [](Resource& r) { r.destroy(); });
         EXPECT_EQ(CallbackEndsCallerResources::rejection(t.cache->load_text("a.txt")),
                   "error(`a.txt` was destroyed before its load completed)");
         for (int k = 0; k < 16; ++k) loom::api::Promises::step();
         for (const auto& event : t.take()) EXPECT_NE(event, "4 a.txt") << "nothing loaded";
     }},
    {"LoadedListenerDestroysTheResource",
     "Resource::Load::succeed: a loaded listener ends the resource",
     [](CallbackEndsCallerResources& t) {
         // The loaded listener destroys the text only after its load has succeeded, so the promise
         // still fulfils with the object, which by then is destroyed.
         t.folder.write("a.txt", "a");
         t.listen_once(ResourceEvent::loaded, [](Resource& r) { r.destroy(); });
         auto load = t.cache->load_text("a.txt");
         auto text = CallbackEndsCallerResources::fulfilled<std::shared_ptr<TextResource>>(load);
         ASSERT_TRUE(text) << "the load completed before the listener ended the resource";
         EXPECT_EQ(text->state, ResourceState::destroyed);
     }},
    {"FailedListenerDestroysTheResource",
     "Resource::Load::fail: a failed listener ends the resource",
     [](CallbackEndsCallerResources& t) {
         // No file is written, so the load fails. The failed listener destroys the resource, and
         // the rejection must still carry the file error.
         t.listen_once(ResourceEvent::failed, [](Resource& r) { r.destroy(); });
         EXPECT_EQ(CallbackEndsCallerResources::rejection(t.cache->load_text("none.txt")),
                   "error(data_load file cannot be opened `none.txt`)")
             << "the load's own error, not a drop";
     }},
    {"CacheListenerInvalidatesAFontWhileItsPagesAreAskedFor",
     "BitmapFont::reload (its descriptor's reaction): a cache listener ends the font's data",
     [](CallbackEndsCallerResources& t) {
         // The descriptor names two pages, rgba.png and rgb.png, both looked up under the test
         // data's images folder.
         t.folder.write("two.fnt",
                        "info face=fixture size=10\ncommon lineHeight=12 base=8\n"
                        "page id=0 file=\"rgba.png\"\npage id=1 file=\"rgb.png\"\n"
                        "char id=65 x=0 y=0 width=2 height=1 xoffset=0 yoffset=0 xadvance=5 "
                        "page=0\n");
         // Pages are textures: a renderer's state without a GL context.
         cellarnix::test::install_camera_services(800, 600);
         // Page textures are cached under this folder, joined with each page's file name.
         const std::string pages = std::string(CELLARNIX_TEST_DATA) + "/images";
         auto load = t.cache->load_font("two.fnt", {.texture_path = pages});
         // Holds the font entry the load created, so the listener can invalidate it while its
         // pages are being asked for.
         auto font = t.cache->font("two.fnt");
         // The first resource added after this point invalidates the font. The checks below show
         // that this is the first page's texture.
         t.listen_once(ResourceEvent::added, [&](Resource&) { font->invalidate(); });
         // The font's load must reject as invalidated. After 64 more rounds of steps, the first
         // page is cached and the second was never asked for.
         EXPECT_EQ(CallbackEndsCallerResources::rejection(load),
                   "error(`two.fnt` was invalidated before its load completed)");
         for (int k = 0; k < 64; ++k) loom::api::Promises::step();
         EXPECT_TRUE(t.cache->has(pages + "/rgba.png"));
         EXPECT_FALSE(t.cache->has(pages + "/rgb.png")) << "no page asked for once stale";
     }},
};

// Names each test after its row, so row names must be unique and valid test names.
INSTANTIATE_TEST_SUITE_P(Resources, CallbackEndsCallerResources, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
