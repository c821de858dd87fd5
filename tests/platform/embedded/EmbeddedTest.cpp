/*
 * Checks the embedded resource lookup, where get gives bytes and text gives a string for a bare
 * file name. The version texts are compared exactly, so a trailing line end would fail. Each
 * listed source file is read from disk and must equal its embedded copy byte for byte, looked up
 * by the name after its last slash. Names that are only close to known ones give nothing from
 * either call.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/embedded/Embedded.h"

namespace {

// Reading in binary keeps line endings as they are on disk, which the byte-for-byte comparison
// needs; a missing file records a failure and gives an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Embedded, VersionTextsHaveNoLineEnd) {
    EXPECT_EQ(loom::embedded::text("version"), "1.0.0-alpha.3");
    EXPECT_EQ(loom::embedded::text("build"), "+3e1d9a2b7c");
}

TEST(Embedded, FilesAreStoredByteForByteUnderTheirNames) {
    // The listed paths are relative to the folder two levels above CELLARNIX_TEST_DATA.
    const std::string root = std::string(CELLARNIX_TEST_DATA) + "/../../";
    const std::string files[] = {
        "assets/defaultfont/default.fnt",
        "assets/defaultfont/default.png",
        "render/shaders/default.vert.glsl",
        "render/shaders/default.vert.gl3.glsl",
        "render/shaders/default.frag.glsl",
        "render/shaders/default.frag.gl3.glsl",
        "render/shaders/default.frag.textured.glsl",
        "render/shaders/default.frag.textured.gl3.glsl",
        "render/shaders/default.frag.bitmapfont.glsl",
        "render/shaders/default.frag.bitmapfont.gl3.glsl",
    };
    for (const std::string& file : files) {
        // The lookup key is the part after the last slash, so "render/shaders/default.vert.glsl"
        // is looked up as "default.vert.glsl".
        std::string name = file.substr(file.rfind('/') + 1);
        auto bytes = loom::embedded::get(name);
        ASSERT_TRUE(bytes) << name;
        std::string expected = read_file(root + file);
        EXPECT_EQ(bytes->size(), expected.size()) << name;
        EXPECT_EQ(loom::embedded::text(name), expected) << name;
    }
}

TEST(Embedded, UnknownNamesGiveNothing) {
    // These are near misses: the empty name, a wrong case, a trailing newline or space, a stem
    // without its extension, and an extension alone. Only a whole, exact name matches.
    for (const char* name : {"", "Version", "version\n", "default", "default.png ", "fnt"}) {
        EXPECT_FALSE(loom::embedded::get(name)) << name;
        EXPECT_FALSE(loom::embedded::text(name)) << name;
    }
}

}  // namespace
