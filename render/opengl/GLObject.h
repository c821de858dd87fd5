#pragma once

#include <cstdint>
#include <string>

namespace opengl {

// One GL object name (or, for a uniform location, the location a program returned). It owns
// nothing: deleting the GL object is the business of the object's owner, which then
// invalidates it, so that a deleted name never lingers and hits an object that GL gives the
// same name later.
class GLObject {
  public:
    explicit GLObject(int32_t id) : id_(id) {}

    int32_t id() const { return id_; }

    // True exactly when the name is 0.
    bool get_invalidated() const { return id_ == 0; }
    // Any value sets the name to 0; yields the value given.
    bool set_invalidated(bool value);

    // "GLObject(<id>)"
    std::string toString() const;

  private:
    int32_t id_;
};

}  // namespace opengl
