// Easings, tweens stepped frame by frame, per-frame handlers, frame order.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "tests/support/scene_harness.h"

using namespace plat;
using kvr::test::SceneHarness;

// The table follows from cubes: easeIn(0.25) = 0.25^3 = 0.015625, and easeOut(r) = 1 - easeIn(1 -
// r). The InOut curves run the In curve at double speed and half height, then mirror it:
// easeInOut(0.25) = easeIn(0.5) / 2 = 0.0625, and easeInOutBack(0.25) = easeInBack(0.5) / 2 =
// -0.04384875. The Back curves leave the range 0..1 between their ends.
TEST(Easing, MatchesTable) {
    const double rs[] = {0, 0.1, 0.25, 0.5, 0.75, 0.9, 1};
    struct Row {
        const char* name;
        double v[7];
    };
    const Row rows[] = {
        {"linear", {0, 0.1, 0.25, 0.5, 0.75, 0.9, 1}},
        {"easeIn", {0, 0.001, 0.015625, 0.125, 0.421875, 0.729, 1}},
        {"easeOut", {0, 0.271, 0.578125, 0.875, 0.984375, 0.999, 1}},
        {"easeInOut", {0, 0.004, 0.0625, 0.5, 0.9375, 0.996, 1}},
        {"easeInBack", {0, -0.01431422, -0.0641365625, -0.0876975, 0.1825903125, 0.59117202, 1}},
        {"easeOutBack", {0, 0.40882798, 0.8174096875, 1.0876975, 1.0641365625, 1.01431422, 1}},
        {"easeInOutBack", {0, -0.02322528, -0.04384875, 0.5, 1.04384875, 1.02322528, 1}},
    };
    for (const auto& row : rows) {
        Easing e = easingFromName(row.name);
        for (int i = 0; i < 7; ++i) EXPECT_NEAR(ease(e, rs[i]), row.v[i], 1e-12) << row.name << " at " << rs[i];
    }
    // An unknown name, or an empty one, falls back to Linear instead of failing.
    EXPECT_EQ(easingFromName("bounce"), Easing::Linear);
    EXPECT_EQ(easingFromName(""), Easing::Linear);
}

TEST(Tween, EaseOutStepsFrameByFrame) {
    SceneHarness h(100, 100);
    auto q = std::make_shared<Quad>(10, 10, 0xFFFFFFFF);
    q->x = 10;
    h.root()->addChild(q);
    int updates = 0, completes = 0;
    std::vector<double> seen;
    auto t = h.root()->juggler().tween(q, 0.1, "easeOut");
    t->to(TweenProp::X, 70)
        .onUpdate([&] {
            ++updates;
            seen.push_back(q->x);
        })
        .onComplete([&] {
            ++completes;
            // onComplete comes after the last onUpdate, so the sixth update has been counted by
            // the time it runs.
            EXPECT_EQ(updates, 6);
        });
    // 0.1 s at 60 frames a second: six frames, 10 + 60 * easeOut(k / 6).
    const double want[] = {35.277777778, 52.222222222, 62.5, 67.777777778, 69.722222222, 70};
    for (int k = 0; k < 6; ++k) {
        h.step();
        EXPECT_NEAR(q->x, want[k], 1e-8) << "frame " << k + 1;
    }
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_TRUE(t->finished());
    EXPECT_EQ(h.root()->juggler().size(), 0u);
    h.step(3);
    EXPECT_EQ(updates, 6);
    EXPECT_DOUBLE_EQ(q->x, 70);
}

TEST(Tween, DialogMoveTakesExactFramesAndOvershoots) {
    SceneHarness h(100, 100);
    auto layer = std::make_shared<Container>();
    layer->y = -100;
    layer->setAlpha(0);
    h.root()->addChild(layer);
    bool done = false;
    int frames = 0;
    h.root()
        ->juggler()
        .tween(layer, 0.5, Easing::EaseInOutBack)
        ->to(TweenProp::Y, 0)
        .to(TweenProp::Alpha, 1)
        .onComplete([&] { done = true; });
    double lowest = 0, highest = -100;
    while (!done && frames < 100) {
        h.step();
        ++frames;
        lowest = std::min<double>(lowest, layer->y);
        highest = std::max<double>(highest, layer->y);
        EXPECT_GE(layer->alpha(), 0);
        EXPECT_LE(layer->alpha(), 1);
        if (frames == 15) {
            EXPECT_NEAR(layer->y, -50, 1e-9);
        }
    }
    EXPECT_EQ(frames, 30);
    EXPECT_DOUBLE_EQ(layer->y, 0);
    EXPECT_LT(lowest, -100); // backs up first
    EXPECT_GT(highest, 0);   // and overshoots past its place
    EXPECT_DOUBLE_EQ(layer->alpha(), 1);
}

TEST(Tween, ScaleRotationDelayAndStartValues) {
    SceneHarness h(100, 100);
    auto q = std::make_shared<Quad>(10, 10, 0xFFFFFFFF);
    h.root()->addChild(q);
    auto t = h.root()->juggler().tween(q, 0.05, Easing::Linear); // 3 frames
    // Scale drives scaleX and scaleY together, each from its own start value. Start values are
    // read when the delay ends, not when to() is called: a third of the way along, scaleX is 1 +
    // (2 - 1) / 3 and scaleY is 4 + (2 - 4) / 3.
    t->to(TweenProp::Scale, 2).to(TweenProp::Rotation, 3).delay(2.0 / 60);
    h.step();
    q->scaleY = 4; // changed before the start: taken as its start value
    h.step();
    EXPECT_DOUBLE_EQ(q->scaleX, 1);
    h.step(); // first active frame
    EXPECT_NEAR(q->scaleX, 1 + 1.0 / 3, 1e-9);
    EXPECT_NEAR(q->scaleY, 4 - 2.0 / 3, 1e-9);
    EXPECT_NEAR(q->rotation, 1, 1e-9);
    h.step(2);
    EXPECT_DOUBLE_EQ(q->scaleX, 2);
    EXPECT_DOUBLE_EQ(q->scaleY, 2);
    EXPECT_DOUBLE_EQ(q->rotation, 3);
    EXPECT_TRUE(t->finished());
}

TEST(Tween, GoneTargetDropsSilentlyAndRemovalIsSafe) {
    Juggler j;
    int completes = 0;
    {
        // This block holds the quad's only owner, so the quad dies at the closing brace; the tween
        // must neither keep it alive nor call the completion, although advance(2) passes its full
        // 1.0 s.
        auto q = std::make_shared<Quad>(1, 1, 0);
        j.tween(q, 1.0)->to(TweenProp::X, 5).onComplete([&] { ++completes; });
    }
    j.advance(2);
    EXPECT_EQ(j.size(), 0u);
    EXPECT_EQ(completes, 0);

    // A tween that removes a later one, cancels itself, and adds a new one.
    auto a = std::make_shared<Quad>(1, 1, 0);
    auto b = std::make_shared<Quad>(1, 1, 0);
    TweenPtr second, added;
    auto first = j.tween(a, 1.0);
    // second is still null here but is captured by reference, so the callback sees the tween
    // assigned below by the time advance runs. The check on added keeps the next pass from adding
    // another.
    first->to(TweenProp::X, 10).onUpdate([&] {
        j.remove(second);
        if (!added) {
            added = std::make_shared<Tween>(b, 1.0, Easing::Linear);
            added->to(TweenProp::Y, 10);
            j.add(added);
        }
    });
    second = j.tween(b, 1.0);
    second->to(TweenProp::X, 10);
    j.advance(0.5);
    EXPECT_DOUBLE_EQ(a->x, 5);
    EXPECT_DOUBLE_EQ(b->x, 0); // removed before its turn
    EXPECT_DOUBLE_EQ(b->y, 0); // added during the pass: waits for the next
    EXPECT_EQ(j.size(), 2u);
    // first reaches 1.0 s and ends, while added gets its first half second, 10 * 0.5 = 5. The
    // update of first removes second once more, which has no effect.
    j.advance(0.5);
    EXPECT_DOUBLE_EQ(b->y, 5);
    j.removeTweensOf(b.get());
    EXPECT_EQ(j.size(), 0u); // first finished, added removed
    EXPECT_NEAR(j.elapsed(), 3, 1e-12);
}

TEST(Tween, ManyTweensKeepTheirOrderThroughRemovalsAndEnds) {
    // Thousands at once, as a burst of particles makes them: every second one
    // removed one by one, the rest ending in the same frame in the order added.
    Juggler j;
    auto q = std::make_shared<Quad>(1, 1, 0);
    std::vector<int> ended;
    std::vector<TweenPtr> all;
    const int n = 5000;
    for (int i = 0; i < n; ++i) {
        // These tweens have no to(), yet they run their time and complete. Those with i divisible
        // by 4 last 0.5 s and the rest 1.0 s, so two advances of 0.5 split the endings into two
        // groups.
        all.push_back(j.tween(q, i % 4 == 0 ? 0.5 : 1.0));
        all.back()->onComplete([&ended, i] { ended.push_back(i); });
        j.add(all.back()); // already running: not added twice
    }
    EXPECT_EQ(j.size(), static_cast<std::size_t>(n));
    for (int i = 1; i < n; i += 2) j.remove(all[i]);
    EXPECT_EQ(j.size(), static_cast<std::size_t>(n / 2));
    EXPECT_FALSE(j.contains(all[1]));
    EXPECT_TRUE(j.contains(all[2]));
    // all[1] was removed before any time passed, so it runs its whole 1.0 s from here and ends in
    // the second pass, after 2, 6, 10 and so on because it was added last.
    j.add(all[1]); // back again, now last
    j.advance(0.5);
    std::vector<int> early;
    for (int i = 0; i < n; i += 4) early.push_back(i);
    EXPECT_EQ(ended, early);
    ended.clear();
    j.advance(0.5);
    std::vector<int> late;
    for (int i = 2; i < n; i += 4) late.push_back(i);
    late.push_back(1);
    EXPECT_EQ(ended, late);
    EXPECT_EQ(j.size(), 0u);
    EXPECT_FALSE(j.contains(all[2]));
}

TEST(Tween, CallbacksHoldingTheirOwnTweenAreReleasedWhenItEnds) {
    // A completion that keeps its tween alive (a common way to chain moves)
    // must not keep it, or what it holds, forever.
    struct Case {
        const char* what;
        std::function<void(Juggler&, const TweenPtr&)> end;
    };
    const Case cases[] = {
        {"finished", [](Juggler& j, const TweenPtr&) { j.advance(1); }},
        {"cancelled",
         [](Juggler& j, const TweenPtr& t) {
             t->cancel();
             j.advance(0.1);
         }},
        {"cleared with the root's clock", [](Juggler& j, const TweenPtr&) { j.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Juggler j;
        auto q = std::make_shared<Quad>(1, 1, 0);
        std::weak_ptr<Tween> watch;
        int completes = 0;
        {
            auto t = j.tween(q, 0.5);
            // Both callbacks hold t by value, so the tween owns itself through them. That loop of
            // shared_ptr owners is broken only when the callbacks are dropped, which has to happen
            // whether the tween finishes, is cancelled or is cleared.
            t->to(TweenProp::X, 5).onUpdate([t] {}).onComplete([t, &completes] { ++completes; });
            watch = t;
            c.end(j, t);
        }
        EXPECT_TRUE(watch.expired());
        EXPECT_EQ(completes, std::string(c.what) == "finished" ? 1 : 0);
        EXPECT_EQ(j.size(), 0u);
    }
}

TEST(FrameDispatcher, ChangesDuringDispatchNeverSkipOrRepeat) {
    FrameDispatcher d;
    std::vector<std::string> log;
    ListenerId self = 0, later = 0;
    d.add([&] { log.push_back("a"); });
    // The handler goes on using its captures after removing itself, so it must stay alive until it
    // returns. A handler added during a pass waits for the next one, and later is removed before
    // its turn, so the first pass gives a, self, c, e.
    self = d.add([&] {
        log.push_back("self");
        d.remove(self);
        d.add([&] { log.push_back("new"); });
    });
    d.add([&] {
        log.push_back("c");
        d.remove(later);
    });
    later = d.add([&] { log.push_back("later"); });
    d.add([&] { log.push_back("e"); });
    d.dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "self", "c", "e"}));
    log.clear();
    d.dispatch();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "e", "new"}));
    EXPECT_EQ(d.size(), 4u);
    EXPECT_FALSE(d.contains(self));
}

TEST(FrameDispatcher, RemovalsBetweenPassesKeepOrderAndCount) {
    FrameDispatcher d;
    std::vector<int> ran;
    std::vector<ListenerId> ids;
    ids.reserve(10);
    for (int i = 0; i < 10; ++i) ids.push_back(d.add([&ran, i] { ran.push_back(i); }));
    d.remove(ids[1]);
    d.remove(ids[1]); // twice, and an id never given: no change
    d.remove(ids.back() + 1000);
    d.remove(ids[4]);
    d.remove(ids[9]);
    EXPECT_EQ(d.size(), 7u);
    EXPECT_FALSE(d.contains(ids[4]));
    EXPECT_TRUE(d.contains(ids[5]));
    d.dispatch();
    EXPECT_EQ(ran, (std::vector<int>{0, 2, 3, 5, 6, 7, 8}));
    // Seven handlers are left and six go here, so only 8 remains; a handler added after so many
    // gaps still runs behind it.
    for (int i : {0, 2, 3, 5, 6, 7}) d.remove(ids[static_cast<std::size_t>(i)]);
    ran.clear();
    d.add([&ran] { ran.push_back(10); });
    d.dispatch();
    EXPECT_EQ(ran, (std::vector<int>{8, 10}));
    EXPECT_EQ(d.size(), 2u);
}

TEST(FrameDispatcher, ClearAndThrowDuringDispatch) {
    FrameDispatcher d;
    int after = 0;
    d.add([&] { d.clear(); });
    d.add([&] { ++after; });
    d.dispatch();
    EXPECT_EQ(after, 0);
    EXPECT_EQ(d.size(), 0u);

    ListenerId gone = d.add([] { throw std::runtime_error("dry"); });
    d.add([&] { ++after; });
    // The exception leaves dispatch and ends that pass, so the handler behind it has not run yet;
    // after becomes 1 only in the next dispatch. A pass cut short this way must not leave the
    // dispatcher believing it is still inside one.
    EXPECT_THROW(d.dispatch(), std::runtime_error);
    d.remove(gone); // still works after a handler threw
    d.dispatch();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(d.size(), 1u);
}

TEST(Engine, FrameRunsPollsTouchesHandlersThenTweens) {
    SceneHarness h(100, 100);
    std::vector<std::string> order;
    auto q = std::make_shared<Quad>(100, 100, 0xFFFFFFFF);
    h.root()->addChild(q);
    q->onTouch([&](TouchEvent&) { order.push_back("touch"); });
    h.engine().addFramePoll([&] { order.push_back("poll"); });
    h.root()->frames().add([&] { order.push_back("frame"); });
    // The quad already stands at x 0, so this tween leaves it in place; it serves only to log when
    // tweens run within the frame.
    h.root()->juggler().tween(q, 1.0)->to(TweenProp::X, 0).onUpdate([&] { order.push_back("tween"); });
    h.engine().touch(TouchPhase::Began, 5, 5);
    EXPECT_TRUE(order.empty()); // touches wait for the frame boundary
    h.step();
    EXPECT_EQ(order, (std::vector<std::string>{"poll", "touch", "frame", "tween"}));
    EXPECT_EQ(h.engine().frameCount(), 1u);
}
