#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/native/assets/Assets.h"
#include "platform/types/ImageData.h"
#include "tests/platform/AssetCore.h"

// The public PNG conformance suite, read in place from the shared data beside the project.
namespace {

using Image = std::shared_ptr<loom::types::ImageData>;
namespace fs = std::filesystem;

const fs::path suite = fs::path(CELLARNIX_CONFORMANCE_DATA) / "pngsuite";

class PngSuite : public cellarnix::test::AssetCore {
protected:
    void SetUp() override {
        if (!fs::is_directory(suite))
            GTEST_SKIP() << "no PNG conformance suite at " << suite.string()
                         << " (the shared data folder beside the project)";
    }

    // The suite's files, sorted; corrupt ones are those whose name starts with "x".
    static std::vector<std::string> names(bool corrupt) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(suite)) {
            std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".png" && (name[0] == 'x') == corrupt)
                found.push_back(name);
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    Image decode(const std::string& name) {
        return module->image_info_from_bytes_direct(name, view_of(file_bytes(path(name))));
    }

    static std::string path(const std::string& name) { return (suite / name).string(); }

    std::shared_ptr<loom::core::native::assets::Assets> module =
        std::make_shared<loom::core::native::assets::Assets>(app);
};

struct Size {
    int32_t width;
    int32_t height;
};

// The size-test images ("s01n3p01" to "s40i3p04") are as wide and high as their number
// says; the three pixel-aspect images have sizes of their own; every other image of the
// suite is 32 x 32.
Size size_of(const std::string& name) {
    if (name[0] == 's' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        int32_t side = std::stoi(name.substr(1, 2));
        return {side, side};
    }
    if (name == "cdfn2c08.png") return {8, 32};
    if (name == "cdhn2c08.png") return {32, 8};
    if (name == "cdsn2c08.png") return {8, 8};
    return {32, 32};
}

TEST_F(PngSuite, EveryValidImageDecodesToItsSize) {
    std::vector<std::string> valid = names(false);
    ASSERT_EQ(valid.size(), 161u);
    for (const std::string& name : valid) {
        SCOPED_TRACE(name);
        Image image = decode(name);
        ASSERT_TRUE(image) << module->image_info_from_load_direct(path(name));
        Size size = size_of(name);
        EXPECT_EQ(image->width, size.width);
        EXPECT_EQ(image->height, size.height);
        EXPECT_EQ(image->bpp, 4);
        EXPECT_EQ(image->pixels->byteLength, size.width * size.height * 4);
    }
}

TEST_F(PngSuite, InterlacedImagesMatchTheirNonInterlacedTwins) {
    int twins = 0;
    for (const std::string& name : names(false)) {
        // "basi0g01" and "basn0g01", "s05i3p02" and "s05n3p02".
        if (name.size() < 4 || name[3] != 'i') continue;
        std::string twin = name.substr(0, 3) + "n" + name.substr(4);
        if (!fs::exists(suite / twin)) continue;
        SCOPED_TRACE(name);
        Image interlaced = decode(name);
        Image plain = decode(twin);
        ASSERT_TRUE(interlaced && plain);
        EXPECT_TRUE(bytes_of(*interlaced->pixels) == bytes_of(*plain->pixels));
        ++twins;
    }
    EXPECT_EQ(twins, 33);
}

TEST_F(PngSuite, SampledPixelsOfOpaqueTransparentAndPaletteImages) {
    // Read from the files' own bytes (filters undone, 16-bit samples by their high byte,
    // palette and tRNS applied), as RGBA.
    struct Sample {
        const char* file;
        int32_t x;
        int32_t y;
        std::vector<int> rgba;
    } samples[] = {
        // Opaque grey and colour, 1 to 16 bits.
        {"basn0g01.png", 0, 0, {255, 255, 255, 255}},
        {"basn0g01.png", 31, 0, {0, 0, 0, 255}},
        {"basn0g04.png", 31, 0, {119, 119, 119, 255}},
        {"basn0g04.png", 31, 31, {238, 238, 238, 255}},
        {"basn0g16.png", 31, 0, {186, 186, 186, 255}},
        {"basn0g16.png", 15, 16, {167, 167, 167, 255}},
        {"basn2c08.png", 31, 0, {255, 255, 224, 255}},
        {"basn2c08.png", 15, 16, {240, 255, 255, 255}},
        {"basn2c16.png", 15, 16, {132, 123, 0, 255}},
        {"basn2c16.png", 31, 31, {0, 0, 255, 255}},
        // Palette.
        {"basn3p04.png", 0, 0, {255, 0, 0, 255}},
        {"basn3p04.png", 31, 31, {255, 0, 187, 255}},
        {"basn3p08.png", 15, 16, {131, 255, 1, 255}},
        {"basn3p08.png", 31, 31, {255, 254, 255, 255}},
        // Alpha channels, and transparency from tRNS for palette, colour and grey.
        {"basn4a08.png", 0, 0, {255, 255, 255, 0}},
        {"basn4a08.png", 15, 16, {123, 123, 123, 123}},
        {"basn6a08.png", 0, 0, {255, 0, 8, 0}},
        {"basn6a08.png", 15, 16, {4, 255, 0, 123}},
        {"basn6a16.png", 15, 16, {255, 0, 0, 247}},
        {"basn6a16.png", 31, 31, {0, 0, 255, 0}},
        {"tbbn3p08.png", 0, 0, {255, 255, 255, 0}},
        {"tbbn3p08.png", 15, 16, {157, 157, 157, 255}},
        {"tp1n3p08.png", 31, 31, {255, 255, 255, 0}},
        {"tm3n3p02.png", 31, 0, {0, 0, 255, 85}},
        {"tm3n3p02.png", 15, 16, {0, 0, 255, 170}},
        {"tbrn2c08.png", 31, 0, {255, 255, 255, 0}},
        {"tbrn2c08.png", 15, 16, {157, 157, 157, 255}},
        {"tbwn0g16.png", 31, 31, {255, 255, 255, 0}},
        {"tbwn0g16.png", 15, 16, {157, 157, 157, 255}},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(std::string(s.file) + " at " + std::to_string(s.x) + "," + std::to_string(s.y));
        Image image = decode(s.file);
        ASSERT_TRUE(image);
        std::vector<int> all = bytes_of(*image->pixels);
        auto at = all.begin() + (s.y * image->width + s.x) * 4;
        EXPECT_EQ(std::vector<int>(at, at + 4), s.rgba);
    }
}

TEST_F(PngSuite, EveryCorruptImageIsRejectedWithAReason) {
    // What each file breaks, from the suite's naming, and the reason it is refused with.
    const std::map<std::string, std::string> reasons = {
        {"xc1n0g08.png", "Corrupt PNG"},  // colour type 1
        {"xc9n2c08.png", "Corrupt PNG"},  // colour type 9
        {"xcrn0g04.png", "Image not of any known type, or corrupt"},  // CR bytes added
        {"xcsn0g01.png", "Corrupt PNG: CRC error in chunk IDAT"},
        {"xd0n2c08.png", "PNG not supported: 1/2/4/8/16-bit only"},  // bit depth 0
        {"xd3n2c08.png", "PNG not supported: 1/2/4/8/16-bit only"},  // bit depth 3
        {"xd9n2c08.png", "PNG not supported: 1/2/4/8/16-bit only"},  // bit depth 99
        {"xdtn0g01.png", "Corrupt PNG"},  // no IDAT chunk
        {"xhdn0g08.png", "Corrupt PNG: CRC error in chunk IHDR"},
        {"xlfn0g04.png", "Image not of any known type, or corrupt"},  // LF bytes added
        {"xs1n0g01.png", "Image not of any known type, or corrupt"},  // signature bytes broken
        {"xs2n0g01.png", "Image not of any known type, or corrupt"},
        {"xs4n0g01.png", "Image not of any known type, or corrupt"},
        {"xs7n0g01.png", "Image not of any known type, or corrupt"},
    };
    std::vector<std::string> corrupt = names(true);
    ASSERT_EQ(corrupt.size(), reasons.size());
    for (const std::string& name : corrupt) {
        ASSERT_EQ(reasons.count(name), 1u) << name;
        EXPECT_EQ(rejection(module->image_info_from_bytes(name, view_of(file_bytes(path(name))))),
                  "error(failed to load `" + name + "` from bytes. reason: `" + reasons.at(name) +
                      "`)");
    }
    EXPECT_EQ(rejection(module->image_info_from_load(path("xcsn0g01.png"))),
              "error(failed to load `" + path("xcsn0g01.png") +
                  "` as image. reason: `Corrupt PNG: CRC error in chunk IDAT`)");
}

}  // namespace
