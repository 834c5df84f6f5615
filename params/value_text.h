#pragma once

// Parameter values as text, for velcon-cli and scripts: numbers in decimal, texts as they are.

#include <string>

#include "params/catalogue.h"
#include "params/parameter_store.h"

namespace params {

std::string FormatValue(const ParamDef& def, const ParameterStore& store);

// Checks text against the parameter's kind and range and stores it in the current copy.
// Returns false with *error set (and changes nothing) when the value does not fit.
bool SetValueFromText(ParameterStore& store, const ParamDef& def, const std::string& text,
                      std::string* error);

// "0..1", "0..999", "1200|2400|...", "text <= 19", for listings.
std::string RangeText(const ParamDef& def);

}  // namespace params
