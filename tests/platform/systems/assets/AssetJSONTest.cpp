/*
 * Tests the JSON asset processor, which turns a byte view into a promise that settles on the next
 * promise step. Null data rejects, and the first JSON value in the bytes fulfils while whatever
 * follows it is ignored. Text that does not begin with a value rejects with the reader's parse
 * error, and nesting past 512 levels rejects with an error naming the id. The helpers bytes and
 * process build the input view and run the processor through one Promises::step. Further tests
 * check that the parsed value travels down a then chain by pointer, and that a subarray's
 * neighbouring bytes are never read.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>

#include "platform/api/Promise.h"
#include "platform/api/Promises.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/systems/assets/AssetJSON.h"
#include "platform/types/Error.h"
#include "platform/types/Json.h"

namespace {

using loom::api::Promise;
using loom::api::Promises;
using loom::api::PromiseState;
using loom::api::buffers::ArrayBufferView;
using loom::api::buffers::Uint8Array;
using loom::systems::assets::AssetJSON;
using loom::types::Error;
using loom::types::Json;
using loom::types::JsonPtr;

// Copies each char into a new Uint8Array of the same length, so the view's length equals
// text.size(). The cast through unsigned char stores a byte such as 0xff as 255.
std::shared_ptr<ArrayBufferView> bytes(const std::string& text) {
    auto view = Uint8Array::create(static_cast<int32_t>(text.size()));
    for (size_t k = 0; k < text.size(); ++k) {
        Uint8Array::set(*view, static_cast<int32_t>(k), static_cast<unsigned char>(text[k]));
    }
    return view;
}

// The processor gets a null first argument and the id "id", which the depth error checked below
// repeats.
std::shared_ptr<Promise> process(const std::any& data) {
    auto promise = AssetJSON::processor(nullptr, "id", data);
    EXPECT_EQ(promise->state, PromiseState::pending);  // settles in a promise step
    // One step settles the promise, so the callers read state and result without stepping again.
    Promises::step();
    return promise;
}

TEST(AssetJSON, NullBytesReject) {
    // An empty std::any and an any holding a null view pointer both reject with the same text.
    for (const std::any& data : {std::any(), std::any(std::shared_ptr<ArrayBufferView>())}) {
        auto promise = process(data);
        ASSERT_EQ(promise->state, PromiseState::rejected);
        EXPECT_EQ(std::any_cast<Error>(promise->result).text(), "error(AssetJSON: data was null)");
    }
}

TEST(AssetJSON, TheFirstJsonValueFulfilsAndWhatFollowsIsIgnored) {
    struct Case {
        std::string text;
        const char* value;
    } cases[] = {
        {R"({"a": [1, "x", null]})", R"({"a": [1, "x", null]})"},
        {"[]", "[]"},
        {"0.5", "0.5"},
        {"null", "null"},
        {" \"t\" \n", "\"t\""},
        {R"({"a":1} xyz)", R"({"a":1})"},
        {"{} {}", "{}"},
        {"[1] [2", "[1]"},
        {"1 trailing", "1"},
        {"12abc", "12"},
        {"true\n// a comment line\n", "true"},
        {"{\"a\": 1}\n\n", "{\"a\": 1}"},
        {"\"x\"\xff\xfe", "\"x\""},
        {std::string("[0]\0[1]", 7), "[0]"},
    };
    // Each expected value is compared after Json::parse, so spacing in the expected text does not
    // matter. Notable cases: "12abc" yields 12, and a comment line after true is ignored. A NUL
    // byte kept inside the view by the explicit length 7 stops reading after [0]. The bytes 0xff
    // and 0xfe after a string are never looked at.
    for (const auto& c : cases) {
        auto promise = process(bytes(c.text));
        ASSERT_EQ(promise->state, PromiseState::fulfilled) << c.text;
        EXPECT_EQ(*std::any_cast<JsonPtr>(promise->result), Json::parse(c.value)) << c.text;
    }
}

TEST(AssetJSON, ATextNotBeginningWithAValueRejectsWithTheParseError) {
    // Inputs are empty or whitespace, an unfinished or malformed first value, or text opening with
    // something other than a value: a comment, a single-quoted key, string bytes the reader
    // refuses, or a bare word.
    for (std::string text : {"", " \n", "{", "{\"a\":} 1", "tru", "// comment\n{}", "{'a': 1}",
                             "\"\xc3\x28\"", "xyz {}"}) {
        auto promise = process(bytes(text));
        ASSERT_EQ(promise->state, PromiseState::rejected) << text;
        const auto& error = std::any_cast<const Error&>(promise->result);
        EXPECT_EQ(error.kind(), Error::Kind::parse);
        // rfind with position 0 can only match at the start, so comparing the result with 0 is a
        // starts-with test.
        EXPECT_EQ(error.text().rfind("parse([json.exception.parse_error.", 0), 0u) << error.text();
    }
    // A number beyond the range of a double is the reader's failure too, also
    // with text after it.
    for (std::string text : {"[1e999]", "-1e999 x"}) {
        auto promise = process(bytes(text));
        ASSERT_EQ(promise->state, PromiseState::rejected) << text;
        EXPECT_EQ(std::any_cast<const Error&>(promise->result)
                      .text()
                      .rfind("parse([json.exception.out_of_range.406", 0),
                  0u);
    }
}

// nested("[", "]", 2) gives "[[0]]". In nested("[{\"a\":", "}]", 2) each repetition opens an array
// and an object, making 4 levels.
std::string nested(const std::string& open, const std::string& close, size_t depth) {
    std::string text;
    for (size_t k = 0; k < depth; ++k) text += open;
    text += "0";
    for (size_t k = 0; k < depth; ++k) text += close;
    return text;
}

TEST(AssetJSON, NestingPastTheLimitRejectsNamingTheIdAndTheLimit) {
    // Arrays and objects count alike toward the limit: 512 "[" fulfil and 513 reject. The mixed
    // pattern reaches 512 levels at 256 repetitions and 514 at 257.
    const std::string too_deep = "parse(JSON `id` is nested deeper than 512 levels)";
    struct Case {
        std::string text;
        const char* error;  // null: fulfils
    } cases[] = {
        {nested("[", "]", 512), nullptr},
        {nested("{\"a\":", "}", 512), nullptr},
        {nested("[{\"a\":", "}]", 256), nullptr},
        {nested("[", "]", 513), too_deep.c_str()},
        {nested("{\"a\":", "}", 513), too_deep.c_str()},
        {nested("[{\"a\":", "}]", 257), too_deep.c_str()},
        // Cut short and deep: the depth is what stops it, long before the end.
        {std::string(1000000, '['), too_deep.c_str()},
        {std::string(513, '[') + "x", too_deep.c_str()},
    };
    // Failures print only the first 40 characters, since one input is a million characters long.
    for (const auto& c : cases) {
        auto promise = process(bytes(c.text));
        if (c.error == nullptr) {
            ASSERT_EQ(promise->state, PromiseState::fulfilled) << c.text.substr(0, 40);
            EXPECT_EQ(*std::any_cast<JsonPtr>(promise->result), Json::parse(c.text));
        } else {
            ASSERT_EQ(promise->state, PromiseState::rejected) << c.text.substr(0, 40);
            const auto& error = std::any_cast<const Error&>(promise->result);
            EXPECT_EQ(error.kind(), Error::Kind::parse);
            EXPECT_EQ(error.text(), c.error);
        }
    }
}

// The result holds a JsonPtr, and each callback compares the raw pointer it receives with the one
// in the result. This shows the same Json object, not a copy, reaches both callbacks once a step
// runs the chain.
TEST(AssetJSON, ThePromiseChainHandsOnTheParsedValueWithoutCopying) {
    auto promise = process(bytes(R"({"big": [1, 2, 3]})"));
    ASSERT_EQ(promise->state, PromiseState::fulfilled);
    const Json* parsed = std::any_cast<JsonPtr>(promise->result).get();
    const Json* seen = nullptr;
    promise->then([&](const std::any& value) { seen = std::any_cast<JsonPtr>(value).get(); })
        ->then(
            [&](const std::any& value) { EXPECT_EQ(std::any_cast<JsonPtr>(value).get(), parsed); });
    Promises::step();
    EXPECT_EQ(seen, parsed);
}

TEST(AssetJSON, ReadsOnlyTheViewsOwnBytes) {
    auto whole = bytes("[1]{\"b\":2}[3]");
    // subarray(3, 10) covers indices 3 to 9, exactly {"b":2}. Reading from the buffer's start
    // would give [1] instead and fail the check.
    auto window = whole->subarray(3, 10);
    auto promise = process(window);
    ASSERT_EQ(promise->state, PromiseState::fulfilled);
    EXPECT_EQ(*std::any_cast<JsonPtr>(promise->result), Json::parse(R"({"b":2})"));
}

}  // namespace
