/*
 * Checks the logger's defaults and the padding it puts before a file name so log lines line up,
 * and that this padding matches the prefix the platform debug formatter gives each writing class.
 * It also pins the text of each kind of DebugError assertion, with and without an added message.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"
#include "utilities/base/DebugError.h"
#include "platform/api/Debug.h"

namespace {

using kiln::DebugError;
using kiln::Log;

TEST(LogTest, SpacingDependsOnTheFileNameAndNeverGoesNegative) {
    EXPECT_EQ(Log::level, 1);
    EXPECT_EQ(Log::log_width, 16);
    EXPECT_FALSE(Log::filter.has_value());
    EXPECT_FALSE(Log::exclude.has_value());

    // Spacing shrinks by one per letter: 8 letters give 4 spaces and 11 give 1, and from 12
    // letters on it stays empty instead of going negative.
    EXPECT_EQ(Log::get_spacing("Scene.cc"), "    ");      // 8 letters
    EXPECT_EQ(Log::get_spacing("Engine.cc"), "   ");      // 9
    EXPECT_EQ(Log::get_spacing("Renderer.cc"), " ");      // 11
    EXPECT_EQ(Log::get_spacing("AudioSour.cc"), "");      // 12
    EXPECT_EQ(Log::get_spacing("AudioSource.cc"), "");    // 14
    EXPECT_EQ(Log::get_spacing("AudioSourceXY.cc"), "");  // 16
}

TEST(LogTest, LinePrefixesOfTheWritingClasses) {
    struct Case {
        const char* class_name;
        const char* context;
        const char* prefix;
    };
    const Case cases[] = {
        {"Engine", "kiln", "   i / kiln / "},
        {"Scene", "scene", "    i / scene / "},
        {"Entity", "entity", "   i / entity / "},
        {"Batcher", "batcher", "  i / batcher / "},
        {"IO", "io", "       i / io / "},
        {"AudioSource", "audiosource", "i / audiosource / "},
        {"Resources", "resources", "i / resources / "},
    };
    for (const Case& c : cases) {
        // Debug::format pads the class name; "Engine" gets three spaces, the same as the 9 letters
        // of Engine.cc.
        EXPECT_EQ(loom::api::Debug::format(c.class_name, c.context, "m"),
                  std::string(c.prefix) + "m");
        // The engine's spacing of the class's file gives the same indent.
        EXPECT_EQ(Log::get_spacing(std::string(c.class_name) + ".cc") + "i / " + c.context + " / ",
                  c.prefix);
    }
}

TEST(LogTest, AssertionTexts) {
    auto text = [](auto&& check) -> std::string {
        try {
            check();
        } catch (const DebugError& e) {
            return e.text();
        }
        return "no error";
    };
    // A failing check throws a DebugError whose text wraps the condition; an extra message is
    // added inside " ( ... )".
    EXPECT_EQ(text([] { DebugError::assert_that(false, "running == false"); }),
              "assertion(running == false)");
    EXPECT_EQ(text([] { DebugError::assert_that(false, "w > 0", "width must be set"); }),
              "assertion(w > 0 ( width must be set ))");
    EXPECT_EQ(text([] { DebugError::assert_not_null(static_cast<int*>(nullptr), "options"); }),
              "null_assertion(options was null)");
    EXPECT_EQ(text([] {
                  DebugError::assert_not_null(static_cast<int*>(nullptr), "_options.width",
                                              "needed");
              }),
              "null_assertion(_options.width was null ( needed ))");
    // A passing check throws nothing.
    EXPECT_EQ(text([] { DebugError::assert_that(true, "fine"); }), "no error");
    EXPECT_EQ(DebugError::assertion("x").kind(), DebugError::Kind::assertion);
    // LogError's factory builds its text as its own name around the argument.
    EXPECT_EQ(kiln::LogError::RequireString("x").text(), "RequireString(x)");
}

}  // namespace
