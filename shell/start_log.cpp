/*
 * Gathers text and shows its last lines as a column of pictures, rebuilt on each change. Without
 * `drawn` there is no container, and the text only gathers. Line breaks must come from the caller,
 * as append() adds none.
 */
#include "shell/start_log.h"

#include <vector>

#include "platform/engine.h"

StartLog::StartLog(plat::Engine* engine, bool drawn) : engine_(engine) {
    if (drawn) {
        field_ = std::make_shared<plat::Container>();
        field_->name = "startlog";
        field_->touchable = false;
        redraw();
    }
}

void StartLog::append(const std::string& line) {
    text_ += line;
    redraw();
}

void StartLog::clear() {
    text_.clear();
    redraw();
}

void StartLog::redraw() {
    if (!field_ || !engine_) return;
    field_->removeChildren();
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text_) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // An unfinished last line is shown too.
    if (!cur.empty()) lines.push_back(cur);
    const int lineHeight = 14;
    // 600 / 14 gives 42 lines, so with 100 lines drawing starts at index 58.
    const std::size_t maxLines = 600 / lineHeight;
    std::size_t first = lines.size() > maxLines ? lines.size() - maxLines : 0;
    double y = 0;
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (!lines[i].empty()) {
            auto tex = engine_->textTexture(lines[i], 12, 0xFFFFFFFF);
            if (tex) {
                auto pic = std::make_shared<plat::Picture>(tex);
                pic->y = y;
                pic->touchable = false;
                if (pic->width() > 300) pic->setWidth(300);
                field_->addChild(pic);
            }
        }
        // Empty lines get no picture but still take up their height.
        y += lineHeight;
    }
}
