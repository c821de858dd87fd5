#pragma once

#include <exception>
#include <string>
#include <utility>

namespace loom {

// Base of every error value the system throws. `text()` is the form that the
// uncaught-error handler prints and shows; `what()` returns the same text.
class Thrown : public std::exception {
public:
    virtual std::string text() const = 0;
    const char* what() const noexcept override;

private:
    mutable std::string what_;
};

// An error value made by a named constructor and carrying one text; its text
// form is the constructor's name with the carried text in parentheses, as in
// "init(abc)" or "assertion(x > 0 ( reason ))".
class TaggedError : public Thrown {
public:
    TaggedError(std::string name, std::string carried)
        : name_(std::move(name)), carried_(std::move(carried)) {}

    const std::string& name() const { return name_; }
    const std::string& carried() const { return carried_; }
    std::string text() const override { return name_ + "(" + carried_ + ")"; }

private:
    std::string name_;
    std::string carried_;
};

}  // namespace loom
