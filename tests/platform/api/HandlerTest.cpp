#include "platform/api/Handler.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "platform/api/DispatchList.h"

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

// A list finds a handler by its hash, so equal handlers must hash alike: an owner named through
// another of its classes (at another address within it), or copied into a handler of another
// signature. A handler its owner names in its own destructor has no address to hash by any
// more; it is still found, by comparing.
TEST(Handler, AListFindsAHandlerHoweverItsOwnerIsNamed) {
    struct Left {
        virtual ~Left() = default;
        int left = 0;
    };
    struct Right {
        virtual ~Right() = default;
        int right = 0;
    };
    struct Both : Left, Right, std::enable_shared_from_this<Both> {
        explicit Both(loom::api::DispatchList<IntHandler>& list) : list(list) {}
        ~Both() override { list.erase_first(IntHandler(weak_from_this(), "add", {})); }
        loom::api::DispatchList<IntHandler>& list;
    };
    loom::api::DispatchList<IntHandler> list;
    {
        auto owner = std::make_shared<Both>(list);
        const std::shared_ptr<Right> as_right = owner;
        ASSERT_NE(static_cast<const void*>(as_right.get()), static_cast<const void*>(owner.get()));
        list.push_back(IntHandler(as_right, "add", [](int) {}));
        list.push_back(IntHandler(owner, "other", [](int) {}));
        EXPECT_TRUE(list.contains(IntHandler(std::weak_ptr<Both>(owner), "add", {})));
        const loom::api::Handler<void(double)> wide(IntHandler(owner, "other", {}), {});
        EXPECT_TRUE(list.erase_first(IntHandler(wide, {})));
        EXPECT_EQ(list.size(), 1u);
    }
    EXPECT_TRUE(list.empty()) << "unbound by the owner's destructor";
}

}  // namespace
