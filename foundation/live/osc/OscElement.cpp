/*
 * Holds the out-of-line accessors, whose fallbacks are static empty objects, so a reference to a
 * missing string, blob, argument or address stays valid.
 */
#include "foundation/live/osc/OscElement.h"

namespace quenlark::foundation::live {

char OscArgument::getType() const {
    // Indexed in the variant's order of types: monostate gives 0, then 'i', 'f', 's', 'b', 'r'.
    static constexpr char tags[] = {0, 'i', 'f', 's', 'b', 'r'};
    return tags[value.index()];
}

const std::string& OscArgument::getString() const {
    static const std::string empty;
    return isString() ? std::get<std::string>(value) : empty;
}

const OscBlob& OscArgument::getBlob() const {
    static const OscBlob empty;
    return isBlob() ? std::get<OscBlob>(value) : empty;
}

const OscArgument& OscMessage::operator[](std::size_t index) const {
    static const OscArgument none;
    return index < arguments.size() ? arguments[index] : none;
}

const std::string& OscMessage::noAddress() {
    static const std::string empty;
    return empty;
}

void OscBundle::addElement(OscElement element) {
    elements.push_back(std::move(element));
}

} // namespace quenlark::foundation::live
