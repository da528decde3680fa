#pragma once
// The game record and every layout it is made of.
#include <string>
#include <vector>

// A number kept as scrambled digit codes (see SysFigure).
using ScrambledNumber = std::vector<std::string>;
