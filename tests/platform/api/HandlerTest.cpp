#include "platform/api/Handler.h"

#include <gtest/gtest.h>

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

}  // namespace
