// The start menu with its web notice and the party builder, inside "menustage".
#include <string>

#include "platform/services.h"
#include "screens/layout_table.h"

namespace kvr::layout {
namespace {

bool chatOn(const Sysinfo& info) {
    // The chat is on unless the save record says otherwise.
    if (!info.so || !info.so->has("talk")) return true;
    return info.so->get("talk").boolean(true);
}

Table startButtons(const Sysinfo& info) {
    const std::string L = "startstage";
    return {
        pic("logo", L, "image001", "center", 100),
        btn("start", L, "button000", "button100", "button001", "center", "center60"),
        btn("continue", L, "button004", "button100", "button001", "center", "center60"),
        btn("clear", L, "button005", "button100", "button006", "center", "center-10"),
        btn("menuseting", L, "button2", "button101", "button003", "right", "top"),
        btn("linkbutton", L, chatOn(info) ? "button084" : "button085", "button104", "button083",
            before("menuseting", 4), "top"),
        btn("more", L, "button018", "button101", "button017", "left", "bottom"),
        btn("leaderboard", L, "button022", "button101", "button021", past("more", 4), "bottom"),
        btn("getphone", L, "button077", "button104", "button076", past("more", 4), "bottom"),
        btn("getapp", L, "button079", "button101", "button081", "right", "bottom"),
        btn("rank", L, "button089", "button104", "button090", "right", "bottom"),
    };
}

Table webNotice() {
    const std::string L = "getphonestage";
    return {
        backdrop(L),
        panel(L),
        pic(L + "bg3", L, "image004", "center", "center-120"),
        onPlate(L + "bg4", L, "rtext134", L + "bg3"),
        pic(L + "bg6", L, "rtext133", "center", "center"),
        btn("getphoneclose", L, "button058", "button100", "button063", "center", "center115"),
    };
}

Table partyBuilder() {
    const std::string L = "buildstage";
    const std::string P = L + "bg2";
    Table t = {
        backdrop(L),
        panel(L),
        pic(L + "bg3", L, "image004", "center", from(P, 20)),
        onPlate(L + "bg4", L, "rtext002", L + "bg3"),
        // HP and MP at the left, attack and defence at the right, level with the
        // card's numbers and close beside them (HP and MP end where their numbers
        // begin, 62 in; attack and defence start after theirs, which end by 150).
        pic(L + "hp", L, "image051", from(P, 18), from(P, 155)),
        pic(L + "mp", L, "image050", from(P, 18), from(P, 185)),
        pic(L + "hp2", L, "image009", past(L + "hp", 2), from(P, 155)),
        pic(L + "mp2", L, "image010", past(L + "mp", 2), from(P, 185)),
        pic(L + "atk", L, "image007", from(P, 153), from(P, 158)),
        pic(L + "def", L, "image008", from(P, 153), from(P, 186)),
        pic(L + "atk2", L, "image013", past(L + "atk", 2), from(P, 158)),
        pic(L + "def2", L, "image021", past(L + "def", 2), from(P, 186)),
        card("buildhero", L, from(P, 103), from(P, 76)),
    };
    t += {
        btn("buildrnd", L, "button014", "button100", "button015", rowStart(), from(P, 240)),
        btn("buildyes", L, "button012", "button100", "button013", rowEnd(), from(P, 240)),
        btn("buildclose", L, "button016", "button102", "", endOn(P, -4), from(P, 4)),
    };
    return t;
}

} // namespace

void startMenu(Env& env) {
    make(startButtons(env.info), env);
    make(webNotice(), env);
    make(partyBuilder(), env);
}

} // namespace kvr::layout
