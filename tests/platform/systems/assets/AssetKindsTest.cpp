/*
 * Tests how each kind of asset record (text, bytes, JSON, image, audio) behaves through load,
 * reload, destroy and its processor, using the AssetCore fixture's folder, assets system and
 * promise helpers. Text, bytes and JSON records keep their old value and stay loaded while a
 * reload is pending and after one fails. An image reload clears loaded at once, yet keeps the old
 * image when decoding fails. Destroy clears the record's value and the data held inside it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/Promises.h"
#include "platform/systems/assets/AssetAudio.h"
#include "platform/systems/assets/AssetBytes.h"
#include "platform/systems/assets/AssetImage.h"
#include "platform/systems/assets/AssetJSON.h"
#include "platform/systems/assets/AssetText.h"
#include "platform/types/AudioData.h"
#include "platform/types/ImageData.h"
#include "tests/platform/AssetCore.h"

namespace {

using loom::api::PromiseState;
using loom::systems::assets::AssetAudio;
using loom::systems::assets::AssetBytes;
using loom::systems::assets::AssetImage;
using loom::systems::assets::AssetJSON;
using loom::systems::assets::AssetText;
using loom::types::Json;

using AssetKinds = cellarnix::test::AssetCore;

// An empty file gives an empty text and a zero-length bytes view, both loaded. A JSON file holding
// only null fulfils, but the test expects that record to report loaded as false.
TEST_F(AssetKinds, EmptyFilesLoadAndJsonNullDoesNot) {
    folder.write("empty", "");
    folder.write("null.json", " null ");
    auto text = fulfilled<std::shared_ptr<AssetText>>(AssetText::load(assets, "empty"));
    EXPECT_EQ(text->text, "");
    EXPECT_TRUE(text->loaded);
    auto bytes = fulfilled<std::shared_ptr<AssetBytes>>(AssetBytes::load(assets, "empty"));
    EXPECT_EQ(bytes->bytes->length, 0);
    EXPECT_TRUE(bytes->loaded);
    auto json = fulfilled<std::shared_ptr<AssetJSON>>(AssetJSON::load(assets, "null.json"));
    EXPECT_TRUE(json->json.is_null());
    EXPECT_FALSE(json->loaded);
}

TEST_F(AssetKinds, JsonFilesGiveTheirFirstValueAndAMalformedOneKeepsTheOld) {
    // Only {"a": 1} is taken from the file, ignoring the trailing word and comment line. It
    // replaces the {"old": true} the record was built with, and reload fulfils with that same
    // record.
    folder.write("doc.json", "{\"a\": 1} trailing\n// and a comment\n");
    auto json = std::make_shared<AssetJSON>(assets, "doc.json", Json{{"old", true}});
    EXPECT_EQ(fulfilled<std::shared_ptr<AssetJSON>>(json->reload()), json);
    EXPECT_EQ(json->json, (Json{{"a", 1}}));
    EXPECT_TRUE(json->loaded);

    // A malformed first value rejects even though a well-formed object follows it. The record
    // keeps {"a": 1} and stays loaded.
    folder.write("doc.json", "{\"a\": } {\"b\": 2}");
    EXPECT_EQ(rejection(json->reload()).rfind("parse([json.exception.parse_error.", 0), 0u);
    EXPECT_EQ(json->json, (Json{{"a", 1}}));
    EXPECT_TRUE(json->loaded);
}

TEST_F(AssetKinds, TextBytesAndJsonStayLoadedWithTheOldValueUntilTheNewArrives) {
    folder.write("a.txt", "first");
    auto text = fulfilled<std::shared_ptr<AssetText>>(AssetText::load(assets, "a.txt"));
    folder.write("a.txt", "second");
    // The reload is started but not yet settled, so the record still shows "first". The new text
    // appears only after the promise is settled.
    auto reload = text->reload();
    EXPECT_TRUE(text->loaded);
    EXPECT_EQ(text->text, "first");
    EXPECT_EQ(fulfilled<std::shared_ptr<AssetText>>(reload), text);
    EXPECT_EQ(text->text, "second");

    // A failed reload changes nothing.
    std::filesystem::remove(folder.path() / "a.txt");
    // With the file removed, the reload rejects with the data_load open error, and text and loaded
    // stay as they were.
    EXPECT_EQ(rejection(text->reload()), "error(data_load file cannot be opened `a.txt`)");
    EXPECT_TRUE(text->loaded);
    EXPECT_EQ(text->text, "second");
}

TEST_F(AssetKinds, AnImageReloadUnloadsAtOnceAndKeepsTheOldImageOnFailure) {
    auto record =
        fulfilled<std::shared_ptr<AssetImage>>(AssetImage::load(assets, image_path("rgb.png")));
    auto old = record->image;
    ASSERT_TRUE(old);

    // Undecodable bytes make the reload reject with a message naming the record's path. loaded
    // stays false, but the old image pointer is kept.
    auto from_bytes = record->reload_from_bytes(view_of("garbage"));
    EXPECT_FALSE(record->loaded);
    EXPECT_EQ(rejection(from_bytes),
              "error(failed to load `" + image_path("rgb.png") +
                  "` from bytes. reason: `Image not of any known type, or corrupt`)");
    EXPECT_FALSE(record->loaded);
    EXPECT_EQ(record->image, old);

    // A reload from the file restores loaded and installs a new image object, so its pointer
    // differs from old.
    auto again = record->reload();
    EXPECT_FALSE(record->loaded);
    EXPECT_EQ(fulfilled<std::shared_ptr<AssetImage>>(again), record);
    EXPECT_TRUE(record->loaded);
    EXPECT_NE(record->image, old);
}

TEST_F(AssetKinds, ReloadFromPixelsIsDoneWhenItReturns) {
    auto record = std::make_shared<AssetImage>(assets, "canvas");
    EXPECT_FALSE(record->loaded);
    auto pixels = loom::api::buffers::Uint8Array::create(4);
    // No promise is involved: the 1x1 image with its 4-byte view is in place when the call
    // returns, keeping the record's id and the very same pixels pointer.
    record->reload_from_pixels(1, 1, pixels);
    EXPECT_TRUE(record->loaded);
    EXPECT_EQ(record->image->id, "canvas");
    EXPECT_EQ(record->image->pixels, pixels);
}

TEST_F(AssetKinds, DestroyReleasesTheValueAndTheRecordCanReloadAfterwards) {
    folder.write("data.bin", "abc");
    auto bytes = fulfilled<std::shared_ptr<AssetBytes>>(AssetBytes::load(assets, "data.bin"));
    auto held = bytes->bytes;
    // destroy also nulls the buffer inside the view, which a copy of the shared_ptr taken earlier
    // can see. The id survives, so reload can fetch the file again.
    bytes->destroy();
    EXPECT_FALSE(bytes->loaded);
    EXPECT_EQ(bytes->bytes, nullptr);
    EXPECT_EQ(held->buffer, nullptr);  // taken from every holder of the view
    EXPECT_EQ(bytes->id, "data.bin");
    EXPECT_EQ(fulfilled<std::shared_ptr<AssetBytes>>(bytes->reload()), bytes);
    EXPECT_EQ(bytes_of(*bytes->bytes), (std::vector<int>{'a', 'b', 'c'}));

    auto image =
        fulfilled<std::shared_ptr<AssetImage>>(AssetImage::load(assets, image_path("grey.png")));
    auto decoded = image->image;
    // For an image, destroy clears the decoded image's id and pixels too, seen here through the
    // pointer kept in decoded.
    image->destroy();
    EXPECT_FALSE(image->loaded);
    EXPECT_EQ(image->image, nullptr);
    EXPECT_FALSE(decoded->id.has_value());
    EXPECT_EQ(decoded->pixels, nullptr);

    // Records built with a value start loaded. Destroying each through the base Asset pointer
    // clears loaded and its value, and for audio also the AudioData's id.
    auto text = std::make_shared<AssetText>(assets, "t", "x");
    auto json = std::make_shared<AssetJSON>(assets, "j", Json::array());
    auto sound = std::make_shared<loom::types::AudioData>();
    sound->id = "s";
    auto audio = std::make_shared<AssetAudio>(assets, "s", sound);
    for (const std::shared_ptr<loom::systems::assets::Asset>& record :
         std::vector<std::shared_ptr<loom::systems::assets::Asset>>{text, json, audio}) {
        EXPECT_TRUE(record->loaded);
        record->destroy();
        EXPECT_FALSE(record->loaded);
    }
    EXPECT_FALSE(text->text.has_value());
    EXPECT_TRUE(json->json.is_null());
    EXPECT_EQ(audio->audio, nullptr);
    EXPECT_FALSE(sound->id.has_value());

    // A record that never loaded stays unloaded.
    auto never = std::make_shared<AssetImage>(assets, "never");
    never->destroy();
    EXPECT_FALSE(never->loaded);
}

TEST_F(AssetKinds, TextProcessorReadsTheWindowAndTakesTheViewsBuffer) {
    auto whole = view_of("head|body|tail");
    auto window = whole->subarray(5, 9);
    // The processor reads only the window, indices 5 to 8 ("body"), and takes its buffer, leaving
    // the window's buffer null. The whole view still holds its own buffer.
    auto text = AssetText::processor(app, "id", window);
    EXPECT_EQ(window->buffer, nullptr);
    EXPECT_EQ(fulfilled<std::string>(text), "body");
    EXPECT_NE(whole->buffer, nullptr);

    // An empty std::any counts as null data and rejects through the promise instead of throwing.
    EXPECT_EQ(rejection(AssetText::processor(app, "id", std::any())),
              "error(AssetText processor: data was null)");
}

TEST_F(AssetKinds, ImageProcessorAndProviderServeTheDataFlow) {
    std::string path = image_path("rgba.png");
    using Image = std::shared_ptr<loom::types::ImageData>;
    // rgba.png decodes with bpp_source 4. The provider-only flow at the next step must yield the
    // same pixel bytes as this processor-only flow.
    auto decoded = fulfilled<Image>(core->io->data_flow(path, &AssetImage::processor));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->id, path);
    EXPECT_EQ(decoded->bpp_source, 4);

    auto provided = fulfilled<Image>(core->io->data_flow(path, nullptr, &AssetImage::provider));
    ASSERT_TRUE(provided);
    EXPECT_EQ(bytes_of(*provided->pixels), bytes_of(*decoded->pixels));

    // A null view pointer also rejects with the processor's null-data text.
    EXPECT_EQ(rejection(AssetImage::processor(app, path, std::shared_ptr<View>())),
              "error(AssetImage processor: data was null)");
}

}  // namespace
