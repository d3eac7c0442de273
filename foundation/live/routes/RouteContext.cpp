/*
 * Helpers that the routes share: they read values out of a RouteContext, check the leading type
 * tags of a message, and build the context for the four-argument object header.
 */
#include "foundation/live/routes/RouteContext.h"

#include "foundation/live/osc/LinkDiagnostics.h"
#include "foundation/live/osc/OscText.h"

namespace quenlark::foundation::live {

std::string RouteContext::stringValue(std::size_t index) const {
    return oscArgumentToString(value(index));
}

Symbol RouteContext::symbolValue(std::size_t index) const {
    return oscArgumentToSymbol(value(index));
}

std::vector<std::uint64_t> RouteContext::idList(std::size_t index) const {
    std::vector<std::uint64_t> ids;
    // Runs from firstValue plus index to the last argument, so the list is empty when there are no
    // values. Each int32 is sign-extended, so -1 becomes 0xFFFFFFFFFFFFFFFF.
    for (std::size_t position = firstValue + index; position < message.size(); ++position)
        ids.push_back(toId(message[position]));
    return ids;
}

bool startsWithTypes(const OscMessage& message, std::string_view typeTags) {
    // A message shorter than the tags fails here, before any argument is indexed.
    if (message.size() < typeTags.size())
        return false;
    for (std::size_t index = 0; index < typeTags.size(); ++index)
        if (message[index].getType() != typeTags[index])
            return false;
    return true;
}

bool hasSongMessageTypes(const OscMessage& message, std::string_view typeTags) {
    if (startsWithTypes(message, typeTags))
        return true;
    // The diagnostic includes the whole message as text.
    writeDiagnostic("Invalid message types for song message: needs time, field name and value: " +
                    oscMessageToString(message) + "\n");
    return false;
}

RouteContext objectMessageContext(LiveState& target, LiveStateChangedListener* listener,
                                  const OscMessage& message) {
    // The positions are fixed: the beat is argument 1, the id is argument 2 and the values start
    // at argument 4. The caller must check "ffis" first.
    return RouteContext{target, listener, message, 4, toId(message[2]), message[1].getFloat32()};
}

} // namespace quenlark::foundation::live
