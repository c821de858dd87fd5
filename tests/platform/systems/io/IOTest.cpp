/*
 * Tests the IO system's data flow, which returns a promise whose provider and processor run only
 * when the promise scheduler is stepped. Each test builds a core on a plain App and its own IO
 * system, drives the static Promises scheduler by hand, and checks the fulfilled value or the
 * rejection text. Without a provider the file is read from the test's working folder, and without
 * a processor the raw bytes come back as a byte view.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/App.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/api/Promises.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/systems/io/IO.h"
#include "platform/types/Error.h"
#include "tests/support/WorkingFolder.h"

namespace {

using loom::api::DebugError;
using loom::api::Promise;
using loom::api::Promises;
using loom::api::PromiseState;
using loom::api::buffers::ArrayBufferView;
using loom::api::buffers::Uint8Array;
using loom::systems::io::IO;

// The data flow runs only inside promise steps; the working folder is the
// test's own.
class IOSystem : public testing::Test {
protected:
    // Steps the scheduler until `promise` settles (a few steps at most).
    static void settle(const std::shared_ptr<Promise>& promise) {
        // Eight steps is enough for these flows and keeps a promise that never settles from
        // looping forever.
        for (int k = 0; k < 8 && promise->state == PromiseState::pending; ++k) Promises::step();
        ASSERT_NE(promise->state, PromiseState::pending);
    }
    static std::string rejection(const std::shared_ptr<Promise>& promise) {
        EXPECT_EQ(promise->state, PromiseState::rejected);
        // Rejections are expected to carry a loom Error; any other result type makes any_cast
        // throw.
        return std::any_cast<loom::types::Error>(promise->result).text();
    }

    cellarnix::test::WorkingFolder folder;
    loom::App host;
    std::shared_ptr<loom::Loom> core = loom::Loom::create(&host);
    loom::Loom* const app = core.get();
    std::shared_ptr<IO> io = std::make_shared<IO>(app);
};

TEST_F(IOSystem, AFlowWithoutProcessorOrProviderReadsTheFileWhenItRuns) {
    folder.write("data.bin", "old");
    auto flow = io->data_flow("data.bin");
    EXPECT_EQ(flow->state, PromiseState::pending);
    // Overwriting the file after data_flow returns shows that the read happens during the steps:
    // the result holds the new bytes 1 and 255, not "old".
    folder.write("data.bin", std::string("\x01\xff", 2));  // nothing was read yet
    settle(flow);
    ASSERT_EQ(flow->state, PromiseState::fulfilled);
    auto view = std::any_cast<std::shared_ptr<ArrayBufferView>>(flow->result);
    ASSERT_EQ(view->length, 2);
    EXPECT_EQ(Uint8Array::get(*view, 0), 1);
    EXPECT_EQ(Uint8Array::get(*view, 1), 255);
}

TEST_F(IOSystem, ProviderFailuresRejectUnchangedWithoutCallingTheProcessor) {
    int processed = 0;
    IO::Processor processor = [&](loom::Loom*, const std::string&, const std::any&) {
        ++processed;
        return Promise::resolve();
    };
    struct Case {
        const char* id;
        const char* text;
    };
    // A missing file and an empty id each fail in the provider step, so the processor is never
    // called.
    for (Case c : {Case{"missing.json", "error(data_load file cannot be opened `missing.json`)"},
                   Case{"", "error(data_load invalid file path: ``)"}}) {
        auto flow = io->data_flow(c.id, processor);
        settle(flow);
        EXPECT_EQ(rejection(flow), c.text);
    }
    EXPECT_EQ(processed, 0);
}

TEST_F(IOSystem, AProcessorsRejectionRejectsTheFlowWithTheSameValue) {
    folder.write("data.txt", "x");
    auto flow = io->data_flow("data.txt", [](loom::Loom*, const std::string&, const std::any&) {
        return Promise::reject(loom::types::Error::error("cannot use it"));
    });
    settle(flow);
    EXPECT_EQ(rejection(flow), "error(cannot use it)");
}

// The provider's string reaches the processor as it is, and both receive the core they were
// created with.
TEST_F(IOSystem, ACustomProvidersDataReachesTheProcessorUnchanged) {
    std::vector<std::string> seen;
    IO::Provider provider = [&](loom::Loom* given, const std::string& id) {
        seen.push_back(std::string(given == app ? "app" : "other") + " " + id);
        return Promise::resolve(std::string("data of ") + id);
    };
    IO::Processor processor = [&](loom::Loom* given, const std::string& id, const std::any& data) {
        std::string text = std::any_cast<std::string>(data);
        seen.push_back(std::string(given == app ? "app" : "other") + " " + id + ": " + text);
        return Promise::resolve(text + "!");
    };
    auto flow = io->data_flow("thing", processor, provider);
    // Nothing has run yet because providers run only inside the flow's executor, during the steps.
    EXPECT_TRUE(seen.empty());  // the provider waits for the flow's executor
    settle(flow);
    ASSERT_EQ(flow->state, PromiseState::fulfilled);
    EXPECT_EQ(std::any_cast<std::string>(flow->result), "data of thing!");
    EXPECT_EQ(seen, (std::vector<std::string>{"app thing", "app thing: data of thing"}));
}

TEST_F(IOSystem, AProviderOrProcessorWithoutAPromiseIsANullAssertion) {
    // Returns an empty pointer in place of a promise, for both the provider and the processor
    // signatures.
    auto no_promise = [](auto&&...) { return std::shared_ptr<Promise>(); };
    folder.write("data.txt", "x");
    struct Case {
        IO::Processor processor;
        IO::Provider provider;
        const char* text;
    };
    // In the second case the default provider reads data.txt, which is why the file is written
    // above.
    for (const Case& c :
         {Case{nullptr, no_promise, "null_assertion(provider promise was null)"},
          Case{no_promise, nullptr, "null_assertion(processor promise was null)"}}) {
        SCOPED_TRACE(c.text);
        auto flow = io->data_flow("data.txt", c.processor, c.provider);
        try {
            // The null promise must raise its assertion within eight steps; FAIL marks a run that
            // raises none.
            for (int k = 0; k < 8; ++k) Promises::step();
            FAIL() << "no error";
        } catch (const DebugError& e) {
            EXPECT_EQ(e.text(), c.text);
        }
        // The scheduler's queues are static and outlive the flow, so they are emptied before the
        // next case.
        Promises::calls.clear();
        Promises::defers.clear();
    }
}

}  // namespace
