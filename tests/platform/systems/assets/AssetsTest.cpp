/*
 * Tests the Assets system's entry points and the static loaders of each record kind. Covered are
 * path normalisation under root, loaders that create a fresh record and fulfil with it after a
 * promise step, and the immediate pixel loader. Also checked is the exact rejection text each
 * failing step produces. Files are read only when promises step, so the content present at settle
 * time is what a record gets. Missing arguments throw null_assertion at call time before any
 * promise is queued, checking id first, then bytes or pixels, then system.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/Promises.h"
#include "platform/core/native/assets/Assets.h"
#include "platform/systems/assets/Asset.h"
#include "platform/core/Audio.h"
#include "platform/systems/assets/AssetAudio.h"
#include "platform/systems/audio/Audio.h"
#include "platform/systems/assets/AssetBytes.h"
#include "platform/systems/assets/AssetImage.h"
#include "platform/systems/assets/AssetJSON.h"
#include "platform/systems/assets/AssetText.h"
#include "platform/types/ImageData.h"
#include "tests/platform/AssetCore.h"

namespace {

using loom::api::Promises;
using loom::api::PromiseState;
using loom::systems::assets::AssetAudio;
using loom::systems::assets::AssetBytes;
using loom::systems::assets::AssetImage;
using loom::systems::assets::AssetJSON;
using loom::systems::assets::Assets;
using loom::systems::assets::AssetText;
using loom::types::AssetType;
using loom::types::AudioFormatType;

using AssetSystem = cellarnix::test::AssetCore;

TEST_F(AssetSystem, PathIsTheNormalisedIdUnderTheRoot) {
    EXPECT_EQ(assets->root, "");
    EXPECT_EQ(assets->path(""), "");
    EXPECT_EQ(assets->path(std::nullopt), "");
    // Repeated slashes and "." are dropped, "c/.." cancels out, and a leading ".." with nothing to
    // cancel stays. Backslashes become slashes, and an empty or absent id gives root itself.
    EXPECT_EQ(assets->path("a//b/./c/../d.png"), "a/b/d.png");
    EXPECT_EQ(assets->path("../x.png"), "../x.png");
    EXPECT_EQ(assets->path("assets\\shaders\\virelm.frag"), "assets/shaders/virelm.frag");

    // After shutdown, root is still empty and normalisation still works.
    assets->shutdown();
    EXPECT_EQ(assets->root, "");
    EXPECT_EQ(assets->path("fonts/../assets/shaders/virelm.frag"), "assets/shaders/virelm.frag");

    // With root "data", "x.png" becomes "data/x.png", and nullopt gives "data" with no trailing
    // slash.
    assets->root = "data";
    EXPECT_EQ(assets->path("x.png"), "data/x.png");
    EXPECT_EQ(assets->path(std::nullopt), "data");
}

TEST_F(AssetSystem, ABareRecordHasNoKindAndNoData) {
    // A bare Asset has kind at_unknown and is never loaded. destroy leaves its id and system in
    // place.
    auto record = std::make_shared<loom::systems::assets::Asset>(assets, "x");
    EXPECT_EQ(record->type, AssetType::at_unknown);
    EXPECT_EQ(loom::types::to_string(record->type), "at_unknown");
    EXPECT_FALSE(record->loaded);
    record->destroy();
    EXPECT_EQ(record->id, "x");
    EXPECT_EQ(record->system, assets);
}

TEST_F(AssetSystem, EveryLoaderAnswersWithItsRecordOnceItHoldsItsData) {
    // The explicit length 3 keeps the leading NUL byte in the file.
    folder.write("data.bin", std::string("\x00\x7f\xff", 3));
    folder.write("notes.txt", "some text");
    folder.write("doc.json", R"({"a": [1, 2]})");
    auto bytes = assets->bytes("data.bin");
    auto text = assets->text("notes.txt");
    auto json = assets->json("./doc.json");
    auto image = assets->image(image_path("rgb.png"));
    // Each loader answers with a promise that is still pending right after the call.
    for (const auto& promise : {bytes, text, json, image}) {
        EXPECT_EQ(promise->state, PromiseState::pending);
    }

    auto b = fulfilled<std::shared_ptr<AssetBytes>>(bytes);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->system, assets);
    EXPECT_EQ(b->id, "data.bin");
    EXPECT_EQ(b->type, AssetType::at_bytes);
    EXPECT_TRUE(b->loaded);
    EXPECT_EQ(bytes_of(*b->bytes), (std::vector<int>{0, 127, 255}));

    auto t = fulfilled<std::shared_ptr<AssetText>>(text);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type, AssetType::at_text);
    EXPECT_EQ(t->text, "some text");
    EXPECT_TRUE(t->loaded);

    auto j = fulfilled<std::shared_ptr<AssetJSON>>(json);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->id, "./doc.json");  // as requested, not the path
    EXPECT_EQ(j->type, AssetType::at_json);
    EXPECT_EQ(j->json, loom::types::Json::parse(R"({"a": [1, 2]})"));
    EXPECT_TRUE(j->loaded);

    auto i = fulfilled<std::shared_ptr<AssetImage>>(image);
    ASSERT_TRUE(i);
    EXPECT_EQ(i->type, AssetType::at_image);
    EXPECT_TRUE(i->loaded);
    EXPECT_EQ(i->image->id, image_path("rgb.png"));
    // The test expects 4 bytes per pixel and width 2 for this file.
    EXPECT_EQ(i->image->bpp, 4);
    EXPECT_EQ(i->image->width, 2);
}

TEST_F(AssetSystem, NothingIsReadBeforeAPromiseStep) {
    folder.write("data.bin", "old");
    // The file is rewritten after the request but before the promise settles. The record holding
    // "new" shows the read happens at the promise step.
    auto promise = assets->bytes("data.bin");
    folder.write("data.bin", "new");
    EXPECT_EQ(bytes_of(*fulfilled<std::shared_ptr<AssetBytes>>(promise)->bytes),
              (std::vector<int>{'n', 'e', 'w'}));
}

TEST_F(AssetSystem, EachRequestMakesARecordOfItsOwn) {
    folder.write("data.bin", "1");
    auto first = assets->bytes("data.bin");
    // Settling the first request before the rewrite makes it read "1". The second request then
    // gets a distinct record reading "2".
    settle(first);
    folder.write("data.bin", "2");
    auto second = assets->bytes("data.bin");
    auto a = fulfilled<std::shared_ptr<AssetBytes>>(first);
    auto b = fulfilled<std::shared_ptr<AssetBytes>>(second);
    EXPECT_NE(a, b);
    EXPECT_EQ(bytes_of(*a->bytes), std::vector<int>{'1'});
    EXPECT_EQ(bytes_of(*b->bytes), std::vector<int>{'2'});
}

TEST_F(AssetSystem, ImagesFromBytesAndFromPixels) {
    auto encoded = view_of(file_bytes(image_path("grey.png")));
    auto from_bytes =
        fulfilled<std::shared_ptr<AssetImage>>(assets->image_from_bytes("default.png", encoded));
    ASSERT_TRUE(from_bytes);
    EXPECT_EQ(from_bytes->image->id, "default.png");
    EXPECT_EQ(from_bytes->image->bpp_source, 1);

    auto pixels = loom::api::buffers::Uint8Array::create(16);
    // image_from_pixels returns the record itself, already loaded, without queueing any promise
    // call.
    auto raw = assets->image_from_pixels("raw", 2, 2, pixels);
    EXPECT_TRUE(raw->loaded);
    EXPECT_EQ(raw->image->pixels, pixels);
    EXPECT_EQ(raw->image->width, 2);
    EXPECT_TRUE(Promises::calls.empty());  // no promise and no file
}

TEST_F(AssetSystem, FailuresRejectWithTheErrorOfTheStepThatFailed) {
    folder.write("broken.json", "{\"a\": ");
    folder.write("sound.ogg", "OggS");
    // Each message comes from the step that failed: opening the file, the empty path check, the
    // JSON reader, or image decoding.
    EXPECT_EQ(rejection(assets->bytes("missing.bin")),
              "error(data_load file cannot be opened `missing.bin`)");
    EXPECT_EQ(rejection(assets->text("")), "error(data_load invalid file path: ``)");
    EXPECT_EQ(rejection(assets->json("broken.json")).rfind("parse([json.exception.parse_error.", 0),
              0u);
    EXPECT_EQ(rejection(assets->image("missing.png")),
              "error(failed to load `missing.png` as image. reason: `invalid file handle, file not "
              "found?`)");
    EXPECT_EQ(rejection(assets->image_from_bytes("page", view_of("not a picture"))),
              "error(failed to load `page` from bytes. reason: `Image not of any known type, or "
              "corrupt`)");
    // Sounds are decoded by the audio system's module.
    core->audio = std::make_shared<loom::systems::audio::Audio>(app);
    EXPECT_EQ(rejection(assets->audio("missing.ogg")),
              "error(failed to load `missing.ogg` as `af_ogg` audio.)");
    EXPECT_EQ(rejection(assets->audio("sound.ogg")),
              "error(failed to load `sound.ogg` as `af_ogg` audio.)");
    EXPECT_EQ(rejection(assets->audio_from_bytes("beep", view_of("RIFF"), AudioFormatType::af_wav)),
              "error(failed to load `beep` from bytes as af_wav.)");
    // A module that decodes nothing refuses every sound.
    core->audio->shutdown();
    // After shutdown, the module is replaced with a plain core Audio, and both file and byte loads
    // then reject with reason "no audio module".
    core->audio->module = std::make_shared<loom::core::Audio>(app);
    EXPECT_EQ(rejection(assets->audio("sound.ogg")),
              "error(failed to load `sound.ogg` as audio. reason: `no audio module`)");
    EXPECT_EQ(rejection(assets->audio_from_bytes("beep", view_of("RIFF"), AudioFormatType::af_wav)),
              "error(failed to load `beep` from bytes. reason: `no audio module`)");
}

TEST_F(AssetSystem, MissingArgumentsThrowAtTheCallIdFirstSystemLast) {
    std::optional<std::string> none;
    std::shared_ptr<Assets> no_system;
    std::shared_ptr<View> no_view;
    auto view = view_of("x");
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    // Cases drop arguments one at a time so each shows which check fires first. Id is checked
    // before bytes or pixels, and those before system. A call that reports the system therefore
    // passed the earlier checks.
    const Case cases[] = {
        {[&] { AssetBytes::load(no_system, none); }, "_id was null"},
        {[&] { AssetBytes::load(no_system, "id"); }, "_system was null"},
        {[&] { AssetText::load(no_system, none); }, "_id was null"},
        {[&] { AssetText::load(no_system, "id"); }, "_system was null"},
        {[&] { AssetJSON::load(no_system, none); }, "_id was null"},
        {[&] { AssetJSON::load(no_system, "id"); }, "_system was null"},
        {[&] { AssetImage::load(no_system, none); }, "_id was null"},
        {[&] { AssetImage::load(no_system, "id"); }, "_system was null"},
        {[&] { AssetImage::load_from_bytes(no_system, none, no_view); }, "_id was null"},
        {[&] { AssetImage::load_from_bytes(no_system, "id", no_view); }, "_bytes was null"},
        {[&] { AssetImage::load_from_bytes(no_system, "id", view); }, "_system was null"},
        {[&] { AssetImage::load_from_pixels(no_system, none, 1, 1, no_view); }, "_id was null"},
        {[&] { AssetImage::load_from_pixels(no_system, "id", 1, 1, no_view); }, "_pixels was null"},
        {[&] { AssetImage::load_from_pixels(no_system, "id", 1, 1, view); }, "_system was null"},
        {[&] { AssetAudio::load(no_system, none); }, "_id was null"},
        {[&] { AssetAudio::load(no_system, "id"); }, "_system was null"},
        {[&] { AssetAudio::load_from_bytes(no_system, none, no_view, AudioFormatType::af_ogg); },
         "_id was null"},
        {[&] { AssetAudio::load_from_bytes(no_system, "id", no_view, AudioFormatType::af_ogg); },
         "_bytes was null"},
        {[&] { AssetAudio::load_from_bytes(no_system, "id", view, AudioFormatType::af_ogg); },
         "_system was null"},
        {[&] { assets->text(none); }, "_id was null"},
        {[&] { assets->image_from_bytes("id", no_view); }, "_bytes was null"},
    };
    for (const Case& c : cases) {
        // Every message is expected wrapped as null_assertion(...).
        EXPECT_EQ(thrown(c.call), std::string("null_assertion(") + c.text + ")");
    }
    // Each call threw before reaching the promise queue, so no promise call is pending.
    EXPECT_TRUE(Promises::calls.empty());
}

}  // namespace
