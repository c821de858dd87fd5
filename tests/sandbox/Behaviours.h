#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/sandbox/WorldModel.h"

namespace cellarnix::test {

// What a player expects of the materials, as worlds to run under gravity down and a check of
// where they end. The checks leave room for chance, so that the GPU's own noise passes them
// as surely as the model's.
struct Behaviour {
    std::string name;
    WorldModel start;
    int steps;
    // What is wrong with the end, one text per fault; empty when it behaves.
    std::function<std::vector<std::string>(const WorldModel& end)> faults;
};

const std::vector<Behaviour>& behaviours();

}  // namespace cellarnix::test
