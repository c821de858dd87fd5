#include "platform/api/Handler.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace {

using IntHandler = loom::api::Handler<void(int)>;

struct Owner {
    int total = 0;
    void add(int v) { total += v; }
};

TEST(Handler, IdentityIsOwnerAndOperation) {
    Owner a, b;
    auto h1 = IntHandler::member(&a, &Owner::add, "add");
    auto h2 = IntHandler::member(&a, &Owner::add, "add");
    auto h3 = IntHandler::member(&b, &Owner::add, "add");
    EXPECT_EQ(h1, h2);
    EXPECT_FALSE(h1 == h3);
    h1(2);
    h2(3);
    EXPECT_EQ(a.total, 5);

    IntHandler plain([](int) {});
    IntHandler copy = plain;
    IntHandler other([](int) {});
    EXPECT_EQ(plain, copy);
    EXPECT_FALSE(plain == other);
}

// An owner held by shared_ptr is named by a weak reference: an owner made in the memory of a
// freed one is another owner, also where its address and operation are the same. The handler
// keeps the dead owner's control block, so no live owner can ever share it.
TEST(Handler, AnOwnerMadeWhereAFreedOneLayIsAnotherOwner) {
    alignas(Owner) static unsigned char block[sizeof(Owner)];
    const auto in_block = [] {
        return std::shared_ptr<Owner>(new (block) Owner, [](Owner* owner) { owner->~Owner(); });
    };
    auto first = in_block();
    const IntHandler old(first, "add", [](int) {});
    EXPECT_EQ(old, IntHandler(std::weak_ptr<Owner>(first), "add", {}));
    EXPECT_FALSE(old.expired());
    first.reset();
    EXPECT_TRUE(old.expired());

    auto second = in_block();
    ASSERT_EQ(static_cast<void*>(second.get()), static_cast<void*>(block));
    const IntHandler fresh(second, "add", [](int) {});
    EXPECT_FALSE(old == fresh);
    EXPECT_FALSE(fresh.expired());
    EXPECT_EQ(fresh, IntHandler(second, "add", {}));
    EXPECT_FALSE(fresh == IntHandler(second, "remove", {}));
    // Named by its address only, an owner has to unbind before it goes: the address is all
    // there is to tell owners apart.
    EXPECT_FALSE(fresh == IntHandler(second.get(), "add", {}));
    EXPECT_FALSE(IntHandler(second.get(), "add", {}).expired());

    // A handler of another signature made with its identity unbinds it.
    const loom::api::Handler<void(double)> wide(fresh, [](double) {});
    EXPECT_EQ(IntHandler(wide, {}), fresh);
}

}  // namespace
