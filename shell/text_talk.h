#pragma once
// The host's native text input and chat log, laid over the game world in the
// host's overlay: the chat line is typed into `text` (through the platform's
// text input, with the input method's composition shown inline) and the log
// `logtxt` scrolls through `talktot`. They talk to the game only through the
// save record (`input`, `text`, `texttalk`, `talktot`).
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display.h"
#include "platform/services.h"

class TEXTTalk {
public:
    TEXTTalk(plat::Engine& engine, plat::TextInput& keyboard);
    ~TEXTTalk();
    TEXTTalk(const TEXTTalk&) = delete;
    TEXTTalk& operator=(const TEXTTalk&) = delete;

    std::shared_ptr<plat::SaveRecord> so; // the host's record

    // Sets both fields up and adds them to the overlay (once, before the world).
    void BulidTalk(plat::Container& overlay);
    // Places and shows the fields with the placeholder (`input` 1).
    void texttalkinput();
    // Hides them (`input` 2); the typed text stays until the next show.
    void texttalkend();
    // The whole log text: set, formatted, scrolled on by two lines.
    void setLog(const std::string& text);

    // The first tap on the input field: the placeholder gives way to a blank
    // and the keyboard starts.
    void InputEvent();
    // A change typed by the player: `text` := the field's whole text.
    void input();

    // ---- What the fields hold ----
    const std::string& fieldText() const { return field_; }
    const std::string& composition() const { return composing_; }
    bool shown() const { return overlay_ && overlay_->visible; }
    bool focused() const { return focused_; }
    const std::string& logText() const { return log_; }
    // Wrapped lines of the log, the first one shown and how many fit.
    const std::vector<std::string>& logLines() const { return logLines_; }
    std::size_t scrollLine() const { return scroll_; }
    std::size_t visibleLines() const;
    // Wrapped lines of the input field as drawn (composition included).
    const std::vector<std::string>& inputLines() const { return inputLines_; }

    const plat::ContainerPtr& textField() const { return text_; }
    const plat::ContainerPtr& logField() const { return logtxt_; }

    // The field's limit, counting the blank the first tap leaves.
    static constexpr std::size_t kMaxChars = 30;
    static constexpr std::size_t kMaxLogBytes = 64 * 1024;

    // Scrolls the log by whole lines (a drag on it); clamped.
    void scrollBy(long lines);

private:
    struct Format {
        double t = 1;
        int px = 12;
        double lineHeight = 14;
    };
    void readFormat();
    double widthOf(const std::string& codePoint);
    std::vector<std::string> wrap(const std::string& text, double width);
    void drawInput();
    void drawLog();
    void listen(bool on);
    void typed(const std::string& utf8);
    void erased();
    void composed(const std::string& utf8);

    plat::Engine& engine_;
    plat::TextInput& keyboard_;
    plat::Container* overlay_ = nullptr;
    plat::ContainerPtr text_, logtxt_;
    plat::ContainerPtr textLines_, logLinesLayer_;
    plat::QuadPtr textHit_, logHit_, caret_;
    Format format_;
    std::unordered_map<std::string, double> widths_;
    std::string field_, composing_, log_;
    std::vector<std::string> inputLines_, logLines_;
    std::size_t scroll_ = 0;
    bool placeholder_ = false;
    bool tapListening_ = false;
    bool focused_ = false;
    double dragY_ = 0;
    bool dragging_ = false;
    plat::ListenerId tapId_ = 0, dragId_ = 0;
};
