/*
 * Puts a ReplayPlatform in front of a real platform, so that host events, typed text and web
 * replies go through hooks that either note them or supply them. ReplayRecorder stamps each noted
 * event with the engine's frame count and appends it to one list, into which touches watched on
 * the engine also go. ReplayPlayer walks such a list: feed() gives the game what is due, and the
 * engine then steps. Web replies take another path, waiting inside ScriptedHttp until the game
 * asks for their address. The save record links the two sides: it is read before the recorded game
 * starts and written back before the played one does.
 */
#include "shell/replay_session.h"

#include <algorithm>

#include "registry/save_keys.h"
#include "shell/kelvoran.h"

namespace kvr {

namespace {

// Web requests passed through, every reply noted with its frame.
class RecordingHttp final : public plat::Http {
public:
    RecordingHttp(plat::Http& inner, std::function<void(ReplayEvent)> note) : inner_(inner), note_(std::move(note)) {}
    std::uint64_t get(const std::string& url, Done done) override { return inner_.get(url, noting(url, false, done)); }
    std::uint64_t head(const std::string& url, Done done) override { return inner_.head(url, noting(url, true, done)); }
    void cancel(std::uint64_t request) override { inner_.cancel(request); }
    void cancelAll() override { inner_.cancelAll(); }
    void poll() override { inner_.poll(); }
    void setLimits(const plat::HttpLimits& limits) override { inner_.setLimits(limits); }

private:
    // Wraps the caller's callback so the reply is noted on its way through. The address is
    // captured by value, because the reference passed in need not live until the reply comes.
    Done noting(const std::string& url, bool head, Done done) {
        return [this, url, head, done = std::move(done)](const plat::HttpResult& r) {
            ReplayEvent e;
            e.kind = ReplayEvent::Kind::Reply;
            e.url = url;
            e.head = head;
            e.reply = r;
            // Noted before the caller hears of it, so whatever the callback sets off is recorded
            // after the reply that caused it.
            note_(std::move(e));
            if (done) done(r);
        };
    }
    plat::Http& inner_;
    std::function<void(ReplayEvent)> note_;
};

// Every request answered by the replay's first unused reply to the same
// address, at the frame it came in the session (or at the next poll when that
// has passed); a request the session never made fails at the next poll.
class ScriptedHttp final : public plat::Http {
public:
    // Copies the replies in list order, which the player has sorted by frame, each with its own
    // used mark. The frame poll delivers due replies without the host having to call poll().
    ScriptedHttp(plat::Engine& engine, const std::vector<ReplayEvent>& events) : engine_(engine) {
        for (const auto& e : events)
            if (e.kind == ReplayEvent::Kind::Reply) replies_.push_back({e, false});
        poll_ = engine_.addFramePoll([this] { poll(); });
    }
    // The poll callback holds this object, so it has to be off the engine before the object goes.
    ~ScriptedHttp() override { engine_.removeFramePoll(poll_); }
    std::uint64_t get(const std::string& url, Done done) override { return ask(url, false, std::move(done)); }
    std::uint64_t head(const std::string& url, Done done) override { return ask(url, true, std::move(done)); }
    void cancel(std::uint64_t request) override {
        std::erase_if(pending_, [&](const Pending& p) { return p.id == request; });
    }
    void cancelAll() override { pending_.clear(); }
    // Due requests are moved out of the list before a callback runs. A callback may call get() or
    // cancel(), which change pending_ and would break the iteration.
    void poll() override {
        const std::uint64_t now = engine_.frameCount();
        std::vector<Pending> due;
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->frame <= now) {
                due.push_back(std::move(*it));
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& p : due)
            if (p.done) p.done(p.result);
    }

private:
    std::uint64_t ask(const std::string& url, bool head, Done done) {
        // The earliest answer is one frame after the request, so a callback does not run inside
        // get() or head(). The error set next stands unless a recorded reply is found.
        Pending p{next_++, engine_.frameCount() + 1, {}, std::move(done)};
        p.result.error = "no reply in the replay";
        for (auto& r : replies_) {
            // GET and HEAD replies to one address are kept apart, and a used reply is skipped: two
            // GETs of the same address receive its first and second recorded replies in turn.
            if (r.used || r.event.url != url || r.event.head != head) continue;
            r.used = true;
            p.result = r.event.reply;
            // A request made at frame 299 for a reply recorded at 302 waits until 302; the same
            // request made at 310 is answered at 311.
            p.frame = std::max(p.frame, r.event.frame);
            break;
        }
        pending_.push_back(std::move(p));
        return pending_.back().id;
    }
    struct Reply {
        ReplayEvent event;
        bool used;
    };
    struct Pending {
        std::uint64_t id;
        std::uint64_t frame;
        plat::HttpResult result;
        Done done;
    };
    plat::Engine& engine_;
    std::vector<Reply> replies_;
    std::vector<Pending> pending_;
    std::uint64_t next_ = 1;
    plat::ListenerId poll_ = 0;
};

} // namespace

// Everything of the inner platform, with its own life cycle, text input and
// web requests in front of the inner ones. While `heard` is set, the inner
// platform's host events and typed text reach the game (and `note` when
// recording); else they are dropped (a replay plays).
class ReplayPlatform final : public plat::Platform {
public:
    // `replies` chooses the mode: null records through `note`, anything else plays from the list.
    // The hooks set here take over those of the inner life cycle and text input, so the inner
    // platform's events arrive here first.
    ReplayPlatform(plat::Platform& inner, std::function<void(ReplayEvent)> note,
                   const std::vector<ReplayEvent>* replies)
        : inner_(inner), lifecycle_(inner.lifecycle()), text_(inner.textInput()), note_(std::move(note)) {
        if (replies) http_ = std::make_unique<ScriptedHttp>(inner.engine(), *replies);
        else http_ = std::make_unique<RecordingHttp>(inner.http(), note_);
        heard = !replies;
        plat::Lifecycle& life = inner.lifecycle();
        life.onActiveChanged = [this](bool active) {
            if (!heard) return;
            // Noted before the game reacts, so that events caused by the change follow it in the
            // recording.
            host(active ? ReplayEvent::Kind::Foreground : ReplayEvent::Kind::Background);
            lifecycle_.notifyActive(active);
        };
        life.onBackKey = [this] {
            // While unheard, the back key is answered with false and the game is not asked;
            // otherwise the game's own answer goes back to the host.
            if (!heard) return false;
            host(ReplayEvent::Kind::Back);
            return lifecycle_.notifyBack();
        };
        plat::TextInput& text = inner.textInput();
        text.onText = [this](const std::string& t) {
            if (!heard) return;
            ReplayEvent e;
            e.kind = ReplayEvent::Kind::Text;
            e.name = t;
            noteEvent(std::move(e));
            if (text_.onText) text_.onText(t);
        };
        text.onComposition = [this](const std::string& t) {
            if (heard && text_.onComposition) text_.onComposition(t);
        };
        text.onBackspace = [this] {
            if (heard && text_.onBackspace) text_.onBackspace();
        };
    }
    // The hooks hold this object, so they are emptied before it is destroyed; the inner platform
    // may live longer and go on raising events.
    ~ReplayPlatform() override {
        plat::Lifecycle& life = inner_.lifecycle();
        life.onActiveChanged = nullptr;
        life.onBackKey = nullptr;
        plat::TextInput& text = inner_.textInput();
        text.onText = nullptr;
        text.onComposition = nullptr;
        text.onBackspace = nullptr;
    }

    plat::Engine& engine() override { return inner_.engine(); }
    plat::SaveStore& saves() override { return inner_.saves(); }
    plat::Audio& audio() override { return inner_.audio(); }
    plat::Http& http() override { return *http_; }
    plat::Network& network() override { return inner_.network(); }
    plat::Browser& browser() override { return inner_.browser(); }
    plat::Lifecycle& lifecycle() override { return lifecycle_; }
    plat::Random& random() override { return inner_.random(); }
    plat::AdNetwork1& adNetwork1() override { return inner_.adNetwork1(); }
    plat::AdNetwork2& adNetwork2() override { return inner_.adNetwork2(); }
    plat::Leaderboard& leaderboard() override { return inner_.leaderboard(); }
    plat::TextInput& textInput() override { return text_; }
    const plat::PlatformOptions& options() const override { return inner_.options(); }
    const std::vector<plat::PlayRecord>* playLog() const override { return inner_.playLog(); }
    const std::vector<std::string>* openedUrls() const override { return inner_.openedUrls(); }
    plat::ScriptedAds* scriptedAds() override { return inner_.scriptedAds(); }
    plat::ScriptedTextInput* textScript() override { return inner_.textScript(); }
    void run(std::function<void()> frame) override { inner_.run(std::move(frame)); }

    // The game's side: the hooks the host sets, called by the replay or by the inner platform.
    class Life final : public plat::Lifecycle {
    public:
        explicit Life(plat::Lifecycle& inner) : inner_(inner) {}
        void keepAwake(bool on) override { inner_.keepAwake(on); }
        bool keptAwake() const override { return inner_.keptAwake(); }
        std::string systemLanguage() const override { return inner_.systemLanguage(); }

    private:
        plat::Lifecycle& inner_;
    };
    class Text final : public plat::TextInput {
    public:
        explicit Text(plat::TextInput& inner) : inner_(inner) {}
        void start(const plat::Rect& area) override { inner_.start(area); }
        void stop() override { inner_.stop(); }
        bool active() const override { return inner_.active(); }

    private:
        plat::TextInput& inner_;
    };

    // The player calls these two directly, past the `heard` test, which holds back only what comes
    // from the inner platform.
    Life& gameLifecycle() { return lifecycle_; }
    Text& gameText() { return text_; }
    // The constructor sets it by mode; ReplayPlayer::feed() turns it on once the session has
    // finished.
    bool heard = true;

private:
    void host(ReplayEvent::Kind kind) {
        ReplayEvent e;
        e.kind = kind;
        noteEvent(std::move(e));
    }
    void noteEvent(ReplayEvent e) {
        // Empty when playing, so events heard after the replay's end reach the game without being
        // noted.
        if (note_) note_(std::move(e));
    }

    plat::Platform& inner_;
    Life lifecycle_;
    Text text_;
    std::function<void(ReplayEvent)> note_;
    std::unique_ptr<plat::Http> http_;
};

namespace {

// Bounds moved by the viewport's corner, to compare with touch points: with the viewport at x 40,
// a control at 100 is found at 140. An object without a root keeps its bounds as they are.
plat::Rect onScreen(const plat::DisplayObject& o) {
    plat::Rect b = o.boundsOnScreen();
    if (plat::Root* r = o.root()) {
        b.x += r->viewport().x;
        b.y += r->viewport().y;
    }
    return b;
}

// Looks in img() first and in sparr() only when that has nothing, so an img() entry wins where
// both hold the name. Recorder and player share this lookup, which makes a recorded name lead to
// the same control again.
plat::DisplayObject* named(Kelvoran* host, const std::string& name) {
    World* w = host ? host->world() : nullptr;
    if (!w || name.empty()) return nullptr;
    if (auto* o = w->img()[name]) return o;
    return w->sparr()[name];
}

} // namespace

// ---- Recording ----

ReplayRecorder::ReplayRecorder(plat::Platform& inner, Replay header) : inner_(inner), replay_(std::move(header)) {
    // Events and save in the header are dropped; its other fields are kept. The save is read here,
    // before the host can change it, and an empty record leaves it unset, the mark of a fresh
    // folder.
    replay_.events.clear();
    replay_.save.reset();
    auto record = inner_.saves().open(saveRecordName(replay_.build));
    if (record && !record->values().empty()) replay_.save = record->values();
    platform_ = std::make_unique<ReplayPlatform>(
        inner_, [this](ReplayEvent e) { add(std::move(e)); }, nullptr);
    inner_.engine().watchTouches([this](plat::TouchPhase p, double x, double y) { onTouch(p, x, y); });
}

// The watcher holds this recorder and must not outlast it.
ReplayRecorder::~ReplayRecorder() { inner_.engine().watchTouches(nullptr); }

plat::Platform& ReplayRecorder::platform() { return *platform_; }

void ReplayRecorder::add(ReplayEvent e) {
    // The one place where a recorded event gets its frame; whatever the caller had set is
    // overwritten. Appending at the current count keeps the list in frame order.
    e.frame = inner_.engine().frameCount();
    replay_.events.push_back(std::move(e));
    changed_ = true;
}

void ReplayRecorder::checkpoint(const std::string& name) {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Checkpoint;
    e.name = name;
    add(std::move(e));
}

// The end frame is set on the copy only, so recording can go on afterwards and be asked for again.
Replay ReplayRecorder::replay() const {
    Replay r = replay_;
    r.frames = inner_.engine().frameCount();
    return r;
}

// Asking clears the mark: a second call with nothing new in between gives false.
bool ReplayRecorder::changedSinceLastAsked() {
    const bool c = changed_;
    changed_ = false;
    return c;
}

// Climbs from the object hit to the nearest button, since the hit may be a picture or label inside
// it. That button alone decides; buttons further up are not tried.
std::string ReplayRecorder::buttonAt(double x, double y) const {
    for (plat::DisplayObject* o = inner_.engine().hitTest(x, y); o; o = o->parent()) {
        if (!dynamic_cast<plat::Button*>(o)) continue;
        // The name must lead back to this very button. One with no name, or a name that finds
        // another object, gives an empty string, and the touch is kept by its points.
        return named(host_, o->name) == o ? o->name : std::string();
    }
    return {};
}

void ReplayRecorder::onTouch(plat::TouchPhase phase, double x, double y) {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Touch;
    e.phase = phase;
    e.x = x;
    e.y = y;
    if (phase == plat::TouchPhase::Began) {
        add(e);
        // Kept as an index, not a reference: replies or text may be appended during the touch and
        // move the list's storage.
        beganAt_ = replay_.events.size() - 1;
        beganOn_ = buttonAt(x, y);
        moved_ = false;
        return;
    }
    if (phase == plat::TouchPhase::Moved) {
        // A single Moved is enough to keep the touch by its points, however short the distance.
        moved_ = true;
        add(e);
        return;
    }
    // Ended: a touch that stayed on one named button becomes a tap on its name.
    const std::size_t began = beganAt_;
    beganAt_ = SIZE_MAX;
    if (began != SIZE_MAX && !moved_ && !beganOn_.empty()) {
        // Looked up afresh, as the button may have gone or moved since the touch began; the end
        // point is tested against where it is now.
        plat::DisplayObject* b = named(host_, beganOn_);
        if (b && onScreen(*b).contains(x, y)) {
            // The Began event is rewritten in place and no Ended is added, so the tap stands at
            // the frame it began. Began at 250 and ended at 253 gives a hold of 3; both in one
            // frame gives 1.
            ReplayEvent& tap = replay_.events[began];
            const std::uint64_t now = inner_.engine().frameCount();
            tap.kind = ReplayEvent::Kind::Tap;
            tap.name = beganOn_;
            tap.hold = static_cast<int>(std::max<std::uint64_t>(1, now - tap.frame));
            // Set by hand, because this change does not go through add().
            changed_ = true;
            return;
        }
    }
    add(e);
}

// ---- Playing ----

ReplayPlayer::ReplayPlayer(plat::Platform& inner, Replay replay) : inner_(inner), replay_(std::move(replay)) {
    // feed() stops at the first event not yet due, so the list must be in frame order. The stable
    // sort leaves events of one frame in the order they were recorded.
    std::stable_sort(replay_.events.begin(), replay_.events.end(),
                     [](const ReplayEvent& a, const ReplayEvent& b) { return a.frame < b.frame; });
    if (replay_.save) {
        auto record = inner_.saves().open(saveRecordName(replay_.build));
        // Cleared first, so that no key from before remains beside the recorded ones.
        record->clear();
        for (const auto& [k, v] : *replay_.save) record->set(k, v);
        record->flush();
    }
    platform_ = std::make_unique<ReplayPlatform>(inner_, nullptr, &replay_.events);
}

// Defined here because the header only declares ReplayPlatform, and unique_ptr needs the whole
// type to delete it.
ReplayPlayer::~ReplayPlayer() = default;

plat::Platform& ReplayPlayer::platform() { return *platform_; }

plat::DisplayObject* ReplayPlayer::control(const std::string& name) const { return named(host_, name); }

// Carries out one event. A missing or hidden control is noted in problems_ and play goes on: the
// missing one's tap is left out, the hidden one's is still made.
void ReplayPlayer::apply(const ReplayEvent& e) {
    plat::Engine& engine = inner_.engine();
    const std::string at = "frame " + std::to_string(e.frame) + ": ";
    switch (e.kind) {
    case ReplayEvent::Kind::Tap: {
        plat::DisplayObject* c = control(e.name);
        if (!c) {
            problems_.push_back(at + "no control \"" + e.name + "\"");
            return;
        }
        if (!c->shownOnScreen()) problems_.push_back(at + "the control \"" + e.name + "\" is hidden");
        const plat::Rect b = onScreen(*c);
        // A tap is played at the control's middle wherever it was first touched, so a changed
        // layout does not matter. The end is queued at the same point: frame 250 with hold 3 ends
        // at 253.
        const plat::Point p{b.x + b.width / 2, b.y + b.height / 2};
        engine.touch(plat::TouchPhase::Began, p.x, p.y);
        ends_.push_back({e.frame + static_cast<std::uint64_t>(e.hold), p});
        return;
    }
    case ReplayEvent::Kind::Touch: engine.touch(e.phase, e.x, e.y); return;
    case ReplayEvent::Kind::Background: platform_->gameLifecycle().notifyActive(false); return;
    case ReplayEvent::Kind::Foreground: platform_->gameLifecycle().notifyActive(true); return;
    case ReplayEvent::Kind::Back: platform_->gameLifecycle().notifyBack(); return;
    case ReplayEvent::Kind::Text: {
        auto& text = platform_->gameText();
        // Text is dropped without a noted problem when the game has no input active.
        if (text.active() && text.onText) text.onText(e.name);
        return;
    }
    case ReplayEvent::Kind::Reply: return; // answered by the requests themselves
    case ReplayEvent::Kind::Checkpoint:
        if (onCheckpoint) onCheckpoint(e.name);
        return;
    }
}

void ReplayPlayer::feed() {
    // Anything at or before this frame is due, so events of skipped frames are caught up. Ends are
    // gone through before new events, so a tap begun in this call is ended by a later one at the
    // earliest.
    const std::uint64_t now = inner_.engine().frameCount();
    // A tap's end comes before the events of its frame, as the touch did.
    for (auto it = ends_.begin(); it != ends_.end();) {
        if (it->frame <= now) {
            inner_.engine().touch(plat::TouchPhase::Ended, it->at.x, it->at.y);
            it = ends_.erase(it);
        } else {
            ++it;
        }
    }
    while (next_ < replay_.events.size() && replay_.events[next_].frame <= now) apply(replay_.events[next_++]);
    // Past its end the session is the player's own: the host's events reach the game again.
    if (finished()) platform_->heard = true;
}

void ReplayPlayer::step() {
    // The order matters: the touch or event has to be in place before the step that should meet
    // it, or the whole session would run a frame late.
    feed();
    inner_.engine().step();
}

bool ReplayPlayer::finished() const {
    // A queued tap end holds the session open past its last frame: with 900 frames, a tap at 898
    // held for 5 keeps it going until the end is given at 903.
    return next_ >= replay_.events.size() && ends_.empty() && inner_.engine().frameCount() >= replay_.frames;
}

bool ReplayPlayer::playToEnd() {
    while (!finished()) step();
    // Also lets the host's events through again. With 900 frames and the last event at 400, the
    // loop's last feed ran at frame 899, before finished() was true.
    feed(); // checkpoints on the last frame
    return problems_.empty();
}

} // namespace kvr
