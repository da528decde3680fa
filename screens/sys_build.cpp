/*
 * Builds the whole display tree under "stage" by running layer tables and then the screen tables
 * that fill them. Build makes the root, the backdrop and the hidden game layer, then runs four
 * phases in a fixed order and counts them in bulidcomplete. Each phase makes its layers first,
 * since the controls name those layers as parents. The phases share the two registries, the game
 * information and the one SysBuild2 member, which reach the tables through an Env. Later phases
 * add their layers to "stage" later, so they draw above earlier ones.
 */
#include "screens/sys_build.h"

#include "platform/engine.h"
#include "platform/services.h"
#include "screens/layout_table.h"

using namespace kvr::layout;

namespace {

// The game screen's layers inside "totgamestage", in drawing order.
const Table& gameLayers() {
    // A parent's row has to stand before the rows that name it: "Poeplestage" precedes "Mobstage",
    // and "Bagstage" precedes its six sublayers. Hiding "Bagstage" hides those six as well, which
    // is why they carry no hidden mark themselves.
    static const Table t = {
        layer("Bgstage", "totgamestage"),
        layer("Poeplestage", "totgamestage"),
        layer("Mobstage", "Poeplestage"),
        hidden(layer("Talkplayerstage", "Poeplestage")),
        layer("Herostage", "Poeplestage"),
        layer("Thingstage", "totgamestage"),
        layer("daostage", "totgamestage"),
        layer("daoeffectstage", "totgamestage"),
        layer("UIstage", "totgamestage"),
        hidden(layer("talkstage", "totgamestage")),
        hidden(layer("Zhunpcstage", "totgamestage")),
        hidden(layer("Znpcstage", "totgamestage")),
        hidden(layer("floorstage", "totgamestage")),
        hidden(layer("Endlessstage", "totgamestage")),
        hidden(layer("Getplayerstage", "totgamestage")),
        hidden(layer("upgradestage", "totgamestage")),
        hidden(layer("Bagstage", "totgamestage")),
        layer("bagthingstage", "Bagstage"),
        layer("baginfostage", "Bagstage"),
        layer("bagherostage", "Bagstage"),
        layer("shopstage", "Bagstage"),
        layer("composestage", "Bagstage"),
        layer("fuwenupstage", "Bagstage"),
        hidden(layer("winfailstage", "totgamestage")),
        hidden(layer("doorstage", "totgamestage")),
        hidden(layer("bagupstage", "totgamestage")),
        hidden(layer("neigoustage", "totgamestage")),
        hidden(layer("webgoldstage", "totgamestage")),
    };
    return t;
}

// Of the three layers inside "menustage" only "startstage" begins visible; the other two wait to
// be shown.
const Table& menuLayers() {
    static const Table t = {
        layer("menustage", "stage"),
        layer("startstage", "menustage"),
        hidden(layer("getphonestage", "menustage")),
        hidden(layer("buildstage", "menustage")),
    };
    return t;
}

// "rankstage" is made here, before the reward box, so it draws below it.
const Table& systemLayers() {
    static const Table t = {
        hidden(layer("settingstage", "stage")), hidden(layer("mobinfostage", "stage")),
        hidden(layer("keystage", "stage")),     hidden(layer("confirmstage", "stage")),
        hidden(layer("rankstage", "stage")),    hidden(layer("getboxstage", "stage")),
        hidden(layer("aboutstage", "stage")),
    };
    return t;
}

// Made in the last phase, so both layers lie above the game, the menu and the system dialogs.
const Table& versionLayers() {
    static const Table t = {
        hidden(layer("versionstage", "stage")),
        hidden(layer("startshowstage", "stage")),
    };
    return t;
}

} // namespace

// Only a finished build, marked by 4, makes a further call return without touching the tree.
void SysBuild::Build(SpArr& sparr, Img& img, Sysinfo& info) {
    if (bulidcomplete == 4) {
        // The screens are made once per world; a second tree would shadow the first.
        plat::logLine("Build: screens are already built");
        return;
    }
    bulidcomplete = 0;
    if (!sparr.has("stage")) {
        // The start-up chain makes "stage"; a world without one still gets a tree.
        auto stage = std::make_shared<plat::Container>();
        stage->name = "stage";
        // Index 0 puts the new stage beneath whatever the root already holds. Without a root it is
        // still registered, so the tables find their parent, but it is not attached to anything.
        if (info.root) info.root->addChildAt(stage, 0);
        sparr.set("stage", stage);
    }
    sparr["stage"]->setAlpha(0.99999);
    Env env{sparr, img, info, sysb};
    // The backdrop is the first control this call adds, so the layers made after it cover it.
    make(stretched(pic("totstagebg", "stage", "image048", "center", "center"), 10, 10), env);
    // The parent of the outermost game layers, so it must exist before gamestagebuild. It starts
    // hidden, and its contents stay unseen until it is shown.
    make(hidden(layer("totgamestage", "stage")), env);

    gamestagebuild(sparr, img, info);
    // The counter moves only after a phase has returned, so a value of 2 means the game screen and
    // the menu are complete.
    bulidcomplete = 1;
    Menustagebuild(sparr, img, info);
    bulidcomplete = 2;
    settingstagebuild(sparr, img, info);
    bulidcomplete = 3;
    versionstagebulid(sparr, img, info);
    bulidcomplete = 4;
}

// Env holds references to the arguments and lives only for this call. The three screen builders
// keep this order because later rows may read objects and positions that earlier ones left in the
// registries.
void SysBuild::gamestagebuild(SpArr& sparr, Img& img, Sysinfo& info) {
    Env env{sparr, img, info, sysb};
    make(gameLayers(), env);
    playScreen(env);
    gameDialogs(env);
    bagScreen(env);
}

// The menu layers go directly under "stage", not under "totgamestage", so the menu can show while
// the game is hidden.
void SysBuild::Menustagebuild(SpArr& sparr, Img& img, Sysinfo& info) {
    Env env{sparr, img, info, sysb};
    make(menuLayers(), env);
    startMenu(env);
}

// All seven system layers start hidden and must exist before systemDialogs fills them.
void SysBuild::settingstagebuild(SpArr& sparr, Img& img, Sysinfo& info) {
    Env env{sparr, img, info, sysb};
    make(systemLayers(), env);
    systemDialogs(env);
}

void SysBuild::versionstagebulid(SpArr& sparr, Img& img, Sysinfo& info) {
    Env env{sparr, img, info, sysb};
    make(versionLayers(), env);
    versionDialogs(env);
}
