#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "render/Quaternion.h"
#include "render/Rectangle.h"
#include "render/Vector.h"

// A watched value's own setter whose callback drops the value's last owner: game code that
// writes `sprite->size->set_y(...)` while its listener gives the sprite another size. The setter
// reads nothing of the freed value (the sanitizer build reports any read), answers the value it
// was given and runs no further callback of the value.
namespace {

using pigment::Quaternion;
using pigment::Rectangle;
using pigment::Vector;

struct DroppedRow {
    const char* name;
    // Makes a value held only by `holder`, whose callbacks count into `calls` and drop it;
    // runs the setter and returns what it answered (NaN for a write that answers itself).
    double (*run)(std::shared_ptr<void>& holder, int& calls);
    double answer;
};

void PrintTo(const DroppedRow& row, std::ostream* out) {
    *out << row.name;
}

class ValueDroppedByItsListener : public testing::TestWithParam<DroppedRow> {};

TEST_P(ValueDroppedByItsListener, TheSetterReadsNothingOfIt) {
    std::shared_ptr<void> holder;
    int calls = 0;
    const double answer = GetParam().run(holder, calls);

    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(calls, 1) << "the dropped value's other callbacks run no more";
    if (!std::isnan(GetParam().answer)) {
        EXPECT_EQ(answer, GetParam().answer);
    }
}

// The callback every row's value gets: it counts, then drops the value.
std::function<void(double)> dropping(std::shared_ptr<void>& holder, int& calls) {
    return [&holder, &calls](double) {
        ++calls;
        holder.reset();
    };
}

template <class Value>
Value* held(std::shared_ptr<void>& holder, std::shared_ptr<Value> value) {
    holder = value;
    return value.get();
}

const double itself = std::nan("");

const DroppedRow dropped_rows[] = {
    {"VectorSetY",
     [](std::shared_ptr<void>& holder, int& calls) {
         Vector* v = held(holder, Vector::create(1, 2, 3));
         Vector::Listen(*v, dropping(holder, calls));
         return v->set_y(7);
     },
     7},
    {"VectorSetXyz",
     [](std::shared_ptr<void>& holder, int& calls) {
         Vector* v = held(holder, Vector::create(1, 2, 3));
         Vector::Listen(*v, dropping(holder, calls));
         v->set_xyz(4, 5, 6);
         return itself;
     },
     itself},
    {"QuaternionSetZ",
     [](std::shared_ptr<void>& holder, int& calls) {
         Quaternion* q = held(holder, Quaternion::create(0, 0, 0, 1));
         q->listen_x = q->listen_y = q->listen_z = q->listen_w = dropping(holder, calls);
         return q->set_z(0.5);
     },
     0.5},
    {"QuaternionSet",
     [](std::shared_ptr<void>& holder, int& calls) {
         Quaternion* q = held(holder, Quaternion::create(0, 0, 0, 1));
         q->listen_x = q->listen_y = q->listen_z = q->listen_w = dropping(holder, calls);
         q->set(0.1, 0.2, 0.3, 0.9);
         return itself;
     },
     itself},
    {"RectangleSetW",
     [](std::shared_ptr<void>& holder, int& calls) {
         Rectangle* r = held(holder, Rectangle::create(1, 2, 3, 4));
         Rectangle::listen(*r, dropping(holder, calls));
         return r->set_w(9);
     },
     9},
    {"RectangleSet",
     [](std::shared_ptr<void>& holder, int& calls) {
         Rectangle* r = held(holder, Rectangle::create(1, 2, 3, 4));
         Rectangle::listen(*r, dropping(holder, calls));
         r->set(5, 6, 7, 8);
         return itself;
     },
     itself},
    {"RectangleCopyFrom",
     [](std::shared_ptr<void>& holder, int& calls) {
         Rectangle* r = held(holder, Rectangle::create(1, 2, 3, 4));
         Rectangle::listen(*r, dropping(holder, calls));
         auto other = Rectangle::create(5, 6, 7, 8);
         r->copy_from(*other);
         return itself;
     },
     itself},
};

INSTANTIATE_TEST_SUITE_P(Values, ValueDroppedByItsListener, testing::ValuesIn(dropped_rows),
                         [](const testing::TestParamInfo<DroppedRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
