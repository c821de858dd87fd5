/*
 * Exercises image decoding in the native asset module: loads from files and from memory in promise
 * and direct forms, wrapping of raw pixels, and argument checks. The promise forms return a
 * pending promise that a later promise step settles. The direct forms return the image or null,
 * and record in load_direct_err and load_direct_failure whether the last file load found no file
 * or what stopped the read. Decoded images have four components unless asked otherwise, with the
 * file's own count kept in bpp_source, and failures reject with a text that names the path or id
 * and the reason.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/Promises.h"
#include "platform/core/native/assets/Assets.h"
#include "platform/modules/sdl/IO.h"
#include "platform/types/ImageData.h"
#include "tests/platform/AssetCore.h"

namespace {

using loom::api::Promises;
using loom::types::ImageData;
using Image = std::shared_ptr<ImageData>;

class ImageDecoding : public cellarnix::test::AssetCore {
protected:
    // One module per test, bound to the fixture's app, which every decoded image then points back
    // to.
    std::shared_ptr<loom::core::native::assets::Assets> module =
        std::make_shared<loom::core::native::assets::Assets>(app);
};

// Every fixture is a PNG written by hand; pixels are given as RGBA after decoding.
struct Decoded {
    const char* file;
    int32_t width;
    int32_t height;
    // The component count stored in the file, expected as bpp_source after the pixels have been
    // widened to four.
    int32_t bpp_source;
    // Expected pixels row by row, four bytes a pixel, with alpha 255 where the file has no alpha.
    std::vector<int> rgba;
};

TEST_F(ImageDecoding, FilesDecodeToFourComponentsWhateverTheirOwnCount) {
    const Decoded cases[] = {
        {"rgb.png", 2, 2, 3, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255}},
        {"rgba.png", 3, 1, 4, {1, 2, 3, 0, 40, 50, 60, 128, 200, 210, 220, 255}},
        {"grey.png",
         2,
         2,
         1,
         {0, 0, 0, 255, 77, 77, 77, 255, 200, 200, 200, 255, 255, 255, 255, 255}},
        {"grey_alpha.png", 2, 1, 2, {90, 90, 90, 0, 160, 160, 160, 255}},
        // Palette entries expand to their colours; the third is half transparent.
        {"palette.png",
         4,
         1,
         4,
         {255, 255, 0, 255, 0, 128, 255, 255, 9, 8, 7, 64, 0, 128, 255, 255}},
    };
    for (const Decoded& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = image_path(c.file);
        // Every case goes through the promise form with a file path, so the image id is that path.
        Image image = fulfilled<Image>(module->image_info_from_load(path));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->app, app);
        EXPECT_EQ(image->id, path);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_EQ(image->width_actual, c.width);
        EXPECT_EQ(image->height_actual, c.height);
        EXPECT_EQ(image->bpp, 4);
        EXPECT_EQ(image->bpp_source, c.bpp_source);
        ASSERT_TRUE(image->pixels);
        EXPECT_EQ(image->pixels->byteOffset, 0);
        // The pixel view spans its whole buffer, so comparing the buffer's bytes compares exactly
        // the pixels.
        EXPECT_EQ(image->pixels->byteLength, image->pixels->buffer->byteLength());
        EXPECT_EQ(bytes_of(*image->pixels), c.rgba);
        // A successful load leaves no file error recorded.
        EXPECT_EQ(module->load_direct_err, 0);
    }
}

TEST_F(ImageDecoding, ZeroComponentsRequestedKeepsTheFilesOwnCount) {
    auto bytes = view_of(file_bytes(image_path("rgb.png")));
    // With 0 requested the decoder keeps the file's three components, so the 2 x 2 image packs
    // into 12 bytes with no alpha.
    Image image = module->image_info_from_bytes_direct("rgb", bytes, 0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bpp, 3);
    EXPECT_EQ(image->bpp_source, 3);
    EXPECT_EQ(bytes_of(*image->pixels),
              (std::vector<int>{255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}));
}

TEST_F(ImageDecoding, FormatIsTakenFromTheContentNotTheName) {
    // A binary grey PNM, 2 x 1, handed over as "image.png".
    auto bytes = view_of(std::string("P5\n2 1\n255\n\x10\xf0", 13));
    Image image = module->image_info_from_bytes_direct("image.png", bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bpp_source, 1);
    EXPECT_EQ(bytes_of(*image->pixels), (std::vector<int>{16, 16, 16, 255, 240, 240, 240, 255}));
}

TEST_F(ImageDecoding, OnlyTheViewsWindowIsDecoded) {
    std::string png = file_bytes(image_path("grey.png"));
    std::string junk(7, 'x');
    // Seven filler bytes on each side put the PNG at offset 7 of a larger buffer.
    auto whole = view_of(junk + png + junk);
    int32_t begin = static_cast<int32_t>(junk.size());
    int32_t end = begin + static_cast<int32_t>(png.size());

    Image image = module->image_info_from_bytes_direct("inside", whole->subarray(begin, end));
    ASSERT_TRUE(image);
    EXPECT_EQ(bytes_of(*image->pixels), (std::vector<int>{0, 0, 0, 255, 77, 77, 77, 255, 200, 200,
                                                          200, 255, 255, 255, 255, 255}));

    // The rest of the image lies in the buffer, past the window: it is not read.
    auto cut = module->image_info_from_bytes("cut", whole->subarray(begin, end - 12));
    // rfind at position 0 is a prefix test, so only the start of the reason is fixed.
    EXPECT_EQ(rejection(cut).rfind("error(failed to load `cut` from bytes. reason: `", 0), 0u);
}

TEST_F(ImageDecoding, AMissingFileRejectsAndMarksTheDirectLoad) {
    auto promise = module->image_info_from_load("missing.png");
    // A missing file rejects with the file-not-found reason, and it sets load_direct_err to 1 even
    // through the promise form.
    EXPECT_EQ(rejection(promise),
              "error(failed to load `missing.png` as image. reason: `invalid file handle, file not "
              "found?`)");
    EXPECT_EQ(module->load_direct_err, 1);

    // The next direct load starts from 0, and a decode failure is not a file failure.
    EXPECT_EQ(module->image_info_from_load_direct(image_path("not_an_image.png")), nullptr);
    EXPECT_EQ(module->load_direct_err, 0);
    // A direct load of a missing file sets the flag again, and the successful load after it clears
    // the flag.
    module->image_info_from_load_direct("missing.png");
    ASSERT_EQ(module->load_direct_err, 1);
    EXPECT_TRUE(module->image_info_from_load_direct(image_path("rgb.png")));
    EXPECT_EQ(module->load_direct_err, 0);
}

// A stream that ends before the size it claims, as a file cut while it is read.
class ShortReadIO : public loom::modules::sdl::IO {
public:
    using IO::IO;
    // Reporting ten bytes more than the file holds makes the read fall short of the size it asked
    // for.
    int32_t file_size(FileHandle file) override { return IO::file_size(file) + 10; }
};

// A file that is there but cannot be read whole fails with the read's reason, never as
// a file not found.
TEST_F(ImageDecoding, AFileThatIsThereButCannotBeReadWholeRejectsWithTheReason) {
    // cut.png is a valid copy of rgb.png that only the short-reading module makes fail, and a
    // folder with an image's name stands for a path that exists but is no regular file.
    folder.write("cut.png", file_bytes(image_path("rgb.png")));
    std::filesystem::create_directory("folder.png");
    struct Case {
        const char* path;
        bool short_reads;
        const char* reason;
    } cases[] = {
        {"cut.png", true, "file read failed"},
        {"folder.png", false, "is a folder, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The swapped module is replaced again at the end of each case, so only the cut file's
        // case reads short.
        if (c.short_reads) app->io->module = std::make_shared<ShortReadIO>(app);
        EXPECT_EQ(rejection(module->image_info_from_load(c.path)),
                  std::string("error(failed to load `") + c.path + "` as image. reason: `" +
                      c.reason + "`)");
        // The file was found, so load_direct_err stays 0, while load_direct_failure holds the same
        // reason the rejection shows.
        EXPECT_EQ(module->load_direct_err, 0);
        EXPECT_EQ(module->load_direct_failure, c.reason);
        app->io->module = std::make_shared<loom::modules::sdl::IO>(app);
    }
    // The next load starts afresh.
    EXPECT_TRUE(module->image_info_from_load_direct("cut.png"));
    // A successful load empties the failure reason.
    EXPECT_EQ(module->load_direct_failure, "");
}

TEST_F(ImageDecoding, ContentThatDoesNotDecodeRejectsWithTheDecodersReason) {
    struct Case {
        const char* file;
        const char* reason;
    };
    // An empty file and one with the wrong content share the generic reason; a truncated PNG gets
    // the chunk-bounds reason instead.
    for (Case c :
         {Case{"not_an_image.png", "Image not of any known type, or corrupt"},
          Case{"empty.png", "Image not of any known type, or corrupt"},
          Case{"truncated.png", "Corrupt PNG: chunk IDAT runs past the end of the data"}}) {
        std::string path = image_path(c.file);
        EXPECT_EQ(rejection(module->image_info_from_load(path)),
                  "error(failed to load `" + path + "` as image. reason: `" + c.reason + "`)");
        EXPECT_EQ(module->load_direct_err, 0);

        // From memory the id, not a path, names the image.
        auto bytes = view_of(file_bytes(path));
        EXPECT_EQ(rejection(module->image_info_from_bytes("font page", bytes)),
                  std::string("error(failed to load `font page` from bytes. reason: `") + c.reason +
                      "`)");
    }
}

TEST_F(ImageDecoding, PromiseFormsWaitForAPromiseStep) {
    auto from_file = module->image_info_from_load(image_path("rgb.png"));
    auto from_bytes =
        module->image_info_from_bytes("b", view_of(file_bytes(image_path("rgb.png"))));
    // Right after the calls both promises are still pending, so neither form settles within the
    // call itself.
    EXPECT_EQ(from_file->state, loom::api::PromiseState::pending);
    EXPECT_EQ(from_bytes->state, loom::api::PromiseState::pending);
    EXPECT_TRUE(fulfilled<Image>(from_file));
    EXPECT_TRUE(fulfilled<Image>(from_bytes));
}

TEST_F(ImageDecoding, RawPixelsAreWrappedAsTheyAre) {
    auto pixels = loom::api::buffers::Uint8Array::create(5);  // fewer than 2 x 2 x 4
    Image image = module->image_info_from_pixels("raw", 2, 2, pixels);
    // The given view itself is stored, with no copy and no check of its size against width x
    // height x 4.
    EXPECT_EQ(image->pixels, pixels);
    EXPECT_EQ(image->id, "raw");
    EXPECT_EQ(image->width_actual, 2);
    EXPECT_EQ(image->height_actual, 2);
    EXPECT_EQ(image->bpp, 4);
    EXPECT_EQ(image->bpp_source, 4);
    // The optional last argument sets bpp_source, to 3 here.
    EXPECT_EQ(module->image_info_from_pixels("rgb", 1, 1, pixels, 3)->bpp_source, 3);
}

TEST_F(ImageDecoding, BrokenCallsThrowBeforeAnythingIsQueued) {
    std::optional<std::string> none;
    std::shared_ptr<View> no_view;
    auto bytes = view_of("x");
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    // Each null argument is named in its assertion text, and when both id and view are null the id
    // is the one reported.
    const Case cases[] = {
        {[&] { module->image_info_from_load(none); }, "null_assertion(_path was null)"},
        {[&] { module->image_info_from_load_direct(none); }, "null_assertion(_path was null)"},
        {[&] { module->image_info_from_bytes(none, no_view); }, "null_assertion(_id was null)"},
        {[&] { module->image_info_from_bytes("id", no_view); }, "null_assertion(_bytes was null)"},
        {[&] { module->image_info_from_bytes_direct(none, no_view); },
         "null_assertion(_id was null)"},
        {[&] { module->image_info_from_bytes_direct("id", no_view); },
         "null_assertion(_bytes was null)"},
        {[&] { module->image_info_from_pixels(none, 1, 1, no_view); },
         "null_assertion(_id was null)"},
        {[&] { module->image_info_from_pixels("id", 1, 1, no_view); },
         "null_assertion(_pixels was null)"},
        // The decoder knows 0 to 4 components only.
        {[&] { module->image_info_from_bytes_direct("id", bytes, 5); },
         "assertion(req_comp >= 0 && req_comp <= 4)"},
    };
    for (const Case& c : cases) EXPECT_EQ(thrown(c.call), c.text);
    // None of the failing calls queued a promise, so every check here throws before any work is
    // scheduled.
    EXPECT_TRUE(Promises::calls.empty());
}

}  // namespace
