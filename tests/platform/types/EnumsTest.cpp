/*
 * Checks the `to_string` overloads of the loom::types enumerations. A named value gives its
 * prefixed text, and any other value gives its decimal number, including negatives and the int32
 * extremes. The `text` helper lets the tests reach values that have no name. `OpenGLProfile` texts
 * carry no prefix, and `AudioFormatType` also accepts an `std::optional`, printing "null" when it
 * is empty. Several enumerations print identical texts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/types/Enums.h"

namespace {

using namespace loom::types;

// Builds the enumeration from a raw int32, so that gaps, out-of-range values and negative values
// reach `to_string` the same way a named value does.
template <class E>
std::string text(int32_t value) {
    return to_string(static_cast<E>(value));
}

TEST(Enums, NamedValuesGiveTheirTextsAndOthersTheirNumber) {
    struct Case {
        std::string got;
        std::string want;
    };
    // The named values are not contiguous runs. For example, `SystemEventType` 6 falls back to "6"
    // although 5 and 7 have names, and `AudioState` names start at -1, so -2 falls back to its
    // number.
    const Case cases[] = {
        {text<InputEventType>(0), "ie_unknown"},
        {text<InputEventType>(6), "ie_joystick"},
        {text<InputEventType>(7), "7"},
        {text<InputEventType>(-3), "-3"},
        {text<WindowEventType>(1), "we_shown"},
        {text<WindowEventType>(6), "we_size_changed"},
        {text<WindowEventType>(14), "we_close"},
        {text<WindowEventType>(15), "15"},
        {text<SystemEventType>(5), "se_unfreeze"},
        {text<SystemEventType>(6), "6"},
        {text<SystemEventType>(7), "se_shutdown"},
        {text<SystemEventType>(16), "se_app_didenterforeground"},
        {text<SystemEventType>(17), "17"},
        {text<KeyEventType>(2), "ke_up"},
        {text<KeyEventType>(3), "3"},
        {text<MouseEventType>(4), "me_wheel"},
        {text<MouseEventType>(9), "9"},
        {text<GamepadEventType>(4), "ge_device"},
        {text<GamepadDeviceEventType>(3), "ge_device_remapped"},
        {text<AudioState>(-1), "as_invalid"},
        {text<AudioState>(2), "as_stopped"},
        {text<AudioState>(-2), "-2"},
        {text<AudioState>(3), "3"},
        {text<AudioEvent>(2), "ae_destroyed_source"},
        {text<AssetType>(3), "at_json"},
        {text<AssetType>(6), "6"},
        {text<InputEventType>(INT32_MIN), "-2147483648"},
        {text<AudioState>(INT32_MAX), "2147483647"},
    };
    // Each case is checked on its own, so one wrong text does not hide the others.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Enums, OpenGLProfileTextsHaveNoPrefix) {
    EXPECT_EQ(to_string(OpenGLProfile::compatibility), "compatibility");
    EXPECT_EQ(to_string(OpenGLProfile::core), "core");
    EXPECT_EQ(to_string(OpenGLProfile::gles), "gles");
}

TEST(Enums, AudioFormatAcceptsAnAbsentValue) {
    EXPECT_EQ(to_string(std::optional<AudioFormatType>{}), "null");
    EXPECT_EQ(to_string(std::optional<AudioFormatType>{AudioFormatType::af_ogg}), "af_ogg");
    EXPECT_EQ(to_string(AudioFormatType::af_pcm), "af_pcm");
    EXPECT_EQ(text<AudioFormatType>(5), "5");
}

// The `te_unknown` and `ge_unknown` texts each come from two enumerations, so a printed text alone
// does not tell which enumeration produced it.
TEST(Enums, SharedTextsAcrossEnumerations) {
    EXPECT_EQ(to_string(TouchEventType::te_unknown), "te_unknown");
    EXPECT_EQ(to_string(TextEventType::te_unknown), "te_unknown");
    EXPECT_EQ(to_string(GamepadEventType::ge_unknown), "ge_unknown");
    EXPECT_EQ(to_string(GamepadDeviceEventType::ge_unknown), "ge_unknown");
    EXPECT_EQ(to_string(TouchEventType::te_down), "te_down");
    EXPECT_EQ(to_string(TextEventType::te_input), "te_input");
}

}  // namespace
