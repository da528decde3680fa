#pragma once
// Numbers at the start of a text (a picture name's code, a placement word's
// offset, a value the save record holds as text), read as atol and atof read
// them, but with a defined answer when there is none or it does not fit.
#include <string_view>

namespace kvr {

// The whole number the text starts with, after spaces and a sign; `fallback`
// when it starts with none or it does not fit in a long.
long leadingNumber(std::string_view text, long fallback = 0);

// The same for a decimal number ("12", "-2.5", "1e3").
double leadingDecimal(std::string_view text, double fallback = 0);

} // namespace kvr
