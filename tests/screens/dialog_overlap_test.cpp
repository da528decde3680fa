// Every dialog as built over the generated atlas: no two shown buttons overlap,
// in either language, unless they share one place by design (only one of them
// ever shows) or belong to different forms of the same dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/display.h"
#include "tests/support/game_harness.h"

namespace kvr::test {
namespace {

bool haveAtlas() { return std::filesystem::exists(resDir() + "/imageEN.xml"); }

struct Control {
    std::string name;
    plat::Rect r;
};

bool overlap(const plat::Rect& a, const plat::Rect& b) {
    const double eps = 0.01; // edges that touch do not overlap
    return a.x + eps < b.x + b.width && b.x + eps < a.x + a.width && a.y + eps < b.y + b.height &&
           b.y + eps < a.y + a.height;
}

bool samePlace(const plat::Rect& a, const plat::Rect& b) {
    return std::abs(a.x - b.x) < 0.01 && std::abs(a.y - b.y) < 0.01;
}

// Shown within the layer: the object and every parent up to (not including) `layer`.
bool shownWithin(const plat::DisplayObject* o, const plat::DisplayObject* layer) {
    for (; o && o != layer; o = o->parent())
        if (!o->visible) return false;
    return o == layer;
}

// The dialog layer a control belongs to: its nearest ancestor that is a layer of SpArr.
const plat::DisplayObject* ownLayer(const plat::DisplayObject* o, const std::set<const plat::DisplayObject*>& layers) {
    for (const plat::DisplayObject* p = o->parent(); p; p = p->parent())
        if (layers.count(p)) return p;
    return nullptr;
}

// One form of a dialog: controls that this form hides.
struct Form {
    std::string dialog;
    std::vector<std::string> hide;
};

// The settings dialog shows its language row on the start menu and four more buttons in game.
const Form kForms[] = {
    {"settingstage", {"home", "about", "book", "settingkey"}},
    {"settingstage", {"languagestage"}},
};

std::vector<std::string> overlapsIn(GameHarness& g, const std::string& dialog, const std::vector<std::string>& hide) {
    SpArr& sp = *g.sparr();
    Img& img = *g.img();
    std::set<const plat::DisplayObject*> layers;
    for (auto& [n, l] : sp.layers) layers.insert(l.get());
    const plat::DisplayObject* L = sp[dialog];
    std::set<const plat::DisplayObject*> hidden;
    for (auto& h : hide)
        if (auto* o = g.find(h)) hidden.insert(o);
    std::vector<Control> shown;
    for (auto& [name, o] : img.objects) {
        if (!dynamic_cast<plat::Button*>(o.get())) continue;
        // Buttons of the dialog itself or of a sub-layer of it (the language row).
        const plat::DisplayObject* own = ownLayer(o.get(), layers);
        bool inside = false;
        for (const plat::DisplayObject* p = own; p; p = p->parent())
            if (p == L) inside = true;
        if (!inside || !shownWithin(o.get(), L)) continue;
        bool off = false;
        for (const plat::DisplayObject* p = o.get(); p && p != L; p = p->parent())
            if (hidden.count(p)) off = true;
        if (!off) shown.push_back({name, o->boundsOnScreen()});
    }
    std::sort(shown.begin(), shown.end(), [](const Control& a, const Control& b) { return a.name < b.name; });
    std::vector<std::string> out;
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (overlap(shown[i].r, shown[j].r) && !samePlace(shown[i].r, shown[j].r))
                out.push_back(dialog + ": " + shown[i].name + " / " + shown[j].name);
    return out;
}

TEST(DialogGeometry, NoTwoShownButtonsOverlap) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas in " << resDir();
    for (const char* lang : {"en", "zh-CN"}) {
        for (auto [w, h] : {std::pair{360, 640}, std::pair{1080, 2340}}) {
            SCOPED_TRACE(std::string(lang) + " " + std::to_string(w) + "x" + std::to_string(h));
            GameOptions o;
            o.language = lang;
            o.width = w, o.height = h;
            GameHarness g(o);
            ASSERT_TRUE(g.startUp());
            std::set<std::string> withForms;
            for (const Form& f : kForms) {
                withForms.insert(f.dialog);
                for (auto& fault : overlapsIn(g, f.dialog, f.hide)) ADD_FAILURE() << fault;
            }
            int dialogs = 0;
            for (auto& [name, layer] : g.sparr()->layers) {
                if (withForms.count(name) || name.size() < 5 || name.substr(name.size() - 5) != "stage") continue;
                ++dialogs;
                for (auto& fault : overlapsIn(g, name, {})) ADD_FAILURE() << fault;
            }
            EXPECT_GT(dialogs, 20);
        }
    }
}

// Whether `a` holds `b` (a plate under its text, a panel under its rows).
bool holds(const plat::Rect& a, const plat::Rect& b) {
    const double eps = 0.5;
    return a.x <= b.x + eps && a.y <= b.y + eps && a.x + a.width + eps >= b.x + b.width &&
           a.y + a.height + eps >= b.y + b.height;
}

// Every shown control of a dialog (pictures, buttons, number labels, card parts) that lies
// partly over another: a control either holds another or keeps clear of it.
std::vector<std::string> pieceOverlapsIn(GameHarness& g, const std::string& dialog) {
    SpArr& sp = *g.sparr();
    Img& img = *g.img();
    const plat::DisplayObject* L = sp[dialog];
    if (!L) return {dialog + ": no such layer"};
    std::vector<Control> shown;
    std::set<std::string> buttons, labels;
    for (auto& [name, o] : img.objects) {
        if (!o || !shownWithin(o.get(), L)) continue;
        // A button's skin pieces lie inside the button itself.
        bool skin = false;
        for (const plat::DisplayObject* p = o->parent(); p && p != L; p = p->parent())
            if (dynamic_cast<const plat::Button*>(p)) skin = true;
        if (skin) continue;
        const plat::Rect r = o->boundsOnScreen();
        if (r.width <= 0 || r.height <= 0) continue;
        if (dynamic_cast<plat::Button*>(o.get())) buttons.insert(name);
        else if (!dynamic_cast<plat::Picture*>(o.get())) labels.insert(name);
        shown.push_back({name, r});
    }
    std::sort(shown.begin(), shown.end(), [](const Control& a, const Control& b) { return a.name < b.name; });
    // A number label may stand on its item's corner (a count, a cost); it keeps clear of buttons.
    auto labelOverPicture = [&](const Control& a, const Control& b) {
        return (labels.count(a.name) && !buttons.count(b.name)) || (labels.count(b.name) && !buttons.count(a.name));
    };
    // The keeper's picture is a town cell's 58 units, its figure in the middle: the
    // title and resource bar beside it start over the cell's empty rim.
    const std::string keeper = dialog == "shopstage"                                  ? "shopman"
                               : dialog == "fuwenupstage" || dialog == "composestage" ? dialog + "bg2"
                                                                                      : "";
    auto besideKeeper = [&](const Control& a, const Control& b) { return a.name == keeper || b.name == keeper; };
    std::vector<std::string> out;
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (overlap(shown[i].r, shown[j].r) && !holds(shown[i].r, shown[j].r) && !holds(shown[j].r, shown[i].r) &&
                !besideKeeper(shown[i], shown[j]) && !labelOverPicture(shown[i], shown[j]))
                out.push_back(dialog + ": " + shown[i].name + " / " + shown[j].name);
    return out;
}

// The dialogs as they are built: no control lies partly over another (the rune master's
// upgrade button once covered the end of its cost line, the forge's tier arrows the foot
// of its stone strip). Left out, where pieces meet by design: the stairs (the title over
// the door's picture), recruiting (the own party's plate hangs below the panel), the
// bag grid and item detail (rows stand closer than their pictures are high), the gift
// code (its title picture carries the digit legend) and the settings (two forms).
TEST(DialogGeometry, NoShownControlLiesPartlyOverAnother) {
    if (!haveAtlas()) GTEST_SKIP() << "no generated atlas in " << resDir();
    for (const char* lang : {"en", "zh-CN"}) {
        for (auto [w, h] : {std::pair{360, 640}, std::pair{1080, 2340}}) {
            SCOPED_TRACE(std::string(lang) + " " + std::to_string(w) + "x" + std::to_string(h));
            GameOptions o;
            o.language = lang;
            o.width = w, o.height = h;
            GameHarness g(o);
            ASSERT_TRUE(g.startUp());
            for (const char* dialog :
                 {"upgradestage", "fuwenupstage",   "composestage", "shopstage",    "bagherostage", "Zhunpcstage",
                  "Znpcstage",    "floorstage",     "Endlessstage", "winfailstage", "bagupstage",   "neigoustage",
                  "confirmstage", "getboxstage",    "aboutstage",   "versionstage", "buildstage",   "mobinfostage",
                  "rankstage",    "startshowstage", "webgoldstage", "getphonestage"})
                for (auto& fault : pieceOverlapsIn(g, dialog)) ADD_FAILURE() << fault;
        }
    }
}

} // namespace
} // namespace kvr::test
