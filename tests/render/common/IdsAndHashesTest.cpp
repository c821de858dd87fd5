/*
 * Checks the id and hash helpers of Utils: base-62 ids from integers or from the shared
 * GeneralRandom source, djb2 hashes over raw bytes, MD5 hex digests, the digest-based uniqueid2
 * and the seeding of Utils's own generator. GeneralRandom::set_source and Timer::set_timestamp
 * swap in fixed draws. Because those sources are shared, each test sets them before the calls that
 * read them.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "render/common/Utils.h"
#include "utilities/GeneralRandom.h"
#include "utilities/Md5.h"
#include "platform/api/Timer.h"

namespace {

using kiln::utils::GeneralRandom;
using kiln::utils::Utils;

// The largest double below 1, the top of the general source's range.
constexpr double almost_one = 1.0 - 0x1.0p-53;

// Six digits are enough because the largest id in the table below, for 2147483646, is the
// six-digit 2LKcb0.
bool looks_like_an_id(const std::string& id) {
    return std::regex_match(id, std::regex("[0-9A-Za-z]{1,6}"));
}

// Digits run 0-9, then A-Z, then a-z, for the values 0 to 61, so 3843 = 61 × 62 + 61 gives zz. The
// magnitude of INT32_MIN, 2147483648, is two above 2LKcb0, which gives -2LKcb2.
TEST(Uniqueid, WritesValuesInBase62) {
    Utils utils;
    struct Case {
        int32_t value;
        const char* id;
    } cases[] = {
        {0, "0"},
        {9, "9"},
        {10, "A"},
        {35, "Z"},
        {36, "a"},
        {61, "z"},
        {62, "10"},
        {3843, "zz"},
        {3844, "100"},
        {916132831, "zzzzz"},
        {2147483646, "2LKcb0"},
        // Negative values never come from the engine; they read as signed ids.
        {-62, "-10"},
        {INT32_MIN, "-2LKcb2"},
    };
    for (const auto& c : cases) EXPECT_EQ(utils.uniqueid(c.value), c.id) << c.value;
}

TEST(Uniqueid, DrawsFromTheGeneralSource) {
    Utils utils;
    GeneralRandom::set_source([] { return 0.0; });
    EXPECT_EQ(utils.uniqueid(), "0");
    // 5381 × 33 + 48 = 177621, which is the djb2 value of the id "0" that a zero draw yields.
    EXPECT_EQ(utils.uniquehash(), 177621);  // the hash of "0"
    GeneralRandom::set_source([] { return almost_one; });
    // The top draw maps to 2147483646, the largest id in the table above.
    EXPECT_EQ(utils.uniqueid(), "2LKcb0");

    GeneralRandom::set_source(nullptr);
    std::string a = utils.uniqueid();
    std::string b = utils.uniqueid();
    EXPECT_TRUE(looks_like_an_id(a)) << a;
    EXPECT_NE(a, b);
}

// Starting from 5381, each byte multiplies the running value by 33 and is then added, so "a" gives
// 177573 + 97. The character é counts as two bytes: 177768 after 195, then 177768 × 33 + 169 =
// 5866513. The long text wraps to a negative 32-bit signed value.
TEST(Hash, Djb2OverTheBytesWrapsAt32Bits) {
    Utils utils;
    struct Case {
        const char* text;
        int32_t hash;
    } cases[] = {
        {"", 5381},
        {"a", 177670},
        {"abc", 193485963},
        {"\xC3\xA9", 5866513},  // é hashes the bytes 195 and 169
        {"hello world, this wraps", -664890318},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utils.hashdjb2(c.text), c.hash) << c.text;
        EXPECT_EQ(utils.hash(c.text), c.hash) << c.text;
    }
}

// A 55-byte message plus the 0x80 byte and the 8-byte length fills one 64-byte block exactly,
// while 56 bytes push the length into a second block.
TEST(Md5, MatchesTheReferenceDigests) {
    struct Case {
        std::string data;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Padding that fills the last block exactly, or spills into another.
        {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
        {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
        {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
        {std::string(65, 'x'), "1bc932052302d074bdec39795fe00cf6"},
    };
    for (const auto& c : cases) EXPECT_EQ(kiln::utils::md5_hex(c.data), c.digest) << c.data.size();
}

// 0.5 × 3.0 = 1.5, so the expected digest is the digest of the text "1.5".
TEST(Uniqueid2, IsTheDigestOfTheDrawTimesTheTimestamp) {
    Utils utils;
    loom::api::Timer::set_timestamp([] { return 3.0; });
    GeneralRandom::set_source([] { return 0.5; });
    EXPECT_EQ(utils.uniqueid2(), kiln::utils::md5_hex("1.5"));
    GeneralRandom::set_source(nullptr);
    EXPECT_TRUE(std::regex_match(utils.uniqueid2(), std::regex("[0-9a-f]{32}")));
}

// The cases fit seed = floor(draw × 2147483646) + 1, so 0.5 gives 1073741823 + 1. Utils draws its
// seed when it is built, so the source must be set before each Utils is made.
TEST(Utils, SeedsItsGeneratorWithAWholeNumberBelowTheModulus) {
    struct Case {
        double draw;
        double seed;
    } cases[] = {{0.0, 1}, {0.5, 1073741824}, {almost_one, 2147483646}};
    for (const auto& c : cases) {
        GeneralRandom::set_source([&] { return c.draw; });
        Utils utils;
        EXPECT_EQ(utils.random->seed, c.seed) << c.draw;
        EXPECT_EQ(utils.random->initial(), c.seed) << c.draw;
        for (int i = 0; i < 100; ++i) {
            double value = utils.random->get();
            ASSERT_GT(value, 0.0);
            ASSERT_LT(value, 1.0);
        }
    }
    GeneralRandom::set_source([] { return almost_one; });
    Utils top;
    top.random->get();
    // The largest seed steps to a whole state; int(0, n) stays below n.
    for (int i = 0; i < 1000; ++i) ASSERT_LT(top.random->int_(0, 10), 10);
}

}  // namespace
