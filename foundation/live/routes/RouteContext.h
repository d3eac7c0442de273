#pragma once

#include "foundation/live/osc/OscElement.h"
#include "foundation/util/Symbol.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quenlark::foundation {
class LiveStateChangedListener;
}

namespace quenlark::foundation::live {

class LiveState;

// One message being applied by a route: the target set, the listener, and the message's
// header as the route read it (the object id, the song beat, where the values start).
struct RouteContext {
    LiveState& target;
    LiveStateChangedListener* listener;
    const OscMessage& message;
    std::size_t firstValue = 0;
    std::uint64_t id = 0;
    float beat = 0.0f;

    std::size_t getValueCount() const {
        return message.size() > firstValue ? message.size() - firstValue : 0;
    }
    const OscArgument& value(std::size_t index) const { return message[firstValue + index]; }
    std::int32_t intValue(std::size_t index) const { return value(index).getInt32(); }
    float floatValue(std::size_t index) const { return value(index).getFloat32(); }
    std::string stringValue(std::size_t index) const;
    Symbol symbolValue(std::size_t index) const;
    // Set when the int32 value is 1.
    bool flagValue(std::size_t index) const { return intValue(index) == 1; }
    // Every value from the index on as an id (int32 sign-extended); the model stops at the first 0.
    std::vector<std::uint64_t> idList(std::size_t index = 0) const;
};

// What a route does with one field: the number of values it needs after the field name
// (a shorter message changes nothing) and the change it makes.
template <typename Route>
struct RouteField {
    std::size_t valueCount;
    void (*apply)(Route& route, const RouteContext& context);
};

template <typename Route>
using RouteFieldTable = std::unordered_map<std::string_view, RouteField<Route>>;

// The field of a table that the message names, or null when the table has none. `known`
// tells an unknown field apart from a known one that lacks values.
template <typename Route>
const RouteField<Route>* findField(const RouteFieldTable<Route>& table, const std::string& name,
                                   const RouteContext& context, bool& known) {
    const auto found = table.find(name);
    known = found != table.end();
    if (!known || context.getValueCount() < found->second.valueCount)
        return nullptr;
    return &found->second;
}

// Applies the named field to the route's object. A known field that lacks values changes
// nothing; otherwise `create` makes the object first (for an unknown field too) and the
// field applies. Returns the field, or null when none applied.
template <typename Route, typename Create>
const RouteField<Route>* applyObjectField(Route& route, const RouteFieldTable<Route>& table,
                                          const std::string& name, const RouteContext& context,
                                          Create create) {
    bool known = false;
    const auto* field = findField(table, name, context, known);
    if (known && field == nullptr)
        return nullptr;
    create();
    if (field != nullptr)
        field->apply(route, context);
    return field;
}

// Whether the message starts with arguments of exactly these type tags ('i', 'f', 's').
bool startsWithTypes(const OscMessage& message, std::string_view typeTags);

// startsWithTypes, and otherwise the text that the song, track and chain routes share on
// standard output.
bool hasSongMessageTypes(const OscMessage& message, std::string_view typeTags);

// The context of a message with the header (unused float, beat float, object id int32,
// field name string) and its values from the fifth argument on.
RouteContext objectMessageContext(LiveState& target, LiveStateChangedListener* listener,
                                  const OscMessage& message);

// An int32 argument as an id, sign-extended to 64 bits.
inline std::uint64_t toId(const OscArgument& argument) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(argument.getInt32()));
}

} // namespace quenlark::foundation::live
