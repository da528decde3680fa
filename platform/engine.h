#pragma once
// The display framework: roots over viewport rectangles, the frame step, touch
// routing and drawing through a backend renderer (SDL window or headless).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/atlas.h"
#include "platform/display.h"
#include "platform/frames.h"
#include "platform/tween.h"

namespace plat {

// Rows top .. top + page->height() - 1 of a picture file, as one page.
struct PageBand {
    std::shared_ptr<TexturePage> page;
    int top = 0;
};

// A picture file loading over several frames, a few rows at each step. A
// large file becomes several pages, each a band of whole rows that no region
// asked for crosses, so that no one step makes a large texture.
class PageLoad {
public:
    virtual ~PageLoad() = default;
    // Loads the next rows; true once finished.
    virtual bool step() = 0;
    // Once finished: the bands top to bottom, or none when it failed.
    virtual std::vector<PageBand> bands() = 0;
    // The looks of the regions asked for, in their order, once finished.
    virtual std::vector<PictureLook> looks() const = 0;
};

// A drawn frame's sprite list, kept (with the pages it draws from) to be
// drawn again by plain SDL calls.
class RecordedFrame {
public:
    virtual ~RecordedFrame() = default;
    virtual std::size_t size() const = 0;
};

// Drawing backend. The SDL backend draws into a window; the headless one only
// draws into an offscreen buffer when a screenshot is asked for.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual std::shared_ptr<TexturePage> loadPng(const std::string& path) = 0;
    // Loads a PNG rowsPerStep rows at a time into bands of about bandBytes,
    // finding the looks of the given regions on the way. Backends without
    // it load the file in one step, as one band.
    virtual std::unique_ptr<PageLoad> beginPng(const std::string& path, std::vector<Rect> regions, int rowsPerStep,
                                               std::size_t bandBytes);
    // The last atlas loaded, kept for a world restart in the same language.
    AtlasShelf& atlasShelf() { return shelf_; }
    // A line of UTF-8 text, drawn in rgba on a transparent page, px pixels high.
    virtual std::shared_ptr<TexturePage> renderText(const std::string& utf8, int px, std::uint32_t rgba) = 0;
    virtual int outputWidth() const = 0;
    virtual int outputHeight() const = 0;
    // Draws the whole tree of every root; with a path, also writes a PNG of the frame.
    virtual void drawFrame(const std::vector<std::shared_ptr<class Root>>& roots) = 0;
    virtual bool screenshot(const std::vector<std::shared_ptr<class Root>>& roots, const std::string& pngPath) = 0;
    // For comparisons: keep what each drawn frame asks of SDL (pictures and
    // quads, before any faster way of drawing them), and draw that list again
    // with one plain SDL call each. Backends without it keep nothing.
    virtual void recordSprites(bool on) { (void)on; }
    virtual std::size_t recordedSprites() const { return 0; }
    // With a path, also writes what it drew as a PNG (offscreen backends).
    virtual bool drawRecordedPlain(const std::string& pngPath = "") {
        (void)pngPath;
        return false;
    }
    // The recorded list, taken away to be drawn later by drawPlain.
    virtual std::unique_ptr<RecordedFrame> takeRecorded() { return nullptr; }
    virtual bool drawPlain(const RecordedFrame& frame) {
        (void)frame;
        return false;
    }
    // The same list drawn as a careful plain SDL program would: each scaled
    // picture copied once at the size it is drawn, opaque ones copied
    // unblended, one-colour stretches filled, and nothing drawn that a later
    // opaque picture covers. Its pixels may round differently from SDL's
    // scaled blends. The copies stay until another list is drawn this way.
    virtual bool drawCompetent(const RecordedFrame& frame) {
        (void)frame;
        return false;
    }
    // What the offscreen buffer holds, ARGB, row by row (empty where there is none).
    virtual std::vector<std::uint32_t> picture() const { return {}; }
    // How the last frame's pictures were drawn.
    struct DrawCounts {
        std::size_t plain = 0;       // scaled and blended by SDL as asked
        std::size_t unblended = 0;   // opaque: copied without blending
        std::size_t fills = 0;       // one colour: a fill
        std::size_t strips = 0;      // one colour past the edges: rows of its colour
        std::size_t scaled = 0;      // from a copy kept at the scale shown
        std::size_t hidden = 0;      // not drawn: under an opaque cover of the whole
                                     // target, or under a see-through one and kept as drawn
        std::size_t scaledBytes = 0; // memory the kept copies take
    };
    virtual DrawCounts drawCounts() const { return {}; }
    // A hash of what the offscreen buffer holds (0 where there is none).
    virtual std::uint64_t pictureHash() const { return 0; }

private:
    AtlasShelf shelf_;
};

// The top of one display tree, created over a viewport rectangle (in output
// pixels). Owns the tree's per-frame handlers and its tween clock.
class Root : public Container {
public:
    explicit Root(Rect viewport);
    const Rect& viewport() const { return viewport_; }
    FrameDispatcher& frames() { return frames_; }
    Juggler& juggler() { return juggler_; }
    void dispose() override; // tree, handlers and tweens
    ~Root() override;

private:
    Rect viewport_;
    FrameDispatcher frames_;
    Juggler juggler_;
};
using RootPtr = std::shared_ptr<Root>;

class Engine {
public:
    explicit Engine(std::unique_ptr<Renderer> renderer, double frameSeconds = 1.0 / 60.0);
    ~Engine();

    Renderer& renderer() { return *renderer_; }
    double frameSeconds() const { return frameSeconds_; }
    std::uint64_t frameCount() const { return frame_; }

    RootPtr createRoot(Rect viewport);
    void disposeRoot(const RootPtr& root);
    const std::vector<RootPtr>& roots() const { return roots_; }

    // Things run at the start of every frame before the roots' handlers
    // (service polls delivering network, audio and timer events).
    ListenerId addFramePoll(std::function<void()> fn);
    void removeFramePoll(ListenerId id);

    // Queue touches in output pixels; they are delivered at the next frame boundary.
    // A Began goes to the topmost touchable object under the point (roots later
    // in the list lie above earlier ones); Moved and Ended go to that same
    // object wherever the point is. A new Began ends an unfinished touch first.
    void touch(TouchPhase phase, double px, double py);
    // Sees every touch as it is queued (a session recorder); one watcher at a time.
    using TouchWatch = std::function<void(TouchPhase phase, double px, double py)>;
    void watchTouches(TouchWatch watch) { touchWatch_ = std::move(watch); }
    bool touchActive() const { return !touchTarget_.expired(); }
    // The object under a point in output pixels, as a Began would find it.
    DisplayObject* hitTest(double px, double py) const;

    // One frame: polls, queued touches, each root's per-frame handlers, tweens.
    void step();
    // Draws the current frame (SDL backend; headless draws nothing). A frame in
    // which nothing drawn changed since the last drawn one is skipped: the
    // window keeps showing what it shows.
    void draw();
    // The next draw() draws in full (the window was uncovered or resized).
    void invalidate() { drawn_ = 0; }
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    std::uint64_t framesSkipped() const { return framesSkipped_; }
    bool screenshot(const std::string& pngPath);

    // Text into a texture, for speech bubbles and the chat log.
    TexturePtr textTexture(const std::string& utf8, int px, std::uint32_t rgba = 0xFFFFFFFF);

private:
    void deliverTouch(TouchPhase phase, Point p);
    std::unique_ptr<Renderer> renderer_;
    double frameSeconds_;
    std::uint64_t frame_ = 0;
    std::vector<RootPtr> roots_;
    FrameDispatcher polls_;
    struct PendingTouch {
        TouchPhase phase;
        Point p;
    };
    std::vector<PendingTouch> pending_;
    TouchWatch touchWatch_;
    std::weak_ptr<DisplayObject> touchTarget_; // the one active touch
    std::weak_ptr<Root> touchRoot_;            // the root it began on
    Point lastTouch_;                          // in output pixels
    std::uint64_t drawn_ = 0;                  // drawChanges() at the last drawn frame
    std::uint64_t framesDrawn_ = 0, framesSkipped_ = 0;
};

} // namespace plat
