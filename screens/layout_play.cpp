// The play screen: floor grid, borders, markers, both HUD bars, quick slots,
// HUD buttons, the party's cards, the rune blade and the chat input dialog.
#include <string>

#include "platform/services.h"
#include "screens/layout_table.h"
#include "screens/sys_build2.h"

namespace kvr::layout {
namespace {

// The floor is a 6 by 6 grid. On a width of 360 units, 6 + 348 leaves the same 6 units free at the
// right. Six cells of 58 units fill the span, but the step between cells comes from info.cellsize,
// so the two have to agree.
constexpr double kGridLeft = 6;
constexpr double kGridSpan = 348;

// A "state" in the save record overrides the build variant: 2 gives true, and another number gives
// false even in a Web build. Without a record or that key, info.build decides.
bool webBuild(const Sysinfo& info) {
    if (info.so && info.so->has("state")) return info.so->get("state").integer() == 2;
    return info.build == BuildVariant::Web;
}

// The height is in pixels, so it is divided by t before the span is taken off: 1200 pixels at t =
// 2 are 600 units, and the grid starts at (600 - 348) / 2 = 126.
Table floorTable(const Sysinfo& info) {
    const double cell = info.cellsize;
    const double gridTop = (info.fheight / info.t - kGridSpan) / 2;
    Table t;
    // i % 6 is the column and i / 6, an integer division, the row: cell 8 is column 2, row 1. The
    // brackets matter, as cell * i / 6 would be worked out in double and shift every cell down a
    // little.
    for (int i = 0; i < 36; ++i) {
        t.push_back(pic("landbg" + std::to_string(i), "Bgstage", "map001", kGridLeft + cell * (i % 6),
                        gridTop + cell * (i / 6)));
    }
    t.push_back(pic("landbgup", "Bgstage", "map100", "center", gridTop - 76));
    t.push_back(pic("landbgleft", "Bgstage", "map103", "left", gridTop + 12));
    t.push_back(pic("landbgright", "Bgstage", "map102", "right", gridTop + 12));
    t.push_back(pic("landbgdown", "Bgstage", "map101", "center", gridTop + kGridSpan - 12));
    for (int i = 0; i < 36; ++i) {
        t.push_back(pic("landmove" + std::to_string(i), "Bgstage", "image027", kGridLeft + cell * (i % 6),
                        gridTop + cell * (i / 6)));
    }
    return t;
}

// Anchors are looked up while the table is being made, so landuibg has to stand before tip, and
// landuibg2 before the numbers measured from it.
Table hudTable(const Sysinfo& info) {
    // Only a game area taller than 1.5 screen widths has room for the whole bar.
    const bool tall = info.fheight / info.fwidth > 1.5;
    const std::string X = "landuibg2";
    Table t = {
        pic("landuibg", "Bgstage", "image000", "center", tall ? "bottom" : "bottom-28"),
        pic("tip", "Bgstage", "tip0", "center", endOn("landuibg")),
        pic("landuibg2", "Bgstage", "image037", "center", "top"),
        pic("landuiname", "Bgstage", "rtext020", -45, 0),
        num("floor", "Bgstage", from(X, -2), from(X, 30)),
        num("floortot", "Bgstage", from(X, 30), from(X, 30)),
        num("food", "Bgstage", from(X, 70), from(X, 6)),
        num("totfood", "Bgstage", from(X, 104), from(X, 6)),
        num("gold", "Bgstage", from(X, 146), from(X, 6)),
        num("hor", "Bgstage", from(X, 193), from(X, 6)),
    };
    // The nine icons run from x = 60 to 60 + 20 * 8 = 220. These are plain layer units, so they do
    // not follow landuibg2 if that bar is moved.
    for (int i = 0; i < 9; ++i) {
        t.push_back(pic("state" + std::to_string(i), "Bgstage", "image032", 60 + 20 * i, 23));
    }
    Table rest = {
        pic("showhp", "Bgstage", "image038", from(X, 83), from(X, 48)),
        pic("showmp", "Bgstage", "image049", from(X, 153), from(X, 48)),
        pic("showhpqqq", "Bgstage", "image052", from(X, 114), from(X, 49)),
        pic("showmpqqq", "Bgstage", "image052", from(X, 184), from(X, 49)),
        num("showhpnum", "Bgstage", from(X, 96), from(X, 47), "a"),
        num("showtothpnum", "Bgstage", from(X, 116), from(X, 47), "a"),
        num("showmpnum", "Bgstage", from(X, 166), from(X, 47), "a"),
        num("showtotmpnum", "Bgstage", from(X, 186), from(X, 47), "a"),
    };
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

Table peopleTable() {
    return {
        card("Playhero0", "Herostage"),
        card("Playhero1", "Herostage"),
        card("Playhero2", "Herostage"),
        // Its left edge half its width left of the origin, its top one height below:
        // turning the layer swings the blade around the origin.
        pic("dao", "daostage", "image127", self(-0.5), self(1)),
    };
}

// The slots and the bag hang on landuibg, which hudTable() creates in Bgstage. boxOf() does not
// convert between layers, so this works as long as Bgstage and UIstage share an origin.
Table uiTable(const Sysinfo& info) {
    const std::string B = "landuibg";
    const double slotX[4] = {119, 167, 220, 268};
    Table t;
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        const std::string L = "fast" + n;
        // The slot's layer comes first because the pictures below are put into it and take their
        // positions inside it. Moving a slot therefore means changing slotX alone.
        t.push_back(layer(L, "UIstage", true, from(B, slotX[i]), from(B, 6)));
        t.push_back(pic("fastrate" + n, L, "bg7"));
        t.push_back(pic("fastthing" + n, L, "item000"));
        if (i < 2) t.push_back(pic("fastnotuse" + n, L, "bg17"));
        t.push_back(pic("fastbg" + n, L, "block4"));
        Ctl count = num("fastthingnum" + n, L, from("fastthing" + n, 30), from("fastthing" + n, 4), "c");
        t.push_back(count);
    }
    Table rest = {
        btn("getgold", "UIstage", "button028", "button101", webBuild(info) ? "rtext130" : "button029", "right58", 5),
        btn("setting", "UIstage", "button030", "button101", "button031", "right3", 5),
        btn("bag", "UIstage", "button027", "button103", "button026", "right", from(B, 8)),
        pic("showthing", "UIstage", "item000", 0, 0),
    };
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

Table talkTable() {
    return {
        backdrop("talkstage"),
        pic("talkbg", "talkstage", "image180", "center", "center-130"),
        pic("talkbg2", "talkstage", "image181", "center", "center79"),
        btn("talkcancel", "talkstage", "button063", "button100", "button058", "right42", "center-160"),
        btn("talkyes", "talkstage", "button013", "button100", "button012", "right42", "center-100"),
    };
}

} // namespace

// hudTable() has to be made before uiTable(), or the lookup of landuibg fails and the slots are
// measured from 0, 0.
void playScreen(Env& env) {
    make(floorTable(env.info), env);
    make(hudTable(env.info), env);
    make(peopleTable(), env);
    make(uiTable(env.info), env);
    make(talkTable(), env);
    // The host lays its native chat input over the cancel button.
    if (env.info.so) {
        if (plat::DisplayObject* cancel = env.img["talkcancel"]) {
            // This is read after make() has finished placing the button. The value is in pixels
            // within talkstage, not in layout units.
            env.info.so->set("texttalk", cancel->y);
            env.info.so->flush();
        }
    }
}

} // namespace kvr::layout
