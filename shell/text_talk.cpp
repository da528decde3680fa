/*
 * Draws the chat input and the log as wrapped lines of text pictures, and turns keyboard callbacks
 * into edits of the field. BulidTalk() has to run first, as the other steps use the containers it
 * makes. texttalkinput() then hooks the tap and the keyboard, and the tap gives focus, without
 * which typed(), erased() and composed() do nothing. Edits pass through input() to the save record
 * and on to drawInput(), while setLog() and drags reach drawLog() through scrollBy(). Both halves
 * measure with format_ and the width cache.
 */
#include "shell/text_talk.h"

#include <algorithm>
#include <cmath>

#include "online/talk_wire.h"
#include "registry/save_keys.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kComposing = 0xFFE08AFF; // the input method's text, not yet typed

double number(const plat::SaveRecord* so, const char* key, double fallback) {
    return so ? so->get(key).number(fallback) : fallback;
}

} // namespace

TEXTTalk::TEXTTalk(plat::Engine& engine, plat::TextInput& keyboard) : engine_(engine), keyboard_(keyboard) {}

TEXTTalk::~TEXTTalk() {
    // The callbacks capture `this` and the keyboard is only borrowed, so they are cleared before
    // this object goes.
    keyboard_.onText = nullptr;
    keyboard_.onComposition = nullptr;
    keyboard_.onBackspace = nullptr;
    if (keyboard_.active()) keyboard_.stop();
}

void TEXTTalk::readFormat() {
    const plat::SaveRecord* s = so.get();
    // The lower limits keep a zero or tiny scale from giving empty text: 1.5 gives 18 pixels,
    // while 0.1 gives 1.2, rounded to 1.
    format_.t = std::max(0.1, number(s, kvr::keys::t, 1));
    format_.px = std::max(1, static_cast<int>(std::lround(12 * format_.t)));
    auto probe = engine_.renderer().renderText("Ag", format_.px, kWhite);
    format_.lineHeight = probe ? probe->height() : format_.px * 1.2;
    // Cached widths belong to the old pixel size.
    widths_.clear();
}

void TEXTTalk::BulidTalk(plat::Container& overlay) {
    overlay_ = &overlay;
    readFormat();
    const double t = format_.t;
    // The input field: 180 x 110, at x 48.
    text_ = std::make_shared<plat::Container>();
    text_->name = "texttalktext";
    text_->x = 48 * t;
    // The transparent quad takes taps over the whole field, even where there is no text; the lines
    // above it are not touchable.
    textHit_ = std::make_shared<plat::Quad>(180 * t, 110 * t, 0xFFFFFF00);
    text_->addChild(textHit_);
    textLines_ = std::make_shared<plat::Container>();
    textLines_->touchable = false;
    text_->addChild(textLines_);
    caret_ = std::make_shared<plat::Quad>(std::max(1.0, t), format_.lineHeight, kWhite);
    caret_->touchable = false;
    caret_->visible = false;
    text_->addChild(caret_);
    // The chat log: 288 x 232, read-only, scrolled by a drag.
    logtxt_ = std::make_shared<plat::Container>();
    logtxt_->name = "texttalklog";
    logHit_ = std::make_shared<plat::Quad>(288 * t, 232 * t, 0xFFFFFF00);
    logtxt_->addChild(logHit_);
    logLinesLayer_ = std::make_shared<plat::Container>();
    logLinesLayer_->touchable = false;
    logtxt_->addChild(logLinesLayer_);
    dragId_ = logHit_->onTouch([this](plat::TouchEvent& ev) {
        const double y = ev.global.y;
        if (ev.phase == plat::TouchPhase::Began) {
            dragging_ = true;
            dragY_ = y;
        } else if (dragging_) {
            // Only whole lines scroll, and the rest of the movement stays in dragY_. With 14-pixel
            // lines, a drag of 30 up scrolls 2 lines, moves dragY_ by 28 and keeps 2 for the next
            // event.
            const long lines = static_cast<long>((dragY_ - y) / format_.lineHeight);
            if (lines != 0) {
                scrollBy(lines);
                dragY_ -= static_cast<double>(lines) * format_.lineHeight;
            }
            if (ev.phase == plat::TouchPhase::Ended) dragging_ = false;
        }
        ev.stopped = true;
    });
    // Input first, the log above it.
    overlay.addChild(text_);
    overlay.addChild(logtxt_);
}

std::size_t TEXTTalk::visibleLines() const {
    const double h = 232 * format_.t;
    // Partly visible lines don't count: 232 / 14 gives 16. At least one line is reported, however
    // large the font.
    return std::max<std::size_t>(1, static_cast<std::size_t>(h / std::max(1.0, format_.lineHeight)));
}

void TEXTTalk::texttalkinput() {
    if (!overlay_) return;
    readFormat();
    const plat::SaveRecord* s = so.get();
    const double t = format_.t;
    const double fwidth = number(s, kvr::keys::fwidth, 360 * t);
    const double fheight = number(s, kvr::keys::fheight, 640 * t);
    const double rh = number(s, kvr::keys::rh, 0);
    // 1. Just below the cancel button's top, and the log under the dialog;
    // the overlay's origin is the screen's top, the game area's rh lower.
    double inputY = number(s, kvr::keys::texttalk, 0) + 2 * t;
    double logY = (fheight + 138 * t) / 2 - 110 * t + 4 * t;
    // Only narrow screens add rh: 360 by 640 gives 0.5625 and does, 400 by 640 gives 0.625 and
    // does not.
    if (fwidth / fheight < 0.57) {
        inputY += rh;
        logY += rh;
    }
    text_->y = inputY;
    logtxt_->x = (fwidth - 296 * t) / 2 + 4 * t;
    logtxt_->y = logY;
    // 2, 3.
    if (so) so->set(kvr::keys::text, "");
    const bool chn = s && s->get(kvr::keys::chn).text() == "chn";
    field_ = chn ? "点击这里输入" : "click here to input";
    placeholder_ = true;
    composing_.clear();
    if (so) so->flush();
    drawInput();
    drawLog();
    // 4.
    overlay_->visible = true;
    listen(true);
}

void TEXTTalk::texttalkend() {
    if (overlay_) overlay_->visible = false;
    // Focus has to go before the redraw below, or the caret would be drawn again.
    listen(false);
    composing_.clear();
    drawInput();
}

void TEXTTalk::listen(bool on) {
    // Removing the old handler first leaves one tap handler at most, however often this is called.
    if (tapId_) {
        textHit_->removeTouch(tapId_);
        tapId_ = 0;
    }
    tapListening_ = false;
    if (!on) {
        focused_ = false;
        keyboard_.onText = nullptr;
        keyboard_.onComposition = nullptr;
        keyboard_.onBackspace = nullptr;
        keyboard_.stop();
        return;
    }
    tapListening_ = true;
    tapId_ = textHit_->onTouch([this](plat::TouchEvent& ev) {
        ev.stopped = true;
        if (ev.phase == plat::TouchPhase::Ended && tapListening_) InputEvent();
    });
    keyboard_.onText = [this](const std::string& s) { typed(s); };
    keyboard_.onComposition = [this](const std::string& s) { composed(s); };
    keyboard_.onBackspace = [this] { erased(); };
}

void TEXTTalk::InputEvent() {
    if (!tapListening_) return;
    // Later taps do nothing until texttalkinput() listens again.
    tapListening_ = false;
    if (tapId_) {
        textHit_->removeTouch(tapId_);
        tapId_ = 0;
    }
    field_ = " ";
    placeholder_ = false;
    focused_ = true;
    const plat::Rect area = text_->boundsOnScreen();
    keyboard_.start(area);
    drawInput();
}

void TEXTTalk::input() {
    if (so) {
        so->set(kvr::keys::text, field_);
        so->flush();
    }
    drawInput();
}

void TEXTTalk::typed(const std::string& utf8) {
    if (!focused_) return;
    composing_.clear();
    // The limit counts code points, not bytes, and includes the leading blank, so 29 more fit
    // after the first tap.
    std::size_t count = kvr::talk::pointCount(field_);
    bool changed = false;
    for (const std::string& cp : kvr::talk::codePoints(kvr::talk::drawable(utf8, kMaxChars))) {
        if (count >= kMaxChars) break;
        field_ += cp;
        ++count;
        changed = true;
    }
    // Even when nothing was added, the composition was cleared and must vanish from the screen;
    // the record needs no write then.
    if (changed) input();
    else drawInput();
}

void TEXTTalk::erased() {
    if (!focused_ || field_.empty()) return;
    if (!composing_.empty()) return; // the input method edits its own text
    // Working on code points removes a whole character, where dropping one byte would split a
    // Chinese one.
    auto points = kvr::talk::codePoints(field_);
    points.pop_back();
    field_.clear();
    for (const auto& p : points) field_ += p;
    input();
}

void TEXTTalk::composed(const std::string& utf8) {
    if (!focused_) return;
    // The composition stays out of field_ and the record until typed() delivers the final text.
    composing_ = kvr::talk::drawable(utf8, kMaxChars);
    drawInput();
}

void TEXTTalk::setLog(const std::string& text) {
    std::string s = text;
    if (s.size() > kMaxLogBytes) {
        // The newest lines are kept.
        s = s.substr(s.size() - kMaxLogBytes);
        // The cut can land inside a line or a character, so the rest of that line is dropped too.
        // If no newline follows, the cut text is kept as it is.
        const auto nl = s.find('\n');
        if (nl != std::string::npos) s = s.substr(nl + 1);
    }
    log_ = kvr::talk::drawable(s, kMaxLogBytes, true);
    // Wrapping depends on the scale and the character widths, so the format is refreshed first.
    readFormat();
    logLines_.clear();
    std::size_t from = 0;
    while (from <= log_.size()) {
        std::size_t end = log_.find('\n', from);
        if (end == std::string::npos) end = log_.size();
        const std::string line = log_.substr(from, end - from);
        // Blank lines inside the log are kept, but a final newline adds none: "a\n\nb\n" gives
        // "a", an empty line and "b".
        if (!(end == log_.size() && line.empty())) {
            auto wrapped = wrap(line, 288 * format_.t);
            logLines_.insert(logLines_.end(), wrapped.begin(), wrapped.end());
        }
        from = end + 1;
    }
    scrollBy(2);
}

void TEXTTalk::scrollBy(long lines) {
    const std::size_t shown = visibleLines();
    // With 20 lines and 16 visible the last start is 4, so 3 + 2 ends at 4. A log that fits, or
    // has become shorter, is pulled back by the same clamp.
    const long most = logLines_.size() > shown ? static_cast<long>(logLines_.size() - shown) : 0;
    const long next = std::clamp(static_cast<long>(scroll_) + lines, 0L, most);
    scroll_ = static_cast<std::size_t>(next);
    drawLog();
}

double TEXTTalk::widthOf(const std::string& cp) {
    auto it = widths_.find(cp);
    if (it != widths_.end()) return it->second;
    auto page = engine_.renderer().renderText(cp, format_.px, kWhite);
    // A character that can't be rendered counts as one font size wide.
    const double w = page ? page->width() : format_.px;
    widths_.emplace(cp, w);
    return w;
}

// Word wrap: a line breaks after its last blank that fits, or else before
// the character that does not fit (Chinese has no blanks).
std::vector<std::string> TEXTTalk::wrap(const std::string& text, double width) {
    std::vector<std::string> out;
    std::vector<std::string> cur;
    double w = 0;
    for (const std::string& cp : kvr::talk::codePoints(text)) {
        const double cw = widthOf(cp);
        // A line takes at least one character, even one wider than the field, so no empty line is
        // split off.
        if (!cur.empty() && w + cw > width) {
            std::size_t cut = cur.size();
            // The search stops before index 0, so a lone leading blank is not split off. With room
            // for four equal characters, "ab cd" overflows at "d", cuts after the blank and gives
            // "ab " and "cd".
            for (std::size_t i = cur.size(); i-- > 1;)
                if (cur[i] == " ") {
                    cut = i + 1;
                    break;
                }
            std::string line;
            for (std::size_t i = 0; i < cut; ++i) line += cur[i];
            out.push_back(line);
            cur.erase(cur.begin(), cur.begin() + static_cast<long>(cut));
            w = 0;
            for (const auto& c : cur) w += widthOf(c);
        }
        cur.push_back(cp);
        w += cw;
    }
    std::string line;
    for (const auto& c : cur) line += c;
    // Empty text still gives one empty line, which setLog() needs for blank log lines.
    out.push_back(line);
    return out;
}

void TEXTTalk::drawInput() {
    if (!textLines_) return;
    textLines_->removeChildren();
    const double width = 180 * format_.t;
    const std::string all = field_ + composing_;
    inputLines_ = wrap(all, width);
    // Which code points are the composition's, to colour them apart.
    const std::size_t typedPoints = kvr::talk::pointCount(field_);
    // wrap() drops no characters, not even blanks, so counting across the lines shows where typed
    // text ends and the composition begins.
    std::size_t seen = 0;
    double y = 0, caretX = 0, caretY = 0;
    bool caretSet = false;
    // Only full rows are drawn: 110 / 14 gives 7, and further lines are left out.
    const std::size_t rows =
        std::max<std::size_t>(1, static_cast<std::size_t>(110 * format_.t / std::max(1.0, format_.lineHeight)));
    for (std::size_t li = 0; li < inputLines_.size() && li < rows; ++li) {
        std::string typedPart, composingPart;
        for (const auto& p : kvr::talk::codePoints(inputLines_[li])) {
            if (seen++ < typedPoints) typedPart += p;
            else composingPart += p;
        }
        double x = 0;
        auto put = [&](const std::string& s, std::uint32_t rgba) {
            if (s.empty()) return;
            auto pic = std::make_shared<plat::Picture>(engine_.textTexture(s, format_.px, rgba));
            pic->x = x;
            pic->y = y;
            pic->touchable = false;
            textLines_->addChild(pic);
            x += pic->width();
            if (rgba == kComposing) {
                auto underline = std::make_shared<plat::Quad>(pic->width(), std::max(1.0, format_.t), rgba);
                underline->x = pic->x;
                underline->y = y + format_.lineHeight - underline->quadHeight;
                underline->touchable = false;
                textLines_->addChild(underline);
            }
        };
        // put() moves x along, so the typed part goes first and the caret is placed before the
        // composition is drawn.
        put(typedPart, kWhite);
        // The caret stands where the typed text ends.
        if (!caretSet && seen >= typedPoints) {
            caretX = x;
            caretY = y;
            caretSet = true;
        }
        put(composingPart, kComposing);
        y += format_.lineHeight;
    }
    caret_->x = caretX;
    caret_->y = caretY;
    caret_->visible = focused_;
}

void TEXTTalk::drawLog() {
    if (!logLinesLayer_) return;
    logLinesLayer_->removeChildren();
    const std::size_t shown = visibleLines();
    double y = 0;
    for (std::size_t i = scroll_; i < logLines_.size() && i < scroll_ + shown; ++i) {
        // An empty line needs no picture but still moves y down by one line.
        if (!logLines_[i].empty()) {
            auto pic = std::make_shared<plat::Picture>(engine_.textTexture(logLines_[i], format_.px, kWhite));
            pic->y = y;
            pic->touchable = false;
            logLinesLayer_->addChild(pic);
        }
        y += format_.lineHeight;
    }
}
