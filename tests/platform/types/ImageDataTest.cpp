/*
 * Checks that `ImageData` is built from an `ImageDataOptions` record, and how `destroy` behaves.
 * The constructor copies every option into the image and fills absent options with defaults. It
 * also writes the defaults for `id` and `pixels` back into the caller's record. `destroy` clears
 * `id` and `pixels` and takes the bytes from the held pixel view. A second call, or a call on an
 * image without pixels, leaves it as it is.
 */
#include <gtest/gtest.h>

#include "platform/buffers/Uint8Array.h"
#include "platform/types/ImageData.h"

namespace {

using loom::api::buffers::Uint8Array;
using loom::types::ImageData;
using loom::types::ImageDataOptions;

TEST(ImageData, TakesEveryValueFromTheOptions) {
    auto pixels = Uint8Array::create(64 * 64 * 4);
    ImageDataOptions options{.id = "assets/thiswayup.png",
                             .width = 64,
                             .height = 64,
                             .width_actual = 64,
                             .height_actual = 64,
                             .bpp = 4,
                             .bpp_source = 3,
                             .pixels = pixels};
    ImageData image(nullptr, options);
    EXPECT_EQ(
        image.to_string(),
        R"({ "ImageData":true, "id":assets/thiswayup.png, "width":64, "height":64, "width_actual":64, "height_actual":64, "bpp":4, "bpp_source":3 })");
    EXPECT_EQ(image.pixels, pixels);
    EXPECT_EQ(*options.id, "assets/thiswayup.png");
}

TEST(ImageData, MissingOptionsGiveDefaultsAndAreWrittenBack) {
    // The negative height is kept as given. Absent sizes and `bpp` default to 0, and an absent
    // `id` defaults to "ImageData".
    ImageDataOptions options{.width = 2, .height = -3};
    ImageData image(nullptr, options);
    EXPECT_EQ(
        image.to_string(),
        R"({ "ImageData":true, "id":ImageData, "width":2, "height":-3, "width_actual":0, "height_actual":0, "bpp":0, "bpp_source":0 })");
    EXPECT_EQ(image.pixels, nullptr);
    // The caller's record now holds the default id and `pixels` without a value.
    EXPECT_EQ(options.id, "ImageData");
    // `pixels` is written back as an engaged optional holding nullptr, not left empty.
    ASSERT_TRUE(options.pixels.has_value());
    EXPECT_EQ(*options.pixels, nullptr);
}

TEST(ImageData, DestroyTakesTheBytesFromEveryHolderOfTheView) {
    auto pixels = Uint8Array::create(16);
    // `other` is a second view over the same buffer, not the same object as `pixels`.
    auto other = Uint8Array::fromBuffer(pixels->buffer, 0, 16);
    ImageDataOptions options{.id = "a", .width = 2, .height = 2, .bpp = 4, .pixels = pixels};
    ImageData image(nullptr, options);
    image.destroy();
    EXPECT_EQ(
        image.to_string(),
        R"({ "ImageData":true, "id":null, "width":2, "height":2, "width_actual":0, "height_actual":0, "bpp":4, "bpp_source":0 })");
    EXPECT_EQ(image.pixels, nullptr);
    // The same view, held elsewhere, lost its bytes; another view of the same
    // bytes keeps them.
    EXPECT_EQ(pixels->buffer, nullptr);
    EXPECT_NE(other->buffer, nullptr);
}

TEST(ImageData, DestroyWithoutPixelsIsSafe) {
    // Default options leave `id` and `pixels` absent, so the image starts with no bytes to
    // release.
    ImageDataOptions options;
    ImageData image(nullptr, options);
    image.destroy();
    EXPECT_FALSE(image.id.has_value());
    // A second destroy finds nothing left to release either.
    image.destroy();
    EXPECT_EQ(image.pixels, nullptr);
}

}  // namespace
