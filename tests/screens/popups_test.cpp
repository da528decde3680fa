// Pop-ups, the toast, damage numbers and particle bursts, stepped frame by frame.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine.h"
#include "platform/random.h"
#include "platform/renderers.h"
#include "platform/services.h"
#include "screens/sys_effect.h"
#include "screens/systexiao.h"
#include "state/number_label.h"

namespace {

// Steps the effects code by hand on a headless 360 x 640 engine and checks what stands on the
// named layers after an exact number of frames. SetUp puts each layer both on the root and in
// sparr, because the effects are handed the map and reach the layers by name. The expected times
// are frame counts, with step(n) as the clock. Random values are scripted through rnd, so
// positions and flights can be worked out as plain numbers.
class PopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<plat::Engine>(plat::makeHeadlessRenderer(360, 640));
        root = engine->createRoot({0, 0, 360, 640});
        sys.root = root.get();
        // sys borrows plain pointers to fixture members; these are declared before it and so are
        // destroyed after it.
        sys.random = &rnd;
        sys.t = 1;
        sys.fwidth = 360;
        sys.fheight = 640;
        sys.atlas = &atlas; // empty: every picture is a placeholder of a fixed size
        sys.playSound = [this](const std::string& p) { sounds.push_back(p); };
        for (const char* n : {"stage", "Thingstage", "texiaostage", "mobstage3"}) {
            auto layer = std::make_shared<plat::Container>();
            layer->name = n;
            root->addChild(layer);
            sparr.set(n, layer);
        }
        // Counted before any effect runs, so a test that ends on this number again has shown that
        // the effect took its frame handlers off the root.
        baseHandlers = root->frames().size();
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) engine->step();
    }
    plat::Container& layer(const std::string& n) { return *sparr.get(n); }

    std::unique_ptr<plat::Engine> engine;
    plat::RootPtr root;
    plat::TextureAtlas atlas;
    plat::ScriptedRandom rnd;
    Sysinfo sys;
    SpArr sparr;
    Img img;
    SysEffect fx;
    Systexiao tx;
    std::vector<std::string> sounds;
    std::size_t baseHandlers = 0;
};

// k0 to k3 are the answers for kinds 0 to 3. The rows fit these reaches: kind 0 the direct
// neighbour, kind 1 one or two steps counted along the axes, kind 2 everything including the own
// cell, kind 3 one step in any direction including diagonals. From {2, 2} to {4, 2} is 2 + 0 = 2
// steps, inside kind 1 but outside kind 3.
TEST(CanAtk, ReachKinds) {
    struct Case {
        Cell a, b;
        bool k0, k1, k2, k3;
    } cases[] = {
        {{2, 2}, {4, 2}, false, true, true, false},  // two in a line
        {{2, 2}, {3, 3}, false, true, true, true},   // diagonal
        {{2, 2}, {2, 2}, false, false, true, false}, // itself
        {{2, 2}, {2, 1}, true, true, true, true},    // neighbour
        {{0, 0}, {5, 5}, false, false, true, false}, // far away
        {{2, 2}, {4, 3}, false, false, true, false}, // knight's move
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SysEffect::canatk(c.a, c.b, 0), c.k0);
        EXPECT_EQ(SysEffect::canatk(c.a, c.b, 1), c.k1);
        EXPECT_EQ(SysEffect::canatk(c.a, c.b, 2), c.k2);
        EXPECT_EQ(SysEffect::canatk(c.a, c.b, 3), c.k3);
    }
}

TEST_F(PopupsTest, ToastStandsEightyFramesFadesFortyAndIsGoneByFrame121) {
    fx.toast(sparr, sys, img, "rtext001");
    // The sound plays during the call itself, while the pictures wait for the first frame.
    ASSERT_EQ(sounds, std::vector<std::string>{"res/sound/error.mp3"});
    EXPECT_EQ(layer("stage").numChildren(), 0u);
    step();
    ASSERT_EQ(layer("stage").numChildren(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const plat::Rect b = layer("stage").childAt(i)->boundsOnScreen();
        EXPECT_NEAR(b.x + b.width / 2, 180, 1);
        EXPECT_NEAR(b.y + b.height / 2, 320, 1);
    }
    step(79); // frame 80
    EXPECT_DOUBLE_EQ(layer("stage").childAt(0)->alpha(), 1.0);
    step(); // frame 81: the fade begins
    // Each fade frame takes 1/40 off, so the first one leaves 0.975.
    EXPECT_NEAR(layer("stage").childAt(0)->alpha(), 1 - 1.0 / 40, 1e-9);
    step(39); // frame 120
    // All forty fade frames, 81 to 120, have run, yet the three pieces are still attached; removal
    // takes a frame of its own.
    EXPECT_EQ(layer("stage").numChildren(), 3u);
    step(); // frame 121
    EXPECT_EQ(layer("stage").numChildren(), 0u);
    EXPECT_EQ(root->frames().size(), baseHandlers);
}

TEST_F(PopupsTest, HeldPopupShowsOnFrameAfterHoldAndFadesAtOnce) {
    HitImageArgs a;
    a.hold = 40;
    a.loset = 0;
    a.showt = 10;
    fx.hitImage(sparr, sys, "image050", a, &img);
    step(40);
    EXPECT_EQ(layer("stage").numChildren(), 0u);
    step();
    ASSERT_EQ(layer("stage").numChildren(), 1u);
    // With loset 0 there is no standing phase: frame 41 both adds the pop-up and runs the first of
    // its ten fade frames, giving 1 - 1/10 = 0.9.
    EXPECT_NEAR(layer("stage").childAt(0)->alpha(), 0.9, 1e-9);
    step(10);
    EXPECT_EQ(layer("stage").numChildren(), 0u);
}

TEST_F(PopupsTest, PopupThatDoesNotFadeKeepsFullOpacityThenVanishes) {
    HitImageArgs a;
    a.loset = 0;
    a.showt = 5;
    // Zero switches the fade off, while showt still limits the life to five frames.
    a.aphu = 0;
    a.fly = -0.5;
    fx.hitImage(sparr, sys, "image050", a, &img);
    step(5);
    ASSERT_EQ(layer("stage").numChildren(), 1u);
    EXPECT_DOUBLE_EQ(layer("stage").childAt(0)->alpha(), 1.0);
    step();
    EXPECT_EQ(layer("stage").numChildren(), 0u);
}

TEST_F(PopupsTest, CriticalHitShowsAbsoluteValueInCriticalStyle) {
    rnd.push({0.5, 0.5});
    // The sign is dropped, so -37 shows the digits 3 and 7, and the critical flag selects the
    // pictures ending in y.
    fx.hit(img, sparr, sys, "mobstage", 3, "image100", -37, true);
    auto label = img.get<NumberLabel>("numhit1");
    ASSERT_TRUE(label);
    std::vector<std::string> shown;
    // The label can also hold hidden glyphs, so only visible ones count as the shown number.
    for (auto& g : label->glyphs)
        if (g->visible) shown.push_back(g->textureName());
    EXPECT_EQ(shown, (std::vector<std::string>{"text3y", "text7y"}));
    // Grows to full size, fades after 30 frames, then takes everything away.
    step(7);
    EXPECT_DOUBLE_EQ(sparr.get("hit1")->scaleX, 1.0);
    step(60);
    // Clean-up has to cover the layer, the entries in both maps and the frame handlers; each is
    // checked separately because leaving the layer does not by itself clear a map entry.
    EXPECT_EQ(layer("mobstage3").numChildren(), 0u);
    EXPECT_FALSE(img.has("numhit1"));
    EXPECT_FALSE(img.has("hitbg1"));
    EXPECT_FALSE(sparr.has("hit1"));
    EXPECT_EQ(root->frames().size(), baseHandlers);
}

TEST_F(PopupsTest, BlockedHitHasNoNumberAndNoOffset) {
    sys.cellsize = 58;
    fx.hit(img, sparr, sys, "mobstage", 3, "image101");
    EXPECT_FALSE(img.has("numhit1"));
    // Half of the 58 cell is 29, the exact middle; the untouched random source confirms that no
    // random shift was added.
    EXPECT_EQ(sparr.get("hit1")->x, 29);
    EXPECT_EQ(rnd.drawn(), 0u);
}

TEST_F(PopupsTest, StatChangeOfZeroHpUsesTheHpFrame) {
    fx.peffect(sparr, sys, img, {"image051", 0}, "Thingstage");
    step(2);
    ASSERT_EQ(layer("Thingstage").numChildren(), 3u); // icon, frame, number label
    std::vector<std::string> pictures;
    // Keeps only containers that hold a single picture, which picks out the icon and the frame and
    // leaves out the number label.
    for (const auto& child : layer("Thingstage").children())
        if (auto pop = std::dynamic_pointer_cast<plat::Container>(child); pop && pop->numChildren() == 1)
            if (auto pic = std::dynamic_pointer_cast<plat::Picture>(pop->childAt(0)))
                pictures.push_back(pic->textureName());
    EXPECT_EQ(pictures, (std::vector<std::string>{"image051", "image054"}));
    auto label = img.get<NumberLabel>("effectshow0");
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->visible);
    std::vector<std::string> shown;
    for (auto& g : label->glyphs)
        if (g->visible) shown.push_back(g->textureName());
    EXPECT_EQ(shown, std::vector<std::string>{"text0o"});
    step(61);
    EXPECT_EQ(layer("Thingstage").numChildren(), 0u);
}

TEST_F(PopupsTest, ParticleWithoutDelayShowsAndMovesOnItsFirstFrame) {
    rnd.push({0.0, 0.0, 0.0}); // direction 0, no random speed, delay 0
    tx.texiao(img, sys, sparr, {.Rtexture = "image076", .Rtime = 3, .Rx = 10, .Ry = 10, .Sp = 1, .Bmode = ""});
    step(); // the burst starts
    step(); // the particle's first frame
    ASSERT_EQ(layer("texiaostage").numChildren(), 1u);
    // Start 10 plus speed 1 for one frame in direction 0 gives 11, so an undelayed particle
    // already moves on the frame that adds it.
    EXPECT_DOUBLE_EQ(layer("texiaostage").childAt(0)->x, 11);
}

TEST_F(PopupsTest, DelayedParticleLivesFlightPlusDelayPlusOneFrames) {
    rnd.push({0.0, 0.0, 1.0}); // delay round(1 * 6) = 6
    tx.texiao(img, sys, sparr, {.Rtexture = "image076", .Rtime = 40, .Ntime = 6, .Sp = 1.2, .Rp = 0.8});
    step(); // start
    step(5);
    EXPECT_EQ(layer("texiaostage").numChildren(), 0u);
    step(); // frame 6: added, not moving yet
    ASSERT_EQ(layer("texiaostage").numChildren(), 1u);
    // Bmode is left out here, so this also fixes the default, which is additive drawing.
    EXPECT_EQ(layer("texiaostage").childAt(0)->blend, plat::BlendMode::Add);
    const double x0 = layer("texiaostage").childAt(0)->x;
    step(); // frame 7: moves
    EXPECT_GT(layer("texiaostage").childAt(0)->x, x0);
    // Flight began on frame 7, so this reaches frame 53: 1 + 46 = 47 frames, which is Rtime 40 +
    // delay 6 + 1. The particle is then fully transparent but still attached until the next step.
    step(46); // 47 frames of flight in all
    EXPECT_EQ(layer("texiaostage").numChildren(), 1u);
    EXPECT_LE(layer("texiaostage").childAt(0)->alpha(), 1e-9);
    step();
    EXPECT_EQ(layer("texiaostage").numChildren(), 0u);
    EXPECT_EQ(tx.liveParticles(), 0);
    EXPECT_EQ(root->frames().size(), baseHandlers);
}

TEST_F(PopupsTest, ReloadSendsEachParticleAgainFromItsStart) {
    // Three flights of 2 frames: each draws a direction, a speed and a delay.
    for (int i = 0; i < 3; ++i) rnd.push({0.25 * i, 0.0, 0.0});
    tx.texiao(img, sys, sparr, {.Rtexture = "image076", .Rtime = 2, .reload = 2, .Sp = 1});
    step(20);
    // Reload 2 means two flights after the first, so 3 flights x 3 draws = 9. A fourth flight
    // would have drawn more.
    EXPECT_EQ(rnd.drawn(), 9u);
    EXPECT_EQ(layer("texiaostage").numChildren(), 0u);
    EXPECT_EQ(tx.liveParticles(), 0);
}

// However its start falls among the frame's other handlers, a burst's
// particles show and move from the frame after it started, in the order sent.
TEST_F(PopupsTest, BurstsMoveFromTheFrameAfterTheirStart) {
    for (int i = 0; i < 12; ++i) rnd.push(0.0); // no random speed, no delay
    const TexiaoArgs still{.Rtexture = "image076", .Rtime = 10, .Rr = 0, .Sp = 1, .Bmode = ""};
    TexiaoArgs late = still;
    late.hold = 2; // its start runs before the flight's handler, made later
    late.Rx = 100;
    tx.texiao(img, sys, sparr, late);
    tx.texiao(img, sys, sparr, still);
    plat::Container& on = layer("texiaostage");
    step(); // the first burst starts; the late one waits
    EXPECT_EQ(on.numChildren(), 0u);
    step();
    ASSERT_EQ(on.numChildren(), 1u);
    EXPECT_DOUBLE_EQ(on.childAt(0)->x, 1);
    // One more started from outside the frame: its start runs after the flight's handler.
    TexiaoArgs after = still;
    after.Rx = 50;
    tx.texiao(img, sys, sparr, after);
    step(); // both start now; neither shows yet
    ASSERT_EQ(on.numChildren(), 1u);
    EXPECT_DOUBLE_EQ(on.childAt(0)->x, 2);
    step();
    ASSERT_EQ(on.numChildren(), 3u);
    EXPECT_DOUBLE_EQ(on.childAt(0)->x, 3);
    EXPECT_DOUBLE_EQ(on.childAt(1)->x, 101); // sent first
    EXPECT_DOUBLE_EQ(on.childAt(2)->x, 51);
    EXPECT_EQ(tx.liveParticles(), 3);
    step(20);
    EXPECT_EQ(on.numChildren(), 0u);
    EXPECT_EQ(tx.liveParticles(), 0);
    EXPECT_EQ(root->frames().size(), baseHandlers);
}

TEST_F(PopupsTest, OriginsSpreadAlongALine) {
    tx.texiao(img, sys, sparr, {.Rtexture = "image076", .Rnum = 4, .Rtime = 5, .Rr = 90, .Sp = 0, .Ly = 20});
    for (int i = 0; i < 4; ++i) rnd.push({0.0, 0.0});
    step(2);
    ASSERT_EQ(layer("texiaostage").numChildren(), 4u);
    // Ly 20 shared by 4 particles spaces the origins 20 / 4 = 5 apart, at 0, 5, 10 and 15, with
    // none at 20. Speed 0 keeps each particle on its origin.
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(layer("texiaostage").childAt(i)->y, 5.0 * i);
}

TEST_F(PopupsTest, ClosingPhaseGrowsDriftsAndTurnsEveryFrame) {
    HitImageArgs a;
    a.showx = 100;
    a.showy = 200;
    a.loset = 2;
    a.showt = 10;
    a.scr = 0.1;
    a.fly = -0.5;
    a.xfly = 1;
    a.rfly = 0.05;
    a.aphu = 0;
    fx.hitImage(sparr, sys, "image050", a, &img);
    step(2); // shown and standing
    // The reference is only good while the layer holds the pop-up; showt 10 outlasts the four
    // closing frames stepped below.
    plat::DisplayObject& pop = *layer("stage").childAt(0);
    const double x0 = pop.x, y0 = pop.y;
    step(4); // four closing frames
    // Each closing frame adds the full step: scale 1 + 4 x 0.1 = 1.4, x 4 x 1 = 4, y 4 x -0.5 = -2
    // and rotation 4 x 0.05 = 0.2.
    EXPECT_NEAR(pop.scaleX, 1.4, 1e-9);
    EXPECT_NEAR(pop.x - x0, 4, 1e-9);
    EXPECT_NEAR(pop.y - y0, -2, 1e-9);
    EXPECT_NEAR(pop.rotation, 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(pop.alpha(), 1.0);
}

TEST_F(PopupsTest, SpeechBubbleIsWhiteTextOnADimBlackPlateCentredOverTheCell) {
    auto platform = plat::makeHeadlessPlatform({});
    sys.platform = platform.get();
    sys.cellsize = 58;
    HitImageArgs a;
    a.showx = 58;
    a.showy = 100;
    a.talk = "hello";
    fx.hitImage(sparr, sys, "TalkTEXT", a, &img);
    step();
    ASSERT_EQ(layer("stage").numChildren(), 1u);
    auto pop = std::dynamic_pointer_cast<plat::Container>(layer("stage").childAt(0));
    auto inner = std::dynamic_pointer_cast<plat::Container>(pop->childAt(0));
    ASSERT_TRUE(inner);
    auto plate = std::dynamic_pointer_cast<plat::Quad>(inner->childAt(0));
    ASSERT_TRUE(plate);
    // The mask ignores the lowest byte, so this tests the colour alone; the opacity is read
    // through alpha() next.
    EXPECT_EQ(plate->color & 0xFFFFFF00u, 0u);
    EXPECT_DOUBLE_EQ(plate->alpha(), 0.8);
    EXPECT_DOUBLE_EQ(inner->scaleX, 0.5);
    const plat::Rect b = pop->boundsOnScreen();
    EXPECT_GT(b.width, 0);
    // showx is the left edge of the cell, so the centre lies half a cell further, at 58 + 29 = 87,
    // while showy is the top edge of the bubble.
    EXPECT_NEAR(b.x + b.width / 2, 58 + 29, 1);
    EXPECT_NEAR(b.y, 100, 1);
    // The platform is local to this test, so the shared sys must let go of it before it is
    // destroyed.
    sys.platform = nullptr;
}

} // namespace

// Bursts that land at different times: the others keep moving, in the order
// sent, before and after the landed ones are taken out, and with a burst sent later.
TEST_F(PopupsTest, ParticlesLandingAtDifferentTimesLeaveTheOthersMoving) {
    for (int i = 0; i < 32; ++i) rnd.push(0.0); // no random speed, no delay
    const TexiaoArgs base{.Rtexture = "image076", .Rnum = 4, .Rr = 0, .Sp = 1, .Bmode = ""};
    struct Sent {
        int rtime;
        double rx;
        int from; // the frame of its start
    };
    const std::vector<Sent> sent = {{2, 0, 0}, {5, 100, 0}, {9, 200, 0}, {3, 300, 8}};
    plat::Container& on = layer("texiaostage");
    for (int frame = 0; frame <= 14; ++frame) {
        for (const Sent& s : sent) {
            if (s.from != frame) continue;
            TexiaoArgs a = base;
            a.Rtime = s.rtime;
            a.Rx = s.rx;
            tx.texiao(img, sys, sparr, a);
        }
        step();
        // A burst started in frame f shows from frame f + 1 and moves rtime + 1 times.
        std::vector<double> want;
        int live = 0; // shown, or sent in this frame
        for (const Sent& s : sent) {
            const int moved = frame - s.from;
            if (moved >= 0 && moved <= s.rtime + 1) live += 4;
            if (moved >= 1 && moved <= s.rtime + 1)
                for (int i = 0; i < 4; ++i) want.push_back(s.rx + moved);
        }
        std::vector<double> shown;
        for (const auto& c : on.children()) shown.push_back(c->x);
        EXPECT_EQ(shown, want) << "frame " << frame;
        EXPECT_EQ(tx.liveParticles(), live) << "frame " << frame;
    }
    EXPECT_EQ(on.numChildren(), 0u);
    EXPECT_EQ(tx.liveParticles(), 0);
    EXPECT_EQ(root->frames().size(), baseHandlers);
}

// The flight's handler gone with its dispatcher while some particles have
// landed: only the ones still flying are given up.
TEST_F(PopupsTest, FlightHandlerGoneCountsOnlyTheFlying) {
    for (int i = 0; i < 32; ++i) rnd.push(0.0);
    const TexiaoArgs shortOne{.Rtexture = "image076", .Rnum = 3, .Rtime = 1, .Rr = 0, .Sp = 1, .Bmode = ""};
    TexiaoArgs longOne = shortOne;
    longOne.Rnum = 4;
    longOne.Rtime = 20;
    tx.texiao(img, sys, sparr, shortOne);
    tx.texiao(img, sys, sparr, longOne);
    step(5); // the short burst has landed
    EXPECT_EQ(tx.liveParticles(), 4);
    root->frames().clear();
    tx.texiao(img, sys, sparr, shortOne);
    step(); // starts it, with a new flight
    EXPECT_EQ(tx.liveParticles(), 3);
    step(3);
    EXPECT_EQ(tx.liveParticles(), 0);
}
