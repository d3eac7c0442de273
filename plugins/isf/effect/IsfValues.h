#pragma once

#include "foundation/live/model/DeviceParam.h"
#include "foundation/util/Symbol.h"

#include <cstddef>
#include <vector>

// The values an ISF input's device parameter last carried, read with a default.
using IsfValueList = std::vector<quenlark::foundation::live::DeviceParamValue>;

// A float unchanged, an int converted; the default for a symbol or past the end.
float valueAsFloat(const IsfValueList& values, std::size_t index, float defaultValue);
// An int unchanged, a float truncated toward zero (limited to the int range); the default
// for a symbol or past the end.
int valueAsInt(const IsfValueList& values, std::size_t index, int defaultValue);
// A number counts as true from 0.5 on; the default for a symbol or past the end.
bool valueAsBool(const IsfValueList& values, std::size_t index, bool defaultValue);

// Copies the leading values into the stored list. A list is made (of int zeros) as long as
// the first values seen and never changes its length afterwards.
void storeIsfValues(IsfValueList& stored, const IsfValueList& values);

// A generic slot's value (0..1) placed into the range from min to max and kept inside it,
// whichever way round the range is given.
float paramValueInRange(const quenlark::foundation::live::DeviceParam& param, float min, float max);

// One entry of a "mapParam" list: the slot and what it drives (null for nothing) with the
// component of a colour or point.
struct IsfSlotMapping {
    int slot = 0;
    quenlark::foundation::Symbol target;
    int component = 0;
};

// Walks a "mapParam" list of (slot, "none") pairs and (slot, target, component) triples;
// entries with a slot outside 0..15, a target that is not text or a component that is not
// an int are skipped as the walk steps over them.
std::vector<IsfSlotMapping> parseSlotMappings(const IsfValueList& values);
