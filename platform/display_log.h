#pragma once
// Log lines of the display framework.
#include <string>

namespace plat {
void displayLog(const std::string& line);
}
