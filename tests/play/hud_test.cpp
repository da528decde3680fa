// The HUD loop: rolling counters, the get-gold button, the HUD buttons and the
// forwarding of touches; the state code's hooks through the real screens.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/png_rows.h"
#include "play/gp.h"
#include "screens/sys_build.h"
#include "state/consumables.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tests/support/play_session.h"

namespace {

using namespace kvr::test;

// These shorthands return references into the running game, so what a test writes through them is
// what the HUD loop reads on its next frame.
SysBuildData& data(GameHarness& game) { return kvr::test::gameData(game); }
GP& gp(GameHarness& game) { return *game.info()->gp; }
globalinfo& global(GameHarness& game) { return data(game).allinfo.globalinfo; }
Sysinfo& info(GameHarness& game) { return *game.info(); }

// The digits a number label shows.
std::string label(GameHarness& game, const std::string& name) {
    // A missing label gives an empty string, so a wrong name fails the comparison instead of
    // crashing.
    auto l = game.img()->get<NumberLabel>(name);
    std::string out;
    if (!l) return out;
    for (const auto& g : l->glyphs) {
        // Hidden glyphs do not count, so digits left over from a longer number stay out of the
        // result.
        if (!g->visible) continue;
        const std::string t = g->textureName();
        // The digit is the fifth character of the glyph's texture name; shorter names add nothing.
        if (t.size() > 4) out += t[4];
    }
    return out;
}
std::string str(long n) { return std::to_string(n); }

// What a picture of the English atlas really paints (alpha above a faint edge), by
// its name: a box in the picture's own pixels.
class AtlasInk {
public:
    // If the PNG does not open, width_ stays 0 and ink() answers with an empty box for every name.
    // Tests must check one known picture first, or their overlap checks would pass on nothing.
    AtlasInk() {
        const std::string dir = kvr::test::resDir();
        std::ifstream in(dir + "/imageEN.xml");
        std::stringstream ss;
        ss << in.rdbuf();
        xml_ = ss.str();
        plat::PngRows png;
        if (!png.open(dir + "/imageEN.png")) return;
        width_ = png.width();
        pixels_.resize(static_cast<std::size_t>(width_) * png.height() * 4);
        // Each pass writes below the rows already read, four bytes to a pixel. A failed read ends
        // the loop, and the rows not reached keep their zeros, which count as unpainted.
        while (!png.finished()) {
            const int row = png.rowsRead();
            if (png.read(pixels_.data() + static_cast<std::size_t>(row) * width_ * 4, width_ * 4, 256) <= 0) break;
        }
    }
    // The painted box of the picture, or an empty one.
    plat::Rect ink(const std::string& name) const {
        // The closing quote is part of the search, so a name does not match a longer one that
        // begins with it.
        const std::size_t at = xml_.find("name=\"" + name + "\"");
        if (at == std::string::npos || width_ == 0) return {};
        auto field = [&](const char* key) {
            // The search starts at the name attribute, so the element must give its position and
            // size after its name. The leading space keeps "x" from matching the tail of another
            // attribute.
            const std::size_t k = xml_.find(std::string(" ") + key + "=\"", at);
            // The 3 skips the space, the equals sign and the opening quote; stoi then stops at the
            // closing quote.
            return std::stoi(xml_.substr(k + std::string(key).size() + 3));
        };
        const int x = field("x"), y = field("y"), w = field("width"), h = field("height");
        // The box starts inside out, so the first painted pixel sets all four edges. If none is
        // found, x1 stays -1 and the result is empty.
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                // The alpha byte is the fourth of its pixel. In an atlas 100 wide, pixel (2, 1) of
                // a picture at (10, 20) is (21 * 100 + 12) * 4 + 3 = 8451.
                const std::size_t p = (static_cast<std::size_t>(y + j) * width_ + (x + i)) * 4 + 3;
                if (p >= pixels_.size() || pixels_[p] <= 40) continue;
                x0 = std::min(x0, i), y0 = std::min(y0, j), x1 = std::max(x1, i), y1 = std::max(y1, j);
            }
        if (x1 < 0) return {};
        // Both edges are inclusive, hence the 1: pixels 3 to 7 are 5 wide.
        return {double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
    }
    // The painted box of a shown picture, in output pixels.
    plat::Rect onScreen(const plat::DisplayObject& obj, const std::string& name) const {
        const plat::Rect r = ink(name);
        const plat::Rect b = kvr::test::SceneHarness::screenBounds(obj);
        const plat::Rect full = sizeOf(name);
        if (r.width <= 0 || full.width <= 0) return {};
        // The drawn size over the atlas size gives the scale. A picture 100 wide drawn 50 wide has
        // sx 0.5, so ink starting at its pixel 10 begins 5 output pixels from its left edge. This
        // holds for upright pictures only.
        const double sx = b.width / full.width, sy = b.height / full.height;
        return {b.x + r.x * sx, b.y + r.y * sy, r.width * sx, r.height * sy};
    }

private:
    plat::Rect sizeOf(const std::string& name) const {
        const std::size_t at = xml_.find("name=\"" + name + "\"");
        // An unknown name gives width 0, which onScreen() tests before it divides.
        if (at == std::string::npos) return {};
        auto field = [&](const char* key) {
            const std::size_t k = xml_.find(std::string(" ") + key + "=\"", at);
            return std::stod(xml_.substr(k + std::string(key).size() + 3));
        };
        return {0, 0, field("width"), field("height")};
    }
    std::string xml_;
    int width_ = 0;
    std::vector<std::uint8_t> pixels_;
};

bool apart(const plat::Rect& a, const plat::Rect& b) {
    // Touching edges are apart; a box of no size overlaps nothing.
    if (a.width <= 0 || b.width <= 0) return true;
    // Two boxes overlap only when they do so on both axes, so a gap on one side is enough.
    return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
}

std::string box(const plat::Rect& r) {
    std::ostringstream o;
    o << r.x << "," << r.y << " " << r.width << "x" << r.height;
    return o.str();
}

struct Hud {
    // Continues a saved game with 500 gold and 200 hor. The tests below count from these amounts,
    // so changing them changes their expected labels.
    explicit Hud(kvr::BuildVariant build = kvr::BuildVariant::Android, int stage = 2) : game(options(build)) {
        game.startUp();
        game.save().set("firstfight", true);
        GameRecord r = at(newGameRecord(), stage, 1);
        r.globalinfo.goldnum = enc(500);
        r.globalinfo.hornum = enc(200);
        // A constructor cannot use the ASSERT macros, which return a value-less result; a failed
        // start is reported but the test goes on.
        EXPECT_TRUE(continueSaved(game, r));
    }
    // Static, because the constructor calls it while game is still being built.
    static kvr::test::GameOptions options(kvr::BuildVariant b) {
        kvr::test::GameOptions o;
        o.build = b;
        return o;
    }
    GameHarness game;
};

struct HudSize {
    int width, height;
};

TEST(HudCounters, BigChangesRollTheirLast30) {
    Hud h;
    GameHarness& game = h.game;
    // A sale of 100 gold presets the counter 30 short; a 30-gold reward rolls in full.
    global(game).goldnum = enc(600);
    // The counter moves by one a frame: 571 after the first, 600 after 30.
    gp(game).nowgold = 570;
    game.step();
    EXPECT_EQ(label(game, "gold"), "571");
    game.step(29);
    EXPECT_EQ(label(game, "gold"), "600");
    global(game).goldnum = enc(630);
    game.step();
    EXPECT_EQ(label(game, "gold"), "601");
    // A cost of 40 hor starts 30 above the new value.
    global(game).hornum = enc(160);
    // Rolling down works the same way: 190 shows 189 after one frame and reaches 160 after 30.
    gp(game).nowhor = 190;
    game.step();
    EXPECT_EQ(label(game, "hor"), "189");
    game.step(29);
    EXPECT_EQ(gp(game).nowhor, 160);
}

TEST(HudCounters, FoodAndTheLeadsHpRollOneAFrameOnEveryShowingScreen) {
    Hud h;
    GameHarness& game = h.game;
    // Hud does not set food or HP, so the expected values are worked out from what the record
    // holds.
    const long food = num(global(game).foodnum);
    HeroStats& lead = data(game).playarr[0]->herostats;
    const long hp = num(lead.curhp);
    (*game.sparr())["Bagstage"]->visible = true; // the bag on its hero page
    // The two changes differ in size: HP arrives after 5 frames while food is only halfway, which
    // shows that each counter stops on its own.
    global(game).foodnum = enc(food - 10);
    lead.curhp = enc(hp - 5);
    game.step();
    EXPECT_EQ(label(game, "food"), str(food - 1));
    EXPECT_EQ(label(game, "bagfood"), str(food - 1));
    EXPECT_EQ(label(game, "showhpnum"), str(hp - 1));
    game.step(4);
    EXPECT_EQ(label(game, "showhpnum"), str(hp - 5));
    EXPECT_EQ(label(game, "food"), str(food - 5));
    game.step(5);
    EXPECT_EQ(label(game, "food"), str(food - 10));
    // A screen that does not show keeps its label.
    const std::string shop = label(game, "shopgold");
    (*game.sparr())["shopstage"]->visible = false;
    // From 500, ten frames at one each bring the bag's label to 510, while the hidden shop's label
    // must still read what it did before.
    global(game).goldnum = enc(510);
    game.step(10);
    EXPECT_EQ(label(game, "baggold"), "510");
    EXPECT_EQ(label(game, "shopgold"), shop);
}

TEST(HudBars, PaintNothingUnderTheirNumbers) {
    const AtlasInk atlas;
    // Without this an atlas that failed to load would pass the whole test, since apart() accepts
    // empty boxes.
    ASSERT_GT(atlas.ink("image038").height, 0);
    const HudSize sizes[] = {{360, 640}, {1080, 2340}};
    // Full bars under numbers of one to four digits.
    const long values[] = {7, 46, 345, 2120};
    for (const HudSize& size : sizes) {
        kvr::test::GameOptions o;
        o.width = size.width, o.height = size.height;
        GameHarness game(o);
        game.startUp();
        game.save().set("firstfight", true);
        ASSERT_TRUE(continueSaved(game, at(newGameRecord(), 2, 1)));
        for (long v : values) {
            HeroStats& lead = data(game).playarr[data(game).allinfo.globalinfo.partyorder[0]]->herostats;
            // Current equals maximum, so the bar has its full length and the most chance to run
            // under the digits.
            lead.maxhp = lead.curhp = enc(v);
            lead.maxmp = lead.curmp = enc(v);
            info(game).sysBuild->sysb.setherohpmp(*game.img(), info(game));
            game.step();
            for (const char* row : {"hp", "mp"}) {
                const std::string bar = std::string("show") + row;
                plat::DisplayObject* b = game.find(bar);
                ASSERT_TRUE(b && game.shown(bar)) << bar;
                const plat::Rect barInk = atlas.onScreen(*b, game.picture(bar));
                // A bar that came out empty or very short would be apart from everything. The
                // limit is multiplied by t to turn layout units into output pixels.
                ASSERT_GT(barInk.width, 30 * info(game).t) << bar; // a full bar
                std::vector<plat::Rect> marks;
                // For "hp" these are showhpnum and showtothpnum, the current value and the
                // maximum.
                for (const std::string& num : {bar + "num", "showtot" + std::string(row) + "num"}) {
                    auto l = game.img()->get<NumberLabel>(num);
                    ASSERT_TRUE(l) << num;
                    for (const auto& g : l->glyphs)
                        if (g->visible) marks.push_back(atlas.onScreen(*g, g->textureName()));
                }
                // The picture named with "qqq" beside the numbers must stay clear of the bar too.
                marks.push_back(atlas.onScreen(*game.find(bar + "qqq"), game.picture(bar + "qqq")));
                for (const plat::Rect& m : marks)
                    EXPECT_TRUE(apart(barInk, m))
                        << size.width << " " << bar << " " << v << ": bar " << box(barInk) << ", number " << box(m);
            }
        }
    }
}

TEST(HudCounters, ConsumablesPresetThroughTheRealHooks) {
    Hud h;
    GameHarness& game = h.game;
    global(game).foodnum = enc(10);
    gp(game).nowfood = 10;
    // 10 + 80 = 90. The gain is more than 30, so the counter is preset to 60 and the next frame
    // shows 61.
    kvr::usething(data(game), gp(game).hooks, 0, 16); // 80 food
    EXPECT_EQ(gp(game).nowfood, 90 - 30);
    game.step();
    EXPECT_EQ(label(game, "food"), "61");
}

TEST(PlayHooks, AStarvedLeaderFallingOpensTheDefeatPanel) {
    Hud h;
    GameHarness& game = h.game;
    global(game).foodnum = enc(0);
    data(game).playarr[0]->herostats.curhp = enc(2);
    // There is no food to pay the cost of 3 and the leader has only 2 HP. Passing the game's own
    // hooks lets the state code reach the real screens.
    kvr::costfood(data(game), gp(game).hooks, -3, "", true);
    game.step(40);
    EXPECT_TRUE(data(game).otherinfo.partystate.starving);
    EXPECT_TRUE(game.shown("state0"));
    EXPECT_TRUE(game.shown("winfailstage"));
    EXPECT_EQ(game.picture("winfailtitle"), "rtext031");
    EXPECT_TRUE(kvr::test::locked(game));
}

TEST(GetGold, FollowsTheAdState) {
    struct Case {
        kvr::BuildVariant build;
        int ready;
        const char* face;
        bool enabled;
    };
    // A ready of 0 means an ad is loaded. Without one, Android disables the button while iOS
    // leaves it enabled; "neigouyes" follows ready alone on both.
    const Case cases[] = {
        {kvr::BuildVariant::Android, 0, "button082", true},
        {kvr::BuildVariant::Android, 1, "button028", false},
        {kvr::BuildVariant::IOS, 1, "button028", true},
        {kvr::BuildVariant::IOS, 0, "button082", true},
    };
    for (const Case& c : cases) {
        // A new game for each case, so no face or button state carries over.
        Hud h(c.build);
        GameHarness& game = h.game;
        game.save().set("ready", c.ready);
        game.step(2);
        EXPECT_EQ(game.picture("getgoldbuttonup"), c.face) << c.ready;
        EXPECT_EQ(game.img()->get<plat::Button>("getgold")->enabled(), c.enabled);
        EXPECT_EQ(game.img()->get<plat::Button>("neigouyes")->enabled(), c.ready == 0);
        if (c.ready != 0) continue;
        // The ad is gone: the plain face comes back.
        game.save().set("ready", 1);
        game.step();
        EXPECT_EQ(game.picture("getgoldbuttonup"), "button028");
    }
}

TEST(GetGold, TheLoadedAdIsAnnouncedOnce) {
    Hud h;
    GameHarness& game = h.game;
    // Counts the pictures of this name one level down, inside the containers that lie directly on
    // "UIstage".
    auto count = [&] {
        int n = 0;
        for (const auto& c : (*game.sparr())["UIstage"]->children()) {
            auto* box = dynamic_cast<plat::Container*>(c.get());
            if (!box) continue;
            for (const auto& p : box->children())
                if (auto* pic = dynamic_cast<plat::Picture*>(p.get())) n += pic->textureName() == "image179";
        }
        return n;
    };
    game.save().set("ready", 0);
    // Three frames with the ad loaded: an announcement made on each frame would count 3.
    game.step(3);
    EXPECT_EQ(count(), 1);
}

TEST(HudButtons, WaitForTheLockAndStopWithTheLoop) {
    Hud h(kvr::BuildVariant::Web);
    GameHarness& game = h.game;
    gp(game).GPdeal.moveboolean = true;
    // The tap itself lands, so it returns true; the lock only keeps the panel from opening.
    ASSERT_TRUE(game.tap("getgold"));
    // The same wait as for the panel that does open below, so a late opening would be caught.
    game.step(35);
    EXPECT_FALSE(game.shown("webgoldstage"));
    gp(game).GPdeal.moveboolean = false;
    ASSERT_TRUE(game.tap("getgold"));
    game.step(35);
    EXPECT_TRUE(game.shown("webgoldstage"));
    EXPECT_TRUE(kvr::test::locked(game));
    ASSERT_TRUE(game.tap("webgoldclose"));
    game.step(35);
    EXPECT_FALSE(game.shown("webgoldstage"));
    EXPECT_FALSE(kvr::test::locked(game));
    // The settings' home button stops the loop: no counters, buttons or touches until GamePlay.
    gp(game).GPBoolean = true;
    game.step();
    EXPECT_FALSE(gp(game).running());
    EXPECT_FALSE(gp(game).GPBoolean);
    ASSERT_TRUE(game.tap("getgold"));
    game.step(35);
    EXPECT_FALSE(game.shown("webgoldstage"));
    const auto before = gp(game).lastForwarded();
    game.touchAt(100, 300);
    EXPECT_EQ(gp(game).lastForwarded()->at.x, before->at.x);
    // A running loop would have rolled the counter to 497 in three frames; stopped, it keeps the
    // starting 500.
    global(game).goldnum = enc(1);
    game.step(3);
    EXPECT_EQ(gp(game).nowgold, 500);
}

TEST(TouchForwarding, BeganAndMovedWaitForTheLockEndedAlwaysPasses) {
    Hud h;
    GameHarness& game = h.game;
    auto last = [&] { return gp(game).lastForwarded(); };
    const double t = game.info()->t;
    game.scene().touch(plat::TouchPhase::Began, 100, 300);
    ASSERT_TRUE(last());
    EXPECT_EQ(last()->phase, plat::TouchPhase::Began);
    // Forwarded points are in layout units, the output pixels divided by t.
    EXPECT_NEAR(last()->start.x, 100 / t, 1e-6);
    gp(game).GPdeal.moveboolean = true;
    // Dropped under the lock, so the last forwarded touch is still the beginning.
    game.scene().touch(plat::TouchPhase::Moved, 120, 300);
    EXPECT_EQ(last()->phase, plat::TouchPhase::Began);
    // The end carries its own position but keeps the start of the last beginning that was let
    // through.
    game.scene().touch(plat::TouchPhase::Ended, 140, 300);
    EXPECT_EQ(last()->phase, plat::TouchPhase::Ended);
    EXPECT_NEAR(last()->at.x, 140 / t, 1e-6);
    EXPECT_NEAR(last()->start.x, 100 / t, 1e-6);
    // A new beginning under the lock is not taken as the start point.
    game.scene().touch(plat::TouchPhase::Began, 200, 300);
    // The start stays at 100, not 200, because the beginning just before was dropped.
    game.scene().touch(plat::TouchPhase::Ended, 210, 300);
    EXPECT_NEAR(last()->start.x, 100 / t, 1e-6);
    gp(game).GPdeal.moveboolean = false;
    game.scene().touch(plat::TouchPhase::Began, 50, 300);
    game.scene().touch(plat::TouchPhase::Moved, 60, 300);
    EXPECT_EQ(last()->phase, plat::TouchPhase::Moved);
}

TEST(TouchForwarding, LayersThatTakeEveryTouch) {
    for (const char* layer : {"mobinfostage", "neigoustage", "getboxstage", "keystage", "aboutstage", "talkstage"}) {
        Hud h;
        GameHarness& game = h.game;
        // Forwarded before the layer shows, which leaves Began as the known last phase.
        game.scene().touch(plat::TouchPhase::Began, 100, 300);
        (*game.sparr())[layer]->visible = true;
        // With no such layer this end would be forwarded even under the lock, so a phase still at
        // Began shows that the layer took it.
        game.scene().touch(plat::TouchPhase::Ended, 150, 300);
        // Even the end of a touch that began before is dropped.
        EXPECT_EQ(gp(game).lastForwarded()->phase, plat::TouchPhase::Began) << layer;
    }
}

} // namespace
