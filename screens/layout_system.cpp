// The dialogs on "stage", above both the start menu and the game screen:
// settings, about, bestiary, gift code, yes/no, reward box (phase 3) and the
// version notice, story card and rating prompt (phase 4).
#include <string>

#include "platform/services.h"
#include "screens/layout_table.h"

namespace kvr::layout {
namespace {

std::string s(int i) { return std::to_string(i); }

// A null record or an absent key counts as false, so a new player starts with neither sound flag
// set.
bool saved(const Sysinfo& info, const char* key) {
    return info.so && info.so->has(key) && info.so->get(key).boolean(false);
}

// A fixed dialog's title: plate 120 above the centre with its text on it.
Table fixedTitle(const std::string& L, const std::string& plate, const std::string& text, const std::string& res) {
    // The plate goes first because the text is placed by the plate's name. Names from all layers
    // are looked up in the same env.img, so both get L in front: "bg3" in "keystage" becomes
    // "keystagebg3".
    return {pic(L + plate, L, "image004", "center", "center-120"), onPlate(L + text, L, res, L + plate)};
}

// Unlike fixedTitle(), this measures from the top edge of the panel, so panel(L) must already be
// in the table, and the title follows when the panel moves.
Table panelTitle(const std::string& L, const std::string& plate, const std::string& text, const std::string& res) {
    return {pic(L + plate, L, "image004", "center", from(L + "bg2", 20)), onPlate(L + text, L, res, L + plate)};
}

// On a width of 360 units the columns start at 36, 138 and 240: 36 + 84 + 18 = 138, and again 138
// + 84 + 18 = 240. The last one ends at 324, which leaves 36 at the right.
Table settings(const Sysinfo& info) {
    const std::string L = "settingstage";
    const std::string G = "languagestage";
    // Three columns of 84-unit buttons on the 320-unit panel, 18 units apart.
    const Coord left = 36, right = "right36";
    Table t = {backdrop(L), panel(L)};
    t += fixedTitle(L, "bg3", "bg4", "rtext000");
    // The flags are stored as "off", so an unset one picks button008 or button010. They are read
    // once, while the table is built; a later change of the record does not reach these pictures
    // from here.
    t += {
        btn("sound", L, saved(info, "soundoff") ? "button007" : "button008", "button100", "button070", "center",
            "center-65"),
        btn("effect", L, saved(info, "othersoundoff") ? "button009" : "button010", "button100", "button069", "center",
            "center-5"),
        btn("about", L, "button074", "button100", "button075", right, "center-65"),
        btn("book", L, "button068", "button100", "button073", right, "center-5"),
        btn("settingkey", L, "button066", "button100", "button065", left, "center55"),
        btn("home", L, "button011", "button100", "button072", right, "center55"),
        btn("settingclose", L, "button012", "button100", "button013", "center", "center115"),
        layer(G, L),
        pic("languagebg", G, "button100", "center", "center55"),
        onPlate("language", G, "button024", "languagebg"),
        btn("languageleft", G, "button033", "button102", "", before("languagebg", 6), "center55"),
        btn("languageright", G, "button032", "button102", "", past("languagebg", 6), "center55"),
    };
    return t;
}

// The picture bg3 is in the first part because bg7 is placed on it further down. With that name
// taken, the title uses bg5 and bg6.
Table about() {
    const std::string L = "aboutstage";
    Table t = {backdrop(L), panel(L), pic(L + "bg3", L, "image088", "center", "center")};
    t += fixedTitle(L, "bg5", "bg6", "rtext127");
    t += {
        onPlate(L + "bg7", L, "rtext126", L + "bg3"),
        btn("aboutclose", L, "button001", "button100", "button012", "center", "center110"),
    };
    return t;
}

// The page row is a chain that starts at bg8: the page numbers and both arrows are measured from
// it, and mobclose from mobright. If bg8 were 100 wide it would span 88 to 188, with mobpagetot at
// 188 - 26 = 162 and mobright at 192. Moving bg8 sideways moves the whole row, but the heights of
// bg8 and the buttons come from the panel.
Table bestiary() {
    const std::string L = "mobinfostage";
    const std::string P = L + "bg2";
    Table t = {backdrop(L), panel(L)};
    t += panelTitle(L, "bg3", "bg4", "rtext023");
    t += {
        pic("mobname", L, "mob000", "center", past(L + "bg3", 4)),
        pic(L + "bg6", L, "image088", "center", from(P, 120)),
        onPlate("mobtext", L, "mob006t", L + "bg6"),
        pic(L + "bg8", L, "image084", 88, from(P, 246)),
        num("mobpage", L, from(L + "bg8", 4), centerOn(L + "bg8"), "", 2),
        num("mobpagetot", L, past(L + "bg8", -26), centerOn(L + "bg8"), "", 2),
        btn("mobleft", L, "button033", "button102", "", before(L + "bg8", 4), from(P, 240)),
        btn("mobright", L, "button032", "button102", "", past(L + "bg8", 4), from(P, 240)),
        btn("mobclose", L, "button016", "button102", "", past("mobright", 20), from(P, 240)),
    };
    return t;
}

Table giftCode() {
    const std::string L = "keystage";
    const std::string P = L + "bg2";
    Table t = {backdrop(L), panel(L)};
    t += panelTitle(L, "bg3", "bg4", "rtext122");
    // Four columns 54 apart, centred; two rows 60 apart.
    const double x0 = 180 - (54 * 3 + 50) / 2.0;
    // With fields 50 wide, x0 is 180 - 212 / 2 = 74, and the last column ends at 74 + 162 + 50 =
    // 286, again 74 from the right edge. Field 5 is column 1, row 1: x = 128, and 140 below the
    // panel's top.
    for (int k = 0; k < 8; ++k) {
        t.push_back(pic("keybg" + s(k), L, "block138", x0 + 54 * (k % 4), from(P, 80 + 60 * (k / 4))));
    }
    for (int k = 0; k < 8; ++k) t.push_back(onPlate("key" + s(k), L, "item002", "keybg" + s(k)));
    t += {
        btn("keyyes", L, "button001", "button100", "button012", rowStart(), from(P, 240)),
        btn("keyclose", L, "button058", "button100", "button063", rowEnd(), from(P, 240)),
    };
    return t;
}

// The heights here are taken from the centre of the layer, not from the panel as in bestiary() and
// giftCode(). Moving the panel alone would leave the title, text and buttons behind.
Table confirm() {
    const std::string L = "confirmstage";
    return {
        backdrop(L),
        panel(L),
        pic(L + "bg3", L, "image004", "center", "center-120"),
        onPlate("confirmname", L, "rtext118", L + "bg3"),
        pic(L + "bg5", L, "image088", "center", "center"),
        onPlate("confirmtext", L, "rtext119", L + "bg5"),
        btn("confirmyes", L, "button001", "button100", "button012", rowStart(), "center115"),
        btn("confirmclose", L, "button058", "button100", "button063", rowEnd(), "center115"),
    };
}

Table rewardBox() {
    const std::string L = "getboxstage";
    const std::string P = L + "bg2";
    Table t = {
        backdrop(L),
        panel(L),
        pic(L + "bg3", L, "image004", "center", from(P, 20)),
        onPlate("getboxtip", L, "rtext098", L + "bg3"),
        pic(L + "bg5", L, "image088", "center", "center"),
    };
    // The bar starts 30 units above the panel's top edge. The prefix yields labels such as
    // "getboxgold", which is a different control from the picture "boxgetgold" below.
    t += resourceBar(L + "bg6", L, "getbox", "center", from(P, -30));
    // Each entry is fully placed before the next one is made, so getgoldnum sees the centred
    // position of boxgetgold. At t = 1, a 20 high icon on a 40 high bg7 at y = 200 lands at 210,
    // and the number at 215.
    t += {
        pic(L + "bg7", L, "image086", "center", past(L + "bg5", 4)),
        pic("boxgetgold", L, "image044", from(L + "bg7", 12), centerOn(L + "bg7")),
        num("getgoldnum", L, from("boxgetgold", 28), from("boxgetgold", 5)),
        btn("getbox", L, "block133", "block133", "", "center", "center"),
        btn("boxclose", L, "button001", "button100", "button012", "center", "center115"),
    };
    return t;
}

// The two buttons mirror each other. With the 84-unit buttons of settings() on 360 units, versiona
// covers 95 to 179 and versionb 181 to 265, so a wider button would make them overlap.
Table versionNotice() {
    const std::string L = "versionstage";
    Table t = {backdrop(L), panel(L)};
    t += fixedTitle(L, "bg3", "bg4", "rtext026");
    t += {
        pic(L + "bg5", L, "image088", "center", "center"),
        onPlate("versiontext", L, "rtext028", L + "bg5"),
        btn("versiona", L, "button012", "button100", "button013", 95, "center115"),
        btn("versionb", L, "button012", "button100", "button013", "right95", "center115"),
    };
    return t;
}

// There is no title plate here. The two plates bg3 and bg4 carry the picture and the text, and
// have to come before them.
Table storyCard() {
    const std::string L = "startshowstage";
    return {
        backdrop(L),
        panel(L),
        pic(L + "bg3", L, "image088", "center", "center-60"),
        pic(L + "bg4", L, "image047", "center", "center50"),
        onPlate("storybg", L, "story000", L + "bg3"),
        onPlate("storytext", L, "story000a", L + "bg4"),
        btn("storyclose", L, "button001", "button100", "button012", "center", "center110"),
    };
}

// The buttons and the text carry the layer's name, so they are found as "rankstageyes",
// "rankstageclose" and "rankstagetext".
Table ratingPrompt() {
    const std::string L = "rankstage";
    Table t = {backdrop(L), panel(L)};
    t += fixedTitle(L, "bg3", "bg4", "rtext179");
    t += {
        pic(L + "bg5", L, "image088", "center", "center"),
        onPlate(L + "text", L, "rtext178", L + "bg5"),
        btn(L + "yes", L, "button012", "button100", "button013", rowStart(), "center115"),
        btn(L + "close", L, "button059", "button100", "button060", rowEnd(), "center115"),
    };
    return t;
}

} // namespace

// No dialog is anchored to a control of another one, so their order does not affect placement.
// Within a dialog the order of entries does.
void systemDialogs(Env& env) {
    make(settings(env.info), env);
    make(about(), env);
    make(bestiary(), env);
    make(giftCode(), env);
    make(confirm(), env);
    make(rewardBox(), env);
}

void versionDialogs(Env& env) {
    make(versionNotice(), env);
    make(storyCard(), env);
    make(ratingPrompt(), env);
}

} // namespace kvr::layout
