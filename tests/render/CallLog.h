#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace cellarnix::test {

// Records which change callback ran, in which order and with which value.
struct Call {
    std::string name;
    double value;

    friend bool operator==(const Call&, const Call&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Call& c) {
        return out << c.name << "=" << c.value;
    }
};

class CallLog {
  public:
    std::vector<Call> calls;

    // A callback that logs itself under `name`, then runs `also`.
    std::function<void(double)> recorder(std::string name, std::function<void()> also = {}) {
        return [this, name = std::move(name), also = std::move(also)](double v) {
            calls.push_back({name, v});
            if (also) also();
        };
    }
};

}  // namespace cellarnix::test
