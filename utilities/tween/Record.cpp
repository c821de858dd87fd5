/*
 * Stores named values in a vector searched linearly by name, which keeps insertion order. Each
 * slot holds a plain value or a path, writing one kind clears the other, and slot is the only
 * place where a new name is appended.
 */
#include "utilities/tween/Record.h"

#include "platform/TextError.h"

namespace kiln::tween {

RecordPtr Record::create(std::initializer_list<Entry> entries) {
    auto record = std::make_shared<Record>();
    for (const auto& [name, value] : entries) record->set_property(name, value);
    return record;
}

RecordPtr Record::paths(std::initializer_list<std::pair<std::string, ComponentPathPtr>> entries) {
    auto record = std::make_shared<Record>();
    for (const auto& [name, path] : entries) record->set_path(name, path);
    return record;
}

const Record::Value* Record::find(std::string_view name) const {
    for (const Value& value : values_) {
        if (value.name == name) return &value;
    }
    return nullptr;
}

Record::Value& Record::slot(std::string_view name) {
    // Reuses the const search; the element lives in values_, which this non-const method may
    // change.
    if (const Value* found = find(name)) return const_cast<Value&>(*found);
    // The returned reference is invalidated by any later append, so callers use it at once.
    return values_.emplace_back(Value{std::string(name), nullptr, nullptr});
}

bool Record::has(std::string_view name) const {
    return find(name) != nullptr;
}

loom::types::Json Record::get_property(std::string_view name) const {
    const Value* found = find(name);
    return found ? found->value : loom::types::Json();
}

void Record::set_property(std::string_view name, const loom::types::Json& value) {
    Value& at = slot(name);
    at.value = value;
    at.path = nullptr;
}

std::vector<std::string> Record::names() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const Value& value : values_) out.push_back(value.name);
    return out;
}

void Record::set_path(std::string_view name, ComponentPathPtr path) {
    Value& at = slot(name);
    at.value = nullptr;
    at.path = std::move(path);
}

ComponentPathPtr Record::path(std::string_view name) const {
    const Value* found = find(name);
    // A stored path wins; a missing name gives null.
    if (found == nullptr || found->path) return found ? found->path : nullptr;
    // A record made by create with x set to 5 throws here when x is read as a path.
    if (!found->value.is_null()) throw loom::TextError("Invalid Cast");
    return nullptr;
}

}  // namespace kiln::tween
