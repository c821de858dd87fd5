#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/types/Json.h"
#include "utilities/tween/IComponentPath.h"
#include "utilities/tween/NamedValues.h"

namespace kiln::tween {

class Record;
using RecordPtr = std::shared_ptr<Record>;

// A record of named values that keeps its names in the order they were first added: that order
// is the order in which a tween reads its start values and writes its steps. A value is a
// plain value or a motion path.
class Record : public NamedValues {
public:
    using Entry = std::pair<std::string, loom::types::Json>;

    static RecordPtr create(std::initializer_list<Entry> entries = {});
    // A record of paths, for a path tween.
    static RecordPtr paths(std::initializer_list<std::pair<std::string, ComponentPathPtr>> entries);

    bool has(std::string_view name) const override;
    // Null for a missing name and for a path.
    loom::types::Json get_property(std::string_view name) const override;
    // Adds the name at the end, or replaces its value where it stands.
    void set_property(std::string_view name, const loom::types::Json& value) override;
    std::vector<std::string> names() const override;

    void set_path(std::string_view name, ComponentPathPtr path);
    // The path under `name`; null for a missing name or a null value; a value that is neither
    // null nor a path fails with "Invalid Cast".
    ComponentPathPtr path(std::string_view name) const;

    size_t size() const { return values_.size(); }

private:
    struct Value {
        std::string name;
        loom::types::Json value;
        ComponentPathPtr path;
    };
    const Value* find(std::string_view name) const;
    Value& slot(std::string_view name);

    std::vector<Value> values_;
};

}  // namespace kiln::tween
