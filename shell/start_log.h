#pragma once
// The start-up log: a text field the chain appends lines to. It is drawn only
// in the web build (white 12-pixel lines in a 300 x 600 box).
#include <string>

#include "platform/display.h"

namespace plat {
class Engine;
}

class StartLog {
public:
    StartLog(plat::Engine* engine, bool drawn);
    void append(const std::string& line);
    void clear(); // empties the field
    const std::string& text() const { return text_; }
    // The field; nullptr unless drawn.
    const plat::ContainerPtr& field() const { return field_; }

private:
    void redraw();
    plat::Engine* engine_;
    std::string text_ = "LOG:";
    plat::ContainerPtr field_;
};
