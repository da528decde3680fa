/*
 * Puts a run's entry state into a save record and brings older saved trees up to the current
 * layout. writeRunSave edits a clone of the in-memory record, so its resets reach the save while
 * the running game keeps its values, and it returns leaderboard posts for the caller to send.
 * upgradeSaved changes the tree in place, slot by slot.
 */
#include "play/run_save.h"

#include "platform/services.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

namespace kvr::play {

namespace {
using plat::Value;

long num(const ScrambledNumber& n) { return SysFigure::ArrToNum(n); }

Value flags(std::size_t n, bool v) { return Value(Value::Array(n, Value(v))); }

// Slot `slot` of the globalinfo tree, growing the array with holes to reach it.
Value& slotOf(Value& g, std::size_t slot) {
    auto& a = g.mutableArray();
    if (a.size() <= slot) a.resize(slot + 1);
    return a[slot];
}
} // namespace

std::vector<ScorePost> writeRunSave(SysBuildData& data, plat::SaveRecord& so, int stage, int ceng, bool goon,
                                    bool ios) {
    std::vector<ScorePost> posts;
    if (goon) {
        writeSavedGlobal(so, 8, numberValue(SysFigure::NumEncrypt(ceng)));
        writeSavedGlobal(so, 9, numberValue(SysFigure::NumEncrypt(stage)));
        return posts;
    }
    GameRecord saved = clone(data.allinfo);
    globalinfo& g = saved.globalinfo;
    g.floorkinds.clear();
    if (ios) posts.push_back({data.allinfo.globalinfo.killnum, "MonstersKilled"});
    // A cap of 100 with a bonus of 20 starts floor 1 with 120 food; on later floors the stored
    // amount is kept.
    if (ceng == 1) g.foodnum = SysFigure::NumEncrypt(static_cast<std::int64_t>(num(g.foodcap)) + num(g.foodbonus));
    g.starthp.clear();
    g.startmp.clear();
    for (int i = 0; i < 3; ++i) {
        const std::optional<HeroView>& view = data.playarr[static_cast<std::size_t>(i)];
        if (!view) continue;
        const HeroStats& s = view->herostats;
        // Values go in under the party index i, so an empty slot does not renumber the heroes
        // after it. Floor 1 starts them at full values, later floors at the current ones.
        setstartvalue(g.starthp, i, clone(ceng == 1 ? s.maxhp : s.curhp));
        setstartvalue(g.startmp, i, clone(ceng == 1 ? s.maxmp : s.curmp));
    }
    // With a best of 12, floor 12 changes nothing and floor 13 stores 13. The live record is
    // updated too, or the next entry would compare with the old best and post again.
    if (stage == -1 && num(g.endlessbest) < ceng) {
        g.endlessbest = SysFigure::NumEncrypt(ceng);
        data.allinfo.globalinfo.endlessbest = g.endlessbest;
        if (ios) posts.push_back({ceng, "EndlessFloor"});
    }
    g.curfloor = SysFigure::NumEncrypt(ceng);
    g.curstage = SysFigure::NumEncrypt(stage);
    storePlaydata(so, saved);
    return posts;
}

bool upgradeSaved(Value& playdata, std::size_t mobkinds, std::size_t npcs, std::size_t stages) {
    if (!playdata.isArray() || !playdata[0].isArray()) return false;
    Value& g = playdata.mutableArray()[0];
    bool changed = false;
    auto fill = [&](std::size_t slot, Value v) {
        Value& s = slotOf(g, slot);
        if (!s.isMissing()) return;
        s = std::move(v);
        changed = true;
    };
    fill(19, Value(0));
    fill(18, Value(Value::Array{}));
    fill(17, numberValue(SysFigure::NumEncrypt(1)));
    fill(16, numberValue(SysFigure::NumEncrypt(0)));
    fill(15, flags(stages, false));

    // Monster kinds seen: the help pages came in two steps (seven, then three)
    // in front of the kinds; the list ends with one flag per kind.
    Value::Array& seen = slotOf(g, 7).mutableArray();
    // With 40 kinds the full length is 50: 40 flags get ten in front, 47 get three, and other
    // short lists are padded at the end. Inserting in front keeps each flag with its kind.
    const std::size_t full = mobkinds + 10;
    if (seen.size() == mobkinds) {
        seen.insert(seen.begin(), 10, Value(true));
        changed = true;
    } else if (seen.size() == mobkinds + 7) {
        seen.insert(seen.begin(), 3, Value(true));
        changed = true;
    } else if (seen.size() < full) {
        seen.resize(full, Value(false));
        changed = true;
    }

    // Town NPCs met: an old list missed the third NPC and the last two.
    Value::Array& met = slotOf(g, 14).mutableArray();
    if (met.size() + 3 == npcs) {
        // With 9 NPCs a list of 6 becomes 7 here, moving old entries 2 to 5 up by one, and the
        // resize adds the last two.
        met.insert(met.begin() + 2, Value(false));
        met.resize(npcs, Value(false));
        changed = true;
    } else if (met.size() < npcs) {
        met.resize(npcs, Value(false));
        changed = true;
    }

    Value::Array& clear = slotOf(g, 15).mutableArray();
    if (clear.size() < stages) {
        clear.resize(stages, Value(false));
        changed = true;
    }
    return changed;
}

} // namespace kvr::play
