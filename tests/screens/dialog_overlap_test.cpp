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

} // namespace
} // namespace kvr::test
