#pragma once

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/App.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/api/Promises.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/systems/assets/Assets.h"
#include "platform/systems/io/IO.h"
#include "platform/types/Error.h"
#include "tests/support/WorkingFolder.h"
#include "tests/support/Bytes.h"

// A platform core with its IO and asset systems, without the rest of start-up,
// in a working folder of the test's own. Image fixtures are read by absolute
// path from the test data folder.
namespace cellarnix::test {

class AssetCore : public testing::Test {
protected:
    using Promise = loom::api::Promise;
    using View = loom::api::buffers::ArrayBufferView;

    AssetCore() {
        core->io = std::make_shared<loom::systems::io::IO>(app);
        core->assets = std::make_shared<loom::systems::assets::Assets>(app);
        assets = core->assets;
    }

    static std::string image_path(const std::string& name) {
        return std::string(CELLARNIX_TEST_DATA) + "/images/" + name;
    }

    static std::string file_bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static std::shared_ptr<View> view_of(const std::string& bytes) {
        auto view = loom::api::buffers::Uint8Array::create(static_cast<int32_t>(bytes.size()));
        for (size_t k = 0; k < bytes.size(); ++k) {
            loom::api::buffers::Uint8Array::set(*view, static_cast<int32_t>(k),
                                                static_cast<unsigned char>(bytes[k]));
        }
        return view;
    }

    static std::vector<int> bytes_of(const View& view) { return cellarnix::test::bytes_of(view); }

    // The text of the assertion error that `call` throws; "" when none.
    static std::string thrown(const std::function<void()>& call) {
        try {
            call();
        } catch (const loom::api::DebugError& e) {
            return e.text();
        }
        return "";
    }

    // Steps the promise scheduler until `promise` settles (a few steps at most).
    static void settle(const std::shared_ptr<Promise>& promise) {
        for (int k = 0; k < 16 && promise->state == loom::api::PromiseState::pending; ++k) {
            loom::api::Promises::step();
        }
        ASSERT_NE(promise->state, loom::api::PromiseState::pending);
    }

    template <class T>
    static T fulfilled(const std::shared_ptr<Promise>& promise) {
        settle(promise);
        EXPECT_EQ(promise->state, loom::api::PromiseState::fulfilled)
            << loom::api::value_text(promise->result);
        return promise->state == loom::api::PromiseState::fulfilled
                   ? std::any_cast<T>(promise->result)
                   : T{};
    }

    // The text form of the rejection value ("error(...)", "parse(...)").
    static std::string rejection(const std::shared_ptr<Promise>& promise) {
        settle(promise);
        EXPECT_EQ(promise->state, loom::api::PromiseState::rejected);
        const auto* error = std::any_cast<loom::types::Error>(&promise->result);
        return error ? error->text() : "not an error: " + loom::api::value_text(promise->result);
    }

    WorkingFolder folder;
    loom::App host;
    std::shared_ptr<loom::Loom> core = loom::Loom::create(&host);
    loom::Loom* const app = core.get();
    std::shared_ptr<loom::systems::assets::Assets> assets;
};

}  // namespace cellarnix::test
