#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <random>
#include <vector>

#include "platform/api/KeyedQueue.h"

namespace {

struct Entry {
    int key;
    int serial;
};

struct EntryKey {
    std::size_t operator()(const Entry& entry) const { return static_cast<std::size_t>(entry.key); }
};

using Queue = loom::api::KeyedQueue<Entry, EntryKey>;

std::vector<int> serials(const Queue& queue) {
    std::vector<int> out;
    for (const Entry& entry : queue) out.push_back(entry.serial);
    return out;
}

// Takes out the entry nearest the front under `key`, as a plain search from the front would.
bool erase_first(std::deque<Entry>& model, int key) {
    for (auto it = model.begin(); it != model.end(); ++it) {
        if (it->key == key) {
            model.erase(it);
            return true;
        }
    }
    return false;
}

// Pushes, pops and takes out from the middle at random, many keys shared, and compares every
// step with a plain queue searched from the front: the order, what pops, what a key takes out,
// also across the times the queue lets go of the slots before its front and starts again empty.
TEST(KeyedQueueTest, AgreesWithAQueueSearchedFromTheFront) {
    std::mt19937 random(47);
    Queue queue;
    std::deque<Entry> model;
    int serial = 0;
    for (int step = 0; step < 4000; ++step) {
        // It grows over the first half, and runs empty now and then over the second.
        const unsigned what = random() % 10;
        if (what < (step < 2000 ? 5u : 3u) || model.empty()) {
            const Entry entry{static_cast<int>(random() % 13), serial++};
            queue.push_back(entry);
            model.push_back(entry);
        } else if (what < 7) {
            const int key = static_cast<int>(random() % 14);  // 13 is never listed
            const bool taken = queue.erase_first_if(static_cast<std::size_t>(key),
                                                    [&](const Entry& e) { return e.key == key; });
            ASSERT_EQ(taken, erase_first(model, key)) << "step " << step;
        } else {
            ASSERT_EQ(queue.pop_front().serial, model.front().serial) << "step " << step;
            model.pop_front();
        }
        ASSERT_EQ(queue.size(), model.size()) << "step " << step;
        std::vector<int> expected;
        for (const Entry& entry : model) expected.push_back(entry.serial);
        ASSERT_EQ(serials(queue), expected) << "step " << step;
    }
}

TEST(KeyedQueueTest, AKeyTakesOutOnlyTheEntryItsMatchAccepts) {
    Queue queue;
    for (int serial = 0; serial < 4; ++serial) queue.push_back(Entry{5, serial});
    EXPECT_TRUE(queue.erase_first_if(5, [](const Entry& e) { return e.serial >= 2; }));
    EXPECT_EQ(serials(queue), (std::vector<int>{0, 1, 3}));
    EXPECT_FALSE(queue.erase_first_if(5, [](const Entry& e) { return e.serial == 2; }));
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.erase_first_if(5, [](const Entry&) { return true; }));
    queue.push_back(Entry{5, 9});
    EXPECT_EQ(serials(queue), (std::vector<int>{9}));
}

}  // namespace
