/*
 * Tests for kiln::ID: the name defaults to empty, a given id is kept unchanged, and a missing or
 * empty id is drawn through the installed utilities. SetUp installs a fresh Utils and a fixed
 * random source that counts its calls, so every drawn id is the same known string and tests can
 * check how many draws happened.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "engine/Kiln.h"
#include "render/common/ID.h"
#include "render/common/Utils.h"
#include "utilities/GeneralRandom.h"
#include "platform/api/Debug.h"
#include "render/Services.h"

namespace {

using kiln::ID;
using kiln::Kiln;
using kiln::utils::GeneralRandom;

class IDTest : public testing::Test {
protected:
    void SetUp() override {
        Kiln::utils = std::make_shared<kiln::utils::Utils>();
        pigment::Services::utils = Kiln::utils;
        GeneralRandom::set_source([this] {
            ++draws;
            return 0.25;  // 536870911 -> "aKeeF"
        });
    }

    int draws = 0;
};

TEST_F(IDTest, MissingOrEmptyIdsAreDrawnFresh) {
    ID plain;
    EXPECT_EQ(plain.name, "");
    EXPECT_EQ(plain.id, "aKeeF");

    ID named("transform");
    EXPECT_EQ(named.name, "transform");
    EXPECT_EQ(named.id, "aKeeF");

    ID empty_id("", "");
    EXPECT_EQ(empty_id.name, "");  // an empty name is not replaced
    EXPECT_EQ(empty_id.id, "aKeeF");
    // Three ids were drawn, and each drew exactly once from the source.
    EXPECT_EQ(draws, 3);
}

TEST_F(IDTest, AGivenIdIsKeptWithoutADraw) {
    // A nullopt name becomes the empty string, and a given id skips the draw.
    ID given(std::nullopt, "2LKcb0");
    EXPECT_EQ(given.id, "2LKcb0");
    EXPECT_EQ(given.name, "");
    EXPECT_EQ(draws, 0);
}

TEST_F(IDTest, SuccessiveIdsDiffer) {
    // After the fixed source is cleared, two drawn ids differ and each consists of one to six
    // letters or digits.
    GeneralRandom::set_source(nullptr);
    ID a, b;
    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(std::regex_match(a.id, std::regex("[0-9A-Za-z]{1,6}"))) << a.id;
}

TEST_F(IDTest, DrawingAnIdNeedsTheUtilities) {
    Kiln::utils.reset();
    pigment::Services::utils.reset();
    // A given id needs no utilities; only drawing one fails, with a null_assertion that names
    // Kiln.utils.
    EXPECT_NO_THROW(ID("x", "given"));
    try {
        ID orphan;
        FAIL();
    } catch (const loom::api::DebugError& e) {
        EXPECT_EQ(e.text(), "null_assertion(Kiln.utils was null)");
    }
}

}  // namespace
