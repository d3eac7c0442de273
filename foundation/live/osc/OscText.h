#pragma once

#include "foundation/live/osc/OscElement.h"
#include "foundation/util/Symbol.h"

#include <string>

namespace quenlark::foundation::live {

// "address arg1 arg2 ...": int32 in decimal, float32 as "%f", strings unchanged; other
// argument types add nothing. For diagnostics.
std::string oscMessageToString(const OscMessage& message);

// The argument's text when it is a string, else "".
std::string oscArgumentToString(const OscArgument& argument);

// The argument's text interned as a Symbol ("" when it is not a string).
Symbol oscArgumentToSymbol(const OscArgument& argument);

} // namespace quenlark::foundation::live
