/*
 * Turns a press, drag and release into one game action. The press records where it began, in
 * ontouch1 for a grid cell or ontouch2 for the bar, and may lift a quick slot's icon onto a
 * dragged picture. Moves only carry that picture along. The release compares its own place with
 * the recorded start, calls the matching move, attack, talk, hero change or slot action, and then
 * clears both fields. They hold -1 when nothing was picked.
 */
#include "play/gp_ontouch.h"

#include "online/gp_talk.h"
#include "play/gp.h"
#include "play/gp_atk.h"
#include "play/turn_view.h"
#include "registry/controls.h"
#include "screens/sys_build.h"
#include "state/sys_build_data.h"

using namespace kvr::turn;

namespace {

// The routing's coordinates are those of the root layer "stage".
struct Areas {
    // Built afresh for each touch. Apart from ready(), the helpers that measure areas count on
    // stage being set, so ready() has to pass first.
    SpArr& sparr;
    Img& img;
    Sysinfo& info;
    plat::DisplayObject* stage;

    bool ready() const { return stage && img["landbg0"] && img["landbg35"]; }

    // Pictures are searched before containers. A missing object gives an empty rectangle, which
    // inside() can never match.
    plat::Rect of(const std::string& name) const {
        plat::DisplayObject* o = img[name];
        if (!o) o = sparr[name];
        return o ? rectin(*o, *stage) : plat::Rect{};
    }
    static bool inside(const plat::Rect& r, plat::Point p) {
        // The borders are excluded, so a point exactly on the line between two tiles belongs to
        // neither and cell() gives -1.
        return p.x > r.x && p.x < r.right() && p.y > r.y && p.y < r.bottom();
    }
    // Only the height is tested; a point beside the tiles counts as in the grid but has no cell.
    bool ingrid(plat::Point p) const { return p.y >= of("landbg0").y && p.y <= of("landbg35").bottom(); }
    bool inbar(plat::Point p) const { return img["landuibg"] && p.y >= of("landuibg").y; }
    int cell(plat::Point p) const {
        for (int c = 0; c < 36; ++c)
            if (inside(of("landbg" + std::to_string(c)), p)) return c;
        return -1;
    }
    // Returns the reserve place, 0 or 1, not the hero's slot: place 0 stands for partyorder[1].
    // The touch area is as large as a grid tile.
    int portrait(plat::Point p) const {
        if (!info.sysBuildData || !info.sysBuild) return -1;
        plat::DisplayObject* tile = img["landbg0"];
        const auto& order = info.sysBuildData->allinfo.globalinfo.partyorder;
        for (int w = 0; w < 2; ++w) {
            plat::Container* card = sparr["Playhero" + std::to_string(order[static_cast<std::size_t>(w + 1)])];
            if (!card || !card->shownOnScreen() || !tile->parent()) continue;
            // The card view records the reserve places in the tiles' layer.
            const plat::Point at =
                pointin(*tile->parent(), info.sysBuild->sysb.parr[static_cast<std::size_t>(w)], *stage);
            const plat::Rect size = of("landbg0");
            if (inside({at.x, at.y, size.width, size.height}, p)) return w;
        }
        return -1;
    }
    int fastslot(plat::Point p) const {
        for (int k = 0; k < 4; ++k)
            if (sparr["fast" + std::to_string(k)] && inside(of("fast" + std::to_string(k)), p)) return k;
        return -1;
    }
    bool attackmarker(int c) const {
        plat::Picture* m = dynamic_cast<plat::Picture*>(img["landmove" + std::to_string(c)]);
        return m && m->visible && m->textureName() == "image039";
    }
    int herocell() const { return info.sysBuildData ? info.sysBuildData->mapinfo.partycell.index() : -1; }
    bool settingsshow() const {
        plat::Container* s = sparr["settingstage"];
        return s && s->visible;
    }
};

Areas areas(SpArr& sparr, Img& img, Sysinfo& info) { return Areas{sparr, img, info, sparr["stage"]}; }

using kvr::ui::locked;

} // namespace

// In ontouch2, 0 and 1 are reserve portraits and 2 to 5 are quick slots 0 to 3, shifted by 2. An
// empty slot is not picked up.
void GPOntouch::OntouchBegan(SpArr& sparr, Img& img, Sysinfo& info, plat::Point start) {
    const Areas a = areas(sparr, img, info);
    if (!a.ready() || a.settingsshow()) return;
    ontouch1 = -1;
    ontouch2 = -1;
    if (a.ingrid(start)) {
        ontouch1 = a.cell(start);
        return;
    }
    if (!a.inbar(start)) return;
    const int w = a.portrait(start);
    if (w != -1) ontouch2 = w;
    const int k = a.fastslot(start);
    if (k == -1 || !info.sysBuildData) return;
    SysBuildData& data = *info.sysBuildData;
    // Quick slots 0 and 1 hold the leader's runes from places 7 and 8; slots 2 and 3 show bag
    // places 0 and 1.
    if (k < 2) {
        const int l = leadslot(info);
        const HeroRecord* hero =
            (l >= 0 && l < 3 && data.allinfo.partyheroes[l]) ? &*data.allinfo.partyheroes[l] : nullptr;
        const std::optional<RuneItem>* rune = hero ? hero->runeAt(k == 0 ? 7 : 8) : nullptr;
        if (!rune || !*rune) return;
        if (data.otherinfo.partystate.silenced) {
            toast(sparr, img, info, "rtext065");
            return;
        }
    } else {
        const std::size_t b = static_cast<std::size_t>(k - 2);
        if (b >= data.allinfo.bagslots.size() || !data.allinfo.bagslots[b]) return;
    }
    // Set before the pictures are looked up, so the slot still works on release when they are
    // missing.
    ontouch2 = k + 2;
    auto drag = img.get<plat::Picture>("showthing");
    auto icon = img.get<plat::Picture>("fastthing" + std::to_string(k));
    if (!drag || !icon) return;
    drag->setTexture(icon->texture());
    if (drag->parent() && icon->parent()) {
        const plat::Point at = pointin(*icon->parent(), {icon->x, icon->y}, *drag->parent());
        drag->x = at.x;
        drag->y = at.y;
    }
    drag->visible = true;
    // OntouchEnd shows the icon again, finding it through ontouch2.
    icon->visible = false;
}

// The visible flag is what marks a drag in progress; half the size is subtracted to keep the
// picture centred under the finger.
void GPOntouch::OntouchMoved(SpArr& sparr, Img& img, Sysinfo&, plat::Point now, plat::Point) {
    plat::DisplayObject* drag = img["showthing"];
    plat::DisplayObject* stage = sparr["stage"];
    if (!drag || !drag->visible || !drag->parent() || !stage) return;
    const plat::Point at = pointin(*stage, now, *drag->parent());
    drag->x = at.x - drag->width() / 2;
    drag->y = at.y - drag->height() / 2;
}

void GPOntouch::OntouchEnd(SpArr& sparr, Img& img, Sysinfo& info, plat::Point end, plat::Point) {
    const Areas a = areas(sparr, img, info);
    const bool town = curstage(info) == 0;
    GP* gp = info.gp;
    if (a.ready() && gp) {
        GPDeal& deal = gp->GPdeal;
        const int hero = a.herocell();
        if (!a.settingsshow() && !locked(info) && a.ingrid(end)) {
            const int c = a.cell(end);
            if (c != -1 && ontouch1 != -1) {
                const bool marked = a.attackmarker(c);
                // Same cell means a tap: on the party it talks, on a marked cell it attacks,
                // elsewhere it moves. A drag from the party to an unmarked cell moves, and other
                // drags attack. Stage 0 is the town, where attacks are left out.
                if (ontouch1 == c) {
                    if (c == hero) {
                        if (info.gpTalk) info.gpTalk->talk(sparr, img, info);
                    } else if (marked) {
                        if (!town && info.gpAtk) info.gpAtk->atk(sparr, img, info, c);
                    } else {
                        deal.moving(sparr, img, info, c);
                    }
                } else if (ontouch1 == hero && !marked) {
                    deal.moving(sparr, img, info, c);
                } else if (!town && info.gpAtk) {
                    info.gpAtk->atk(sparr, img, info, c);
                }
            } else if (c != -1 && ontouch2 != -1) {
                if (ontouch2 < 2) deal.changehero(sparr, img, info, ontouch2);
                else if (ontouch2 >= 4) fastend(sparr, img, info, ontouch2 - 2, FastDrop{-1, -1, c});
            }
        }
        if (a.inbar(end)) {
            if (ontouch1 != -1 && ontouch1 == hero) {
                const int w = a.portrait(end);
                if (w != -1) deal.changehero(sparr, img, info, w);
            } else if (ontouch2 == 0 || ontouch2 == 1) {
                // A portrait must be released where it was pressed, so sliding off it cancels the
                // change.
                if (a.portrait(end) == ontouch2) deal.changehero(sparr, img, info, ontouch2);
            } else if (ontouch2 >= 2) {
                fastend(sparr, img, info, ontouch2 - 2, FastDrop{a.fastslot(end), a.portrait(end), -1});
            }
        }
    }
    // This runs on every release, even when no action was possible, or the dragged picture would
    // stay on screen. The icon must be restored before ontouch2 is cleared, because its name comes
    // from that value.
    setvisible(img, "showthing", false);
    ontouch1 = -1;
    if (ontouch2 >= 2) setvisible(img, "fastthing" + std::to_string(ontouch2 - 2), true);
    ontouch2 = -1;
}
