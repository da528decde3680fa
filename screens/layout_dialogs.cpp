// The dialogs over the game screen, each a hidden layer inside "totgamestage".
#include <string>

#include "screens/layout_table.h"

namespace kvr::layout {
namespace {

std::string s(int i) { return std::to_string(i); }

// A title plate with its text picture centred on it.
Table title(const std::string& L, const std::string& plateSuffix, const std::string& textSuffix,
            const std::string& plate, const std::string& text, Coord x, Coord y) {
    // The plate is listed first, so the text can be centred on it and lies above it.
    return {pic(L + plateSuffix, L, plate, std::move(x), std::move(y)),
            onPlate(L + textSuffix, L, text, L + plateSuffix)};
}

// Like the other dialogs here, it begins with a backdrop and a panel. The panel is the piece named
// with bg2, which most placements below measure from, so the numbering of the other pieces starts
// at bg3.
Table guide() {
    const std::string L = "Zhunpcstage";
    Table t = {backdrop(L), panel(L), pic(L + "bg3", L, "image088", "center", "center")};
    t += title(L, "bg5", "bg6", "image004", "rtext099", "center", "center-120");
    t += {
        onPlate("Zhubg", L, "rtext103", L + "bg3"),
        btn("Zhuclose", L, "button001", "button100", "button012", "center", "center110"),
    };
    return t;
}

// Takes the screen info because the boxes are placed by a sum over the actual width, which a
// placement word cannot express for three boxes in a row.
Table deliveryQuest(const Sysinfo& info) {
    const std::string L = "Znpcstage";
    const std::string P = L + "bg2";
    Table t = {backdrop(L), panel(L)};
    t += title(L, "bg3", "bg4", "image059", "rtext005", from(P, 14), "center-120");
    // Measured from the title plate on both axes: 8 past its right end and level with its middle.
    t += {
        pic(L + "bg5", L, "block122", past(L + "bg3", 8), centerOn(L + "bg3")),
        pic(L + "bg6", L, "image047", "center", "center30"),
        onPlate(L + "bg7", L, "image060", L + "bg6"),
        num("znpawardnum", L, from(P, 170), from(P, 177)),
    };
    // Box places for three requested kinds; the quest moves them for one or two.
    const double middle = (info.fwidth / info.t - 48) / 2;
    // On a screen 360 units wide the middle is (360 - 48) / 2 = 156, so the boxes stand at 98, 156
    // and 214: 48 wide with gaps of 10.
    for (int i = 0; i < 3; ++i) {
        const std::string box = "ZnpcThing" + s(i);
        // Each box is a layer of its own, and its pictures are placed inside it. Moving the layer
        // therefore moves picture, frame and number together.
        t += {
            layer(box, L, true, middle + 58 * (i - 1), from(P, 100)),
            pic("znpcthing" + s(i), box, "item000"),
            pic("znpcthingbg" + s(i), box, "block19"),
            num("znpcthingnum" + s(i), box, from("znpcthingbg" + s(i), 38), from("znpcthingbg" + s(i), 4), "c", 1),
        };
    }
    t += {
        btn("znpcyes", L, "button042", "button101", "button041", 80, "center110"),
        btn("znpcchange", L, "button039", "button101", "button040", "center", "center110"),
        btn("znpcclose", L, "button044", "button101", "button043", "right80", "center110"),
    };
    return t;
}

// A picker row 240 below the panel's top: left arrow, page plate, right arrow, then more buttons.
Table pickerRow(const std::string& L, const std::string& plateName, const std::string& plate, const std::string& left,
                const std::string& right) {
    // The plate is the first entry and the arrows follow, which callers rely on when they insert
    // page numbers at position 1. The arrows are measured from the plate, so a plate of another
    // width shifts the right one by itself.
    const std::string P = L + "bg2";
    return {
        pic(plateName, L, plate, 88, from(P, 246)),
        btn(left, L, "button033", "button102", "", before(plateName, 4), from(P, 240)),
        btn(right, L, "button032", "button102", "", past(plateName, 4), from(P, 240)),
    };
}

Table stagePicker() {
    const std::string L = "floorstage";
    const std::string P = L + "bg2";
    Table t = {backdrop(L), panel(L)};
    t += title(L, "bg3", "bg4", "image004", "rtext022", "center", from(P, 20));
    t += {
        pic(L + "bg5", L, "block100", from(P, 16), past(L + "bg3", 4)),
        pic(L + "bg6", L, "image088", "center", from(P, 120)),
        pic(L + "bg7", L, "image086", past(L + "bg5", 10), centerOn(L + "bg5")),
        // Both languages' name pictures are 22 high and start at the plate's left end
        // (the English ones 200 wide, their words ending before the mark); the cleared
        // mark keeps the plate's right end, whichever picture the name shows.
        pic("floorname", L, "rtext020", from(L + "bg7"), centerOn(L + "bg7")),
        pic("floorclear", L, "image153", endOn(L + "bg7", -4), centerOn(L + "bg7")),
        onPlate("floortext", L, "rtext064", L + "bg6"),
    };
    // The page plate with its numbers, then the row's buttons.
    Table row = pickerRow(L, L + "bg8", "image087", "floorleft", "floorright");
    // The numbers go in right behind the plate, entry 0, so they can measure from it and lie above
    // it. The total starts 26 units before the plate's right end, since past() is given a negative
    // distance.
    row.insert(row.begin() + 1, {
                                    num("floorpage", L, from(L + "bg8", 4), centerOn(L + "bg8"), "", 2),
                                    num("floorpagetot", L, past(L + "bg8", -26), centerOn(L + "bg8"), "", 2),
                                });
    t += row;
    // Each button is measured from the end of the one before it: floorright from the row above,
    // then floorclose, then flooryes. Taking one out means giving the next a new anchor.
    t += {
        btn("floorclose", L, "button016", "button102", "", past("floorright", 20), from(P, 240)),
        btn("flooryes", L, "button034", "button102", "", past("floorclose", 8), from(P, 240)),
    };
    return t;
}

Table endlessPicker() {
    const std::string L = "Endlessstage";
    const std::string P = L + "bg2";
    Table t = {
        backdrop(L),
        panel(L),
        pic(L + "bg3", L, "block143", from(P, 14), from(P, 12)),
        pic(L + "bg4plate", L, "image062", past(L + "bg3", 8), from(P, 20)),
        onPlate(L + "bg4", L, "rtext137", L + "bg4plate"),
    };
    // Starts 8 past bg3, like the title plate above it, so the two stay lined up if bg3 moves.
    t += resourceBar(L + "bg6", L, "Endless", past(L + "bg3", 8), from(P, 52));
    // The cost is measured from the text picture bg7, not from the plate under it, so it keeps its
    // place within the text when either one moves.
    t += {
        pic(L + "bg5", L, "image088", "center", from(P, 92)),
        onPlate(L + "bg7", L, "rtext136", L + "bg5"),
        num("Endlesscostgold", L, from(L + "bg7", 110), from(L + "bg7", 74)),
    };
    Table row = pickerRow(L, L + "bg8", "image161", "Endlessleft", "Endlessright");
    // A single number centred on the plate, where the stage picker has a page and a total.
    row.insert(row.begin() + 1, num("Endlesspage", L, centerOn(L + "bg8"), centerOn(L + "bg8")));
    t += row;
    // The confirm button comes first and the close button last, the reverse of the stage picker.
    t += {
        btn("Endlessyes", L, "button034", "button102", "", past("Endlessright", 20), from(P, 240)),
        btn("Endlessclose", L, "button016", "button102", "", past("Endlessyes", 8), from(P, 240)),
    };
    return t;
}

// Cards in a row, 60 units apart, centred on the screen.
Table recruiting() {
    const std::string L = "Getplayerstage";
    const std::string P = L + "bg2";
    Table t = {backdrop(L), panel(L)};
    t += title(L, "bg3", "bg4", "image059", "rtext019", from(P, 14), from(P, 20));
    t.push_back(pic(L + "bg5", L, "block123", endOn(P, -14), from(P, 8)));
    t += resourceBar(L + "bg6", L, "getplayer", from(P, 14), from(P, 50));
    // bg7 lies 244 below the panel's top and carries the party cards; bg8 stands 68 above that top
    // and carries a line of text.
    t += {
        pic(L + "bg7", L, "image070", from(P, 10), from(P, 244)),
        pic(L + "bg8", L, "image070", "center", from(P, -68)),
        onPlate(L + "bg9", L, "rtext121", L + "bg8"),
    };
    // Four candidates, 60 units apart and centred, each over its price and its button.
    const double x0 = 180 - (60.0 * 3 + 58) / 2;
    // x0 is 180 - (180 + 58) / 2 = 61, so the cards start at 61, 121, 181 and 241. The last ends
    // at 299, which leaves 61 on both sides of a width of 360.
    for (int k = 0; k < 4; ++k) t.push_back(card("getHero" + s(k), L, x0 + 60 * k, from(P, 76)));
    for (int k = 0; k < 4; ++k) {
        t.push_back(pic("getplayerinfo" + s(k), L, "image071", centerOn("getHero" + s(k)), from(P, 136)));
    }
    for (int k = 0; k < 4; ++k) {
        const std::string plate = "getplayerinfo" + s(k);
        t.push_back(num("getHerocosthor" + s(k), L, from(plate, 16), centerOn(plate)));
    }
    // Button k is centred under card k and hangs 2 below its price plate, so both must come
    // earlier in the table.
    for (int k = 0; k < 4; ++k) {
        t.push_back(btn("getplayeryes" + s(k), L, "button034", "button102", "", centerOn("getHero" + s(k)),
                        past("getplayerinfo" + s(k), 2)));
    }
    // The own party on its plate at the bottom.
    for (int k = 0; k < 3; ++k) {
        // The cards stand 11, 71 and 131 from the plate's left edge, the same places the training
        // dialog uses.
        t.push_back(card("GetplayerHero" + s(k), L, from(L + "bg7", 11 + 60 * k), from(L + "bg7", 4)));
    }
    // The first two buttons form a row on the panel; the dismiss button stands apart, beside the
    // last party card on the lower plate.
    t += {
        btn("Getplayerchange", L, "button039", "button101", "button040", from(P, 20), from(P, 198)),
        btn("Getplayerclose", L, "button043", "button101", "button044", past("Getplayerchange", 12), from(P, 198)),
        btn("Getplayerdismiss", L, "button050", "button101", "button051", past("GetplayerHero2", 16),
            centerOn(L + "bg7")),
    };
    return t;
}

// Lays out four rows, one kind of piece at a time for the four rows before the next kind, so later
// kinds lie above earlier ones where they meet.
Table training() {
    const std::string L = "upgradestage";
    const std::string P = L + "bg2";
    // The three arrays are read with the same row number, so entry r must belong to the same
    // training in each.
    const char* icons[4] = {"image051", "image050", "image007", "image008"};
    const char* names[4] = {"image009", "image010", "image085", "image021"};
    const char* gains[4] = {"image089", "image090", "image091", "image092"};
    Table t = {
        backdrop(L),
        panel(L, "center-40"),
        pic(L + "bg3", L, "block124", from(P, 14), from(P, 10)),
    };
    t += title(L, "bg5", "bg4", "image062", "rtext015", past(L + "bg3", 8), from(P, 20));
    t += resourceBar(L + "bg6", L, "upgrade", past(L + "bg3", 8), from(P, 50));
    // The party stands on its plate just below the lifted panel.
    t.push_back(pic(L + "bg7", L, "image070", from(P, 10), past(P, 8)));
    // Rows are 55 apart, and d is a fine shift inside the row: rowY(2, 28) is 90 + 110 + 28 = 228
    // below the panel's top.
    auto rowY = [&](int r, double d) { return from(P, 90 + 55 * r + d); };
    for (int r = 0; r < 4; ++r) t.push_back(pic("upgardename" + s(r), L, icons[r], from(P, 12), rowY(r, 0)));
    for (int r = 0; r < 4; ++r) {
        t.push_back(pic("upgardenameinfo" + s(r), L, names[r], past("upgardename" + s(r), 4), rowY(r, 0)));
    }
    for (int r = 0; r < 4; ++r) t.push_back(pic("upgardebginfo" + s(r), L, gains[r], from(P, 96), rowY(r, 0)));
    for (int r = 0; r < 4; ++r) t.push_back(pic("upgardebg" + s(r), L, "image071", from(P, 196), rowY(r, -1)));
    for (int r = 0; r < 4; ++r) {
        const std::string plate = "upgardebg" + s(r);
        t.push_back(num("upgradecosthor" + s(r), L, from(plate, 16), centerOn(plate)));
    }
    for (int r = 0; r < 4; ++r) {
        // Each row gets 24 marks, 8 apart, from 12 to 12 + 184 = 196. The "a" in the name keeps
        // the row and mark numbers apart, as in "upgardebg2a5".
        for (int k = 0; k < 24; ++k) {
            t.push_back(pic("upgardebg" + s(r) + "a" + s(k), L, "image072", from(P, 12 + 8 * k), rowY(r, 28)));
        }
    }
    for (int r = 0; r < 4; ++r) {
        // Measured from the panel's right end, while the rest of the row is measured from its
        // left, so a wider panel opens a gap between them.
        t.push_back(btn("upgardeyes" + s(r), L, "button049", "button102", "", endOn(P, -12), rowY(r, -4)));
    }
    for (int k = 0; k < 3; ++k) {
        t.push_back(card("upgradeHero" + s(k), L, from(L + "bg7", 11 + 60 * k), from(L + "bg7", 4)));
    }
    // Placed after the third card and level with the party plate, so it moves with the plate
    // rather than with the panel.
    t.push_back(
        btn("upgradeclose", L, "button044", "button101", "button043", past("upgradeHero2", 16), centerOn(L + "bg7")));
    return t;
}

Table winFail() {
    const std::string L = "winfailstage";
    const std::string P = L + "bg2";
    // Title and text are each centred on a plate of their own, so a plate can be moved without
    // placing its text again. The button is measured from the screen's centre instead and would
    // stay behind if the panel moved.
    return {
        backdrop(L),
        panel(L),
        pic(L + "bg3", L, "image004", "center", from(P, 20)),
        onPlate("winfailtitle", L, "rtext066", L + "bg3"),
        pic(L + "bg6", L, "image088", "center", from(P, 100)),
        onPlate("winfailtext", L, "rtext067", L + "bg6"),
        btn("winfailclose", L, "button012", "button100", "button013", "center", "center100"),
    };
}

Table stairs() {
    const std::string L = "doorstage";
    const std::string P = L + "bg2";
    Table t = {backdrop(L), panel(L), pic(L + "bg3", L, "block100", "center", from(P, 44))};
    t += title(L, "bg4", "bg5", "image004", "rtext022", "center", from(P, 20));
    // The two buttons take the start and the end of a row and share one height, 240 below the
    // panel's top.
    t += {
        pic(L + "bg6", L, "image088", "center", from(P, 110)),
        onPlate(L + "bg7", L, "rtext089", L + "bg6"),
        btn("doorclose", L, "button063", "button100", "button060", rowStart(), from(P, 240)),
        btn("dooryes", L, "button062", "button100", "button001", rowEnd(), from(P, 240)),
    };
    return t;
}

Table bagEnlargement() {
    const std::string L = "bagupstage";
    const std::string P = L + "bg2";
    // The panel is lifted 40 units above the centre, but the two buttons below use center65 and so
    // do not follow it. Changing the lift means changing their height as well.
    Table t = {
        backdrop(L),
        panel(L, "center-40"),
        pic(L + "bg3", L, "block108", from(P, 14), from(P, 10)),
    };
    t += title(L, "bg5", "bg4", "image067", "rtext100", past(L + "bg3", 8), from(P, 20));
    t += resourceBar(L + "bg6", L, "bagup", past(L + "bg3", 8), from(P, 50));
    // The cost is a chain: the text bg9, the plate bg10 placed 6 past it, and the number 15 inside
    // that plate. Moving bg9 moves all three.
    t += {
        pic(L + "bg7", L, "image047", "center", from(P, 96)),
        onPlate(L + "bg8", L, "rtext102", L + "bg7"),
        num("bagupnum", L, from(L + "bg7", 105), from(L + "bg7", 16)),
        pic(L + "bg9", L, "rtext101", from(P, 24), from(P, 170)),
        pic(L + "bg10", L, "image069", past(L + "bg9", 6), centerOn(L + "bg9")),
        num("bagupcostgold", L, from(L + "bg10", 15), centerOn(L + "bg10")),
        btn("bagupclose", L, "button063", "button100", "button060", rowStart(), "center65"),
        btn("bagupyes", L, "button067", "button100", "button013", rowEnd(), "center65"),
    };
    return t;
}

Table offers() {
    const std::string L = "neigoustage";
    const std::string P = L + "bg2";
    Table t = {backdrop(L), panel(L, "center20")};
    t += title(L, "bg3", "bg4", "image004", "rtext162", "center", from(P, 20));
    // Holds one offer, numbered 0. Its rate and picture are placed from neigouthingbg0 and the
    // type mark from the picture, so moving that frame moves the whole offer.
    t += {
        pic(L + "bg5", L, "image070", "center", from(P, -70)),
        onPlate("neigouinfo", L, "rtext166", L + "bg5"),
        pic("neigouthingbg0", L, "block138", "center", from(P, 100)),
        onPlate("neigouthingrate0", L, "bg2", "neigouthingbg0"),
        pic("neigouthing0", L, "image168", from("neigouthingbg0", 2), from("neigouthingbg0", 2)),
        onPlate("neigouthingtype0", L, "image" + s(169), "neigouthing0"),
        btn("neigouclose", L, "button060", "button100", "button063", 60, from(P, 240)),
        btn("neigouyes", L, "button001", "button100", "button012", "right60", from(P, 240)),
    };
    return t;
}

Table webGold() {
    const std::string L = "webgoldstage";
    Table t = {backdrop(L), panel(L)};
    t += title(L, "bg3", "bg4", "image004", "rtext132", "center", "center-120");
    // These places count from the screen's centre, like the title's, so a shifted panel would need
    // each of them changed.
    t += {
        pic(L + "bg6", L, "rtext131", "center", "center-10"),
        btn("webgoldclose", L, "button058", "button100", "button063", "center", "center115"),
    };
    return t;
}

} // namespace

// Each table measures only from its own pieces, so no dialog needs another to be made before it,
// unlike the tables of the bag screen. The delivery quest alone is given the screen info when its
// table is built.
void gameDialogs(Env& env) {
    make(guide(), env);
    make(deliveryQuest(env.info), env);
    make(stagePicker(), env);
    make(endlessPicker(), env);
    make(recruiting(), env);
    make(training(), env);
    make(winFail(), env);
    make(stairs(), env);
    make(bagEnlargement(), env);
    make(offers(), env);
    make(webGold(), env);
}

} // namespace kvr::layout
