#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/native/assets/Assets.h"
#include "platform/types/ImageData.h"
#include "tests/platform/AssetCore.h"

// Image files written by other programs (ImageMagick, GIMP, netpbm, libjpeg-turbo, Pillow), in
// tests/data/images/tools/. tools/make-image-fixtures.sh makes them and writes expected.txt:
// each file's pixels as an outside decoder (ImageMagick, Pillow or GraphicsMagick) or the file's
// own bytes give them, or "refused". Its README says how each file was made and who decoded it.
namespace {

using Image = std::shared_ptr<loom::types::ImageData>;

struct Expected {
    bool refused = false;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<int> rgba;
};

class ImageFiles : public cellarnix::test::AssetCore {
protected:
    static std::string tool_file(const std::string& name) { return image_path("tools/" + name); }

    // expected.txt: "<file> <width> <height> <r,g,b,a> ..." or "<file> refused".
    static std::map<std::string, Expected> expected() {
        std::map<std::string, Expected> found;
        std::istringstream lines(file_bytes(tool_file("expected.txt")));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string name;
            std::string word;
            words >> name >> word;
            Expected& e = found[name];
            if (word == "refused") {
                e.refused = true;
                continue;
            }
            e.width = std::stoi(word);
            words >> e.height;
            while (words >> word) {
                std::istringstream channels(word);
                for (std::string channel; std::getline(channels, channel, ',');)
                    e.rgba.push_back(std::stoi(channel));
            }
        }
        return found;
    }

    std::shared_ptr<loom::core::native::assets::Assets> module =
        std::make_shared<loom::core::native::assets::Assets>(app);
};

TEST_F(ImageFiles, DecodeAsAnOutsideDecoderReadsThem) {
    struct Case {
        const char* file;
        // JPEG decoders round their colour transforms and upsampling each their own way.
        int tolerance;
    };
    const Case cases[] = {
        // A PSD whose composite holds straight colours below what a white matte leaves keeps
        // them (removing the matte went below 0 and wrapped); raw, RLE, 16-bit, and a 2x2
        // whose other pixels would pass for matted.
        {"psd_im_straight_raw.psd", 0},
        {"psd_im_straight_rle.psd", 0},
        {"psd_im_straight_16.psd", 0},
        {"psd_im_straight_2x2.psd", 0},
        {"psd_im_straight_16_gradient.psd", 0},
        // Control: a composite matted against white comes back to its straight colours.
        {"psd_gimp_matted.psd", 0},
        // 16-bit channels in RLE ("bad RLE data").
        {"psd_gimp_16.psd", 0},
        // 16-bit composites matted against white at alphas from 1 to 254, in RLE and raw: the
        // matte comes off at 16 bits (cut to 8 bits first, low alphas' colours were off by up
        // to 126 levels).
        {"psd_gimp_16_rgba.psd", 0},
        {"psd_matted_16_raw.psd", 0},
        // GIMP's own rounding puts some matted colours below the matte's floor: by up to one
        // 8-bit level in its 16-bit pictures, by up to six levels in its 8-bit pictures in linear
        // light. They read as matted (a colour below the floor is 0); taken for straight colour,
        // nearly every translucent pixel was off, by up to 226 levels (72 in the 8-bit file).
        {"psd_gimp_16bit_pixel.psd", 0},
        {"psd_gimp_16bit_gradient.psd", 0},
        {"psd_gimp_linear_8.psd", 0},
        // 1-bit grey TGA, bottom row first and top row first ("Image not of any known type,
        // or corrupt").
        {"tga_1bit.tga", 0},
        {"tga_1bit_top.tga", 0},
        // A 12-byte header: the palette was read as if it started 12 bytes later.
        {"bmp_os2_1bit.bmp", 0},
        {"bmp_os2_8bit.bmp", 0},
        {"bmp_os2_24bit.bmp", 0},  // control: no palette
        // Rows stored top first (a negative height) were refused as having no pixels.
        {"bmp_top_down.bmp", 0},
        // A 56-byte header holds its masks ("Corrupt BMP").
        {"bmp_gimp_rgba.bmp", 0},
        {"bmp_gimp_565.bmp", 0},
        {"bmp_gimp_555.bmp", 0},
        {"bmp_gimp_5551.bmp", 0},
        {"bmp_gimp_888.bmp", 0},  // control: a 40-byte header
        // Horizontal chroma subsampling: the last or second-last column took the colour of
        // its neighbour (by about 100 levels).
        {"jpeg_422_odd.jpg", 3},
        {"jpeg_422_even.jpg", 3},
        {"jpeg_420_odd.jpg", 3},  // controls: subsampled both ways, and not at all
        {"jpeg_444_odd.jpg", 3},
        // Samples scale by the file's maximum value, 8-bit and 16-bit alike.
        {"pgm_max15.pgm", 0},
        {"ppm_max100.ppm", 0},
        {"pgm_max1000.pgm", 0},
        {"ppm_max65535.ppm", 0},
        {"pgm_max255.pgm", 0},  // control
    };
    const auto all = expected();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(all.count(c.file));
        const Expected& e = all.at(c.file);
        ASSERT_FALSE(e.refused);
        auto bytes = view_of(file_bytes(tool_file(c.file)));
        Image image = module->image_info_from_bytes_direct(c.file, bytes);
        ASSERT_TRUE(image) << rejection(module->image_info_from_bytes(c.file, bytes));
        EXPECT_EQ(image->width, e.width);
        EXPECT_EQ(image->height, e.height);
        std::vector<int> got = bytes_of(*image->pixels);
        ASSERT_EQ(got.size(), e.rgba.size());
        for (size_t i = 0; i < got.size(); ++i) {
            if (std::abs(got[i] - e.rgba[i]) > c.tolerance) {
                ADD_FAILURE() << "pixel " << i / 4 << " channel " << i % 4 << ": " << got[i]
                              << ", expected " << e.rgba[i];
                break;
            }
        }
    }
}

TEST_F(ImageFiles, VariantsNotDecodedAreRefusedWithTheDecodersOwnReason) {
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        // These two got the header probe's generic reason.
        {"psd_grey.psd", "PSD is not in RGB color format"},
        {"bmp_rle8.bmp", "BMP type not supported: RLE"},
        // This one was called corrupt.
        {"jpeg_arithmetic.jpg", "JPEG format not supported: arithmetic coding"},
        {"ppm_plain.ppm", "Image not of any known type, or corrupt"},
        {"tga_1bit_rle.tga", "TGA format not supported: 1-bit RLE"},
    };
    const auto all = expected();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(all.count(c.file) && all.at(c.file).refused);
        auto bytes = view_of(file_bytes(tool_file(c.file)));
        EXPECT_EQ(rejection(module->image_info_from_bytes(c.file, bytes)),
                  std::string("error(failed to load `") + c.file + "` from bytes. reason: `" +
                      c.reason + "`)");
    }
}

// A raw RGBA PSD of 8 or 16 bits a channel, one row.
std::string psd_row(const std::vector<std::vector<int>>& pixels, int depth = 8) {
    auto be = [](uint32_t value, int bytes) {
        std::string out;
        for (int k = bytes - 1; k >= 0; --k) out += static_cast<char>(value >> (8 * k));
        return out;
    };
    std::string psd = "8BPS" + be(1, 2) + std::string(6, '\0') + be(4, 2) + be(1, 4) +
                      be(static_cast<uint32_t>(pixels.size()), 4) + be(depth, 2) + be(3, 2) +
                      be(0, 4) + be(0, 4) + be(0, 4) + be(0, 2);
    for (int channel = 0; channel < 4; ++channel)
        for (const auto& pixel : pixels) psd += be(static_cast<uint32_t>(pixel[channel]), depth / 8);
    return psd;
}

TEST_F(ImageFiles, APsdMatteIsTakenOutOnlyWhereEveryPixelCanHaveBeenMatted) {
    struct Case {
        const char* what;
        int depth;
        std::vector<std::vector<int>> stored;
        std::vector<int> decoded;
    };
    const Case cases[] = {
        // (55,55,255) at alpha 200 is (0,0,255) matted against white: 55 = 255 - 200.
        {"matted", 8, {{55, 55, 255, 200}, {255, 255, 255, 100}, {9, 8, 7, 0}, {1, 2, 3, 255}},
         {0, 0, 255, 200, 255, 255, 255, 100, 9, 8, 7, 0, 1, 2, 3, 255}},
        // A translucent colour far below the matte's floor shows that no matte was applied:
        // every pixel keeps its colour, the one that would pass for matted too.
        {"straight", 8, {{55, 55, 255, 200}, {0, 0, 255, 200}},
         {55, 55, 255, 200, 0, 0, 255, 200}},
        // Colours a little below the floor still count as matted (the matting tool's rounding
        // can land there, up to eight levels) and come out as 0, not wrapped.
        {"one below", 8, {{54, 255, 128, 200}}, {0, 255, 93, 200}},
        {"eight below", 8, {{47, 255, 128, 200}}, {0, 255, 93, 200}},
        {"nine below", 8, {{46, 255, 128, 200}}, {46, 255, 128, 200}},
        // At 16 bits a level is 257 steps: the floor at alpha 13107 (a fifth) is 52428, and
        // 58982 un-mattes to 32770, 128 of 255.
        {"eight levels below at 16 bits", 16, {{50372, 58982, 65535, 13107}}, {0, 128, 255, 51}},
        {"one step more at 16 bits", 16, {{50371, 58982, 65535, 13107}}, {196, 230, 255, 51}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image =
            module->image_info_from_bytes_direct("psd", view_of(psd_row(c.stored, c.depth)));
        ASSERT_TRUE(image);
        EXPECT_EQ(bytes_of(*image->pixels), c.decoded);
    }
}

}  // namespace
