#pragma once

#include <memory>

namespace loom::api {

// Lets code that calls out learn that the object it runs in was freed by the callee.
// An object that is held by value or by a unique owner (an emitter inside a parcel, a
// batcher's emitter), and so cannot hold itself alive across a call, keeps a `Lifetime`
// member and takes a `Watch` of it before calling out:
//
//     const auto watch = lifetime_.watch();
//     handler(data);
//     if (watch.ended()) return;  // `this` is gone: touch nothing of it
//
// The watch shares only a flag, which outlives the object. Copying or moving an object
// gives the copy a lifetime of its own: a watch follows the object it was taken from.
class Lifetime {
public:
    class Watch {
    public:
        bool ended() const { return !*alive_; }

    private:
        friend class Lifetime;
        explicit Watch(std::shared_ptr<const bool> alive) : alive_(std::move(alive)) {}
        std::shared_ptr<const bool> alive_;
    };

    Lifetime() = default;
    Lifetime(const Lifetime&) {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    ~Lifetime() { *alive_ = false; }

    Watch watch() const { return Watch(alive_); }

    // Ends every watch taken so far while the object lives on (an object that is
    // destroyed explicitly and stays behind inert); later watches see the new life.
    void end() {
        *alive_ = false;
        alive_ = std::make_shared<bool>(true);
    }

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace loom::api
