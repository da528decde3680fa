// The online town on screen: the own login row, other players' cards on
// "Talkplayerstage", relayed steps, arrivals and departures, chat lines as
// bubbles and in the chat log, and the chat dialog.
#include <algorithm>
#include <array>

#include "online/gp_talk.h"
#include "platform/atlas.h"
#include "platform/engine.h"
#include "platform/services.h"
#include "registry/controls.h"
#include "screens/sys_build.h"
#include "screens/sys_effect.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"

using kvr::talk::parseWhole;
using kvr::talk::Row;
using kvr::talk::Rows;

namespace {

const std::string kLayer = "Talkplayerstage";

std::string cardName(std::int64_t number) { return "Talkplayer" + std::to_string(number); }

// What a card shows when a row names a picture the atlas lacks, in card order.
constexpr std::array<const char*, 6> kDefaultPictures = {"minor000", "wepon000", "body001", "face000", "bg0", "block0"};
// Every name buildcard enters under the card's name.
constexpr std::array<const char*, 12> kCardSuffixes = {"bg",    "body", "face", "wepon", "minor", "dead",
                                                       "block", "hp",   "mp",   "atk",   "def",   "effect"};

std::optional<int> gridIndex(const std::string& col, const std::string& row) {
    const auto c = parseWhole(col, 0, 5);
    const auto r = parseWhole(row, 0, 5);
    if (!c || !r) return std::nullopt;
    // Six cells to a row: column 2, row 3 is cell 20. A value outside 0 to 5 gives no cell, so the
    // index stays within 0 to 35.
    return static_cast<int>(*r * 6 + *c);
}

// A picture name from the wire, when the atlas has it.
std::string pictureOr(const Sysinfo& info, const std::string& name, const char* fallback) {
    // Names over 32 characters are turned down before the atlas is asked.
    if (name.size() > 32 || !info.atlas || !info.atlas->has(name)) return fallback;
    return name;
}

bool layerShowing(const SpArr& sparr, const std::string& name) {
    const plat::Container* l = sparr[name];
    return l && l->visible;
}

} // namespace

bool GPTalk::inTown() const {
    if (!info_ || !info_->sysBuildData) return false;
    return SysFigure::ArrToNum(info_->sysBuildData->allinfo.globalinfo.curstage) == 0;
}

// ---- login ----

Row GPTalk::loginRow() const {
    // Builds twelve fields in a fixed order that buildPlayer reads back by index: cell x and y at
    // 0 and 1, six pictures at 2 to 7, and hp, mp, attack and defence at 8 to 11. Without build
    // data the row is empty.
    Row row;
    if (!info_ || !info_->sysBuildData) return row;
    const SysBuildData& data = *info_->sysBuildData;
    row.push_back(std::to_string(data.mapinfo.partycell.x));
    row.push_back(std::to_string(data.mapinfo.partycell.y));
    const int lead = data.allinfo.globalinfo.partyorder[0];
    // A lead index outside 0 to 2 or an empty hero slot gives no hero; the row then carries the
    // default pictures and four zeros, so it still has twelve fields.
    const HeroView* hero = lead >= 0 && lead < 3 && data.playarr[lead] ? &*data.playarr[lead] : nullptr;
    for (int i = 0; i < 6; ++i) row.push_back(hero ? hero->cardimages[i] : kDefaultPictures[i]);
    if (hero) {
        const HeroStats& s = hero->herostats;
        for (const ScrambledNumber* n : {&s.curhp, &s.curmp, &s.attack, &s.defence})
            row.push_back(std::to_string(SysFigure::ArrToNum(*n)));
    } else {
        row.insert(row.end(), 4, "0");
    }
    // A framing character inside a field would shift the ones after it.
    for (std::string& f : row) f = kvr::talk::wireLine(f);
    return row;
}

int GPTalk::townFlag() const {
    const bool menu = sparr_ && layerShowing(*sparr_, "menustage");
    // 0 means in the town with the menu hidden; everything else is 1.
    return !menu && inTown() ? 0 : 1;
}

void GPTalk::login(SpArr& sparr, Img& img, Sysinfo& info) {
    bind(sparr, img, info);
    const Row row = loginRow();
    const int flag = townFlag();
    // With the login finished the send slot may be taken, so the row waits its turn in the queue.
    // sendRequest expects the row first and the flag second.
    if (getinfocom) {
        plat::Value::Array values(row.begin(), row.end());
        movearr.push_back(TalkRequest{6, "lg", {plat::Value(std::move(values)), plat::Value(flag)}});
        return;
    }
    const std::string id = info.so ? kvr::talk::wireLine(info.so->get("id").text()) : "";
    // Sent past the queue, because getaction doesn't serve the queue until the player list has
    // arrived.
    SendData(0, "lg," + std::to_string(flag) + "," + id + "#" + kvr::talk::ArrayToString({row}));
}

// ---- other players' cards ----

bool GPTalk::buildPlayer(std::int64_t number, const Row& shown) {
    if (!sparr_ || !img_ || !info_ || !info_->sysBuild || shown.size() < 12) return false;
    const plat::Container* layer = (*sparr_)[kLayer];
    // At the card limit a player who already has a card still gets through, since the new card
    // replaces the old one and the number on the layer doesn't grow.
    if (!layer || (layer->numChildren() >= kMaxCards && !sparr_->has(cardName(number)))) return false;
    const auto cell = gridIndex(shown[0], shown[1]);
    // This check and the tile check come before removePlayer, so a row with a bad cell leaves the
    // standing card as it was.
    if (!cell) return false;
    plat::DisplayObject* tile = (*img_)["landbg" + std::to_string(*cell)];
    if (!tile) return false;
    removePlayer(number); // an arrival replaces a card still shown
    SysBuild2& b = info_->sysBuild->sysb;
    const std::string n = cardName(number);
    b.buildcard(*sparr_, *img_, *info_, kLayer, n);
    if (plat::Container* card = (*sparr_)[n]) {
        card->x = tile->x;
        card->y = tile->y;
    }
    std::vector<std::string> pictures;
    pictures.reserve(6);
    for (int i = 0; i < 6; ++i) pictures.push_back(pictureOr(*info_, shown[2 + i], kDefaultPictures[i]));
    b.changecard(*img_, *info_, n, pictures);
    // A stat that can't be read or lies outside 0 to 99999999 is shown as 0; the card is still
    // drawn.
    auto stat = [&](int i) { return static_cast<long long>(parseWhole(shown[i], 0, 99999999).value_or(0)); };
    b.newcardnum(*img_, *info_, n, stat(8), stat(9), stat(10), stat(11), true);
    return true;
}

void GPTalk::removePlayer(std::int64_t number) {
    if (!sparr_ || !img_) return;
    const std::string n = cardName(number);
    plat::ContainerPtr card = sparr_->get(n);
    if (!card && !img_->has(n + "bg")) return; // never drawn, or taken off already
    if (card) {
        // Tweens go first, or a step under way would go on moving a disposed card.
        if (info_ && info_->root) info_->root->juggler().removeTweensOf(card.get());
        card->removeFromParent();
        card->dispose();
    }
    // buildcard entered the card's parts by name in both registries. They have to go too, or
    // lookups would still find parts of a card that was disposed.
    for (const char* suffix : kCardSuffixes) {
        img_->erase(n + suffix);
        sparr_->layers.erase(n + suffix);
    }
    sparr_->layers.erase(n);
}

void GPTalk::bulidtalkplayer() {
    out();
    for (const auto& [number, row] : talkplayer) {
        // The own number is skipped, so the own party gets no card among the other players. The
        // thirteenth field is the player number, which buildPlayer takes as its own argument.
        if (row.size() != 13 || number == ownnum) continue;
        buildPlayer(number, row);
    }
}

void GPTalk::out() {
    // Works from talkplayer, so callers must clear or refill the list after this call, not before.
    for (const auto& entry : talkplayer) removePlayer(entry.first);
    if (sparr_)
        if (plat::Container* layer = (*sparr_)[kLayer]) {
            // Sweeps up whatever the list didn't name. Tweens are taken off each child first,
            // because removing it from the layer wouldn't stop them.
            for (const plat::DisplayPtr& child : layer->children())
                if (info_ && info_->root) info_->root->juggler().removeTweensOf(child.get());
            layer->removeChildren();
        }
}

// ---- relayed actions ----

std::size_t GPTalk::action(const Rows& rows, std::size_t from, std::size_t limit) {
    const std::uint64_t gen = gen_;
    std::size_t i = from;
    for (; i < rows.size() && i - from < limit; ++i) {
        // A row can drop the link or lead to a new one; the remaining rows belong to the old link
        // and are left alone.
        if (stop || gen != gen_) return i;
        applyRow(rows[i]);
    }
    return i;
}

void GPTalk::applyRow(const Row& row) {
    if (row.size() < 2) return;
    const auto number = parseWhole(row[0], 0, kvr::talk::kMaxPlayer);
    if (!number) return;
    const std::string& tag = row[1];
    // Chat comes before the test for the own number, so the player's own lines are shown and
    // logged when the server relays them.
    if (tag == "t") {
        if (row.size() == 6) chatLine(row);
        return;
    }
    // The own steps, arrivals and departures are ignored, as the own party has no card here.
    if (*number == ownnum) return;
    if (tag == "m") {
        if (row.size() != 4 || !sparr_ || !img_ || !info_ || !info_->root) return;
        const auto cell = gridIndex(row[2], row[3]);
        plat::ContainerPtr card = sparr_->get(cardName(*number));
        plat::DisplayObject* tile = cell ? (*img_)["landbg" + std::to_string(*cell)] : nullptr;
        if (!card || !tile) return;
        auto& j = info_->root->juggler();
        // A new step replaces one still running: the card glides on from where it stands to the
        // new tile.
        j.removeTweensOf(card.get());
        j.tween(card, 0.3, "easeOut")->to(plat::TweenProp::X, tile->x).to(plat::TweenProp::Y, tile->y);
        // The listed cell follows the step, so a later bulidtalkplayer draws the card where the
        // player went and not where the player logged in.
        auto listed = talkplayer.find(*number);
        if (listed != talkplayer.end() && listed->second.size() == 13) {
            listed->second[0] = row[2];
            listed->second[1] = row[3];
        }
    } else if (tag == "lg") {
        if (row.size() != 14) return;
        // A relayed arrival holds the number, the tag and the twelve shown fields. Dropping the
        // first two and adding the number at the end gives the 13-field form of the list.
        Row shown(row.begin() + 2, row.end());
        // A player whose card couldn't be built isn't entered by this row.
        if (!buildPlayer(*number, shown)) return;
        shown.push_back(row[0]);
        talkplayer[*number] = std::move(shown);
    } else if (tag == "lo") {
        talkplayer.erase(*number);
        removePlayer(*number);
    }
}

// ---- chat lines ----

void GPTalk::chatLine(const Row& row) {
    if (!sparr_ || !info_ || !info_->so) return;
    // While either layer shows, the line is dropped altogether: no bubble and no log entry.
    if (layerShowing(*sparr_, "menustage") || layerShowing(*sparr_, "bgstage")) return;
    const std::string line = kvr::talk::drawable(row[2], kvr::talk::kMaxLine);

    // Into the chat log at the frame's end (writeLog).
    logLines_.push_back(line);
    if (logLines_.size() > kLogLines) logLines_.pop_front();

    // Bubbles whose end frame has come are forgotten before the limit is tested. The line is in
    // logLines_ by now, so a full screen costs the bubble and not the log entry.
    std::erase_if(bubbleEnds_, [this](std::uint64_t end) { return end <= frames_; });
    if (bubbleEnds_.size() >= kMaxBubbles) return;

    const auto stage = parseWhole(row[5], -1, 32);
    // The bubble stands over a tile only when this player is in the town and the speaker's stage
    // is 0. In other cases, an unreadable stage included, it goes under the bar with longer lines,
    // 30 instead of 10.
    const bool overTile = inTown() && stage && *stage == 0;
    const std::string broken = kvr::talk::breakLine(line, overTile ? 10 : 30);
    HitImageArgs a;
    a.talk = broken;
    a.sp = "Thingstage";
    a.hold = 0;
    // Longer lines stand longer: 10 characters give 60 + 60 = 120, and with showt 40 the bubble
    // counts as standing until 161 frames from now.
    a.loset = 60 + 6 * static_cast<int>(kvr::talk::pointCount(broken));
    a.showt = 40;
    // Display positions are divided by this scale for hitImage; a scale of zero or less counts as
    // 1, which avoids dividing by zero.
    const double t = info_->t > 0 ? info_->t : 1;
    if (overTile) {
        const auto cell = gridIndex(row[3], row[4]);
        plat::DisplayObject* tile = cell && img_ ? (*img_)["landbg" + std::to_string(*cell)] : nullptr;
        if (!tile) return;
        a.showx = tile->x / t;
        a.showy = tile->y / t;
    } else {
        plat::DisplayObject* mid = img_ ? (*img_)["landbg3"] : nullptr;
        plat::DisplayObject* bar = img_ ? (*img_)["landuibg2"] : nullptr;
        if (!mid || !bar) return;
        a.showx = mid->x / t - info_->cellsize / 2;
        a.showy = (bar->y + bar->height()) / t;
    }
    if (!info_->sysEffect) return;
    info_->sysEffect->hitImage(*sparr_, *info_, "TalkTEXT", a, img_);
    bubbleEnds_.push_back(frames_ + static_cast<std::uint64_t>(a.hold + a.loset + a.showt) + 1);
}

// The chat lines of the frame go into the log with one save write. While a
// long reply is still being applied they wait for its end, two seconds at most.
void GPTalk::writeLog() {
    if (logLines_.empty() || !info_ || !info_->so) return;
    if ((rowsLeft() > 0 || !inbox_.empty()) && ++logWait_ < kLogWaitFrames) return;
    plat::SaveRecord& so = *info_->so;
    std::string log = so.get("talktot").text();
    for (const std::string& line : logLines_) {
        log += line;
        log += '\n';
    }
    logLines_.clear();
    logWait_ = 0;
    // The log keeps its last lines.
    std::size_t breaks = 0;
    for (std::size_t i = log.size(); i-- > 0;) {
        // The log ends in a line break, so the newest line's own break is the first one counted.
        // The 101st from the end closes the last line to drop: of 103 lines, the first three go
        // and 100 stay.
        if (log[i] == '\n' && ++breaks > kLogLines) {
            log.erase(0, i + 1);
            break;
        }
    }
    so.set("talktot", log);
    so.set("talktotchange", true);
    so.flush();
}

// ---- the chat dialog ----

void GPTalk::talk(SpArr& sparr, Img& img, Sysinfo& info) {
    bind(sparr, img, info);
    plat::ContainerPtr layer = sparr.get("talkstage");
    // talkOpen_ stays true until the closing motion has ended, so a call made while the dialog is
    // leaving does nothing.
    if (!layer || !info.root || talkOpen_) return;
    talkOpen_ = true;
    kvr::ui::setLock(info, true);
    if (info.playSound) info.playSound("res/sound/open.mp3");
    auto& j = info.root->juggler();
    j.removeTweensOf(layer.get());
    layer->visible = true;
    layer->setAlpha(0);
    // Starts transparent and 100 scaled pixels up, then drops into place.
    layer->y = -100 * info.t;
    std::weak_ptr<bool> alive = alive_;
    j.tween(layer, 0.5, "easeInOutBack")
        ->to(plat::TweenProp::Y, 0)
        .to(plat::TweenProp::Alpha, 1)
        .onComplete([this, alive] {
            if (!alive.expired() && *alive.lock()) talkOpened();
        });
}

void GPTalk::talkOpened() {
    if (!img_ || !info_) return;
    std::weak_ptr<bool> alive = alive_;
    auto guard = [alive] { return !alive.expired() && *alive.lock(); };
    // The buttons are connected once the dialog has come in, so a press during the motion neither
    // sends nor closes.
    if (auto yes = img_->get<plat::Button>("talkyes"))
        yes->onTriggered([this, guard] {
            if (guard()) talkyes();
        });
    if (auto cancel = img_->get<plat::Button>("talkcancel"))
        cancel->onTriggered([this, guard] {
            if (guard()) talkcancel();
        });
    if (info_->so) {
        // "input" goes to 1 when the dialog is ready for typing; talkcancel sets it to 2.
        info_->so->set("input", 1);
        info_->so->flush();
    }
}

void GPTalk::talkyes() {
    if (!info_ || !talkOpen_) return;
    std::string typed = info_->so ? info_->so->get("text").text() : "";
    typed = kvr::talk::wireLine(kvr::talk::drawable(typed, kInputChars));
    const int stage = info_->sysBuildData ? SysFigure::ArrToNum(info_->sysBuildData->allinfo.globalinfo.curstage) : 0;
    // The line is only queued. It reaches the bubbles and the log through chatLine when a poll
    // reply relays it, and a connect before it is sent empties the queue and loses it.
    movearr.push_back(TalkRequest{5, "t", {plat::Value(name + ":" + typed), plat::Value(stage)}});
    talkcancel();
}

void GPTalk::talkcancel() {
    if (!sparr_ || !img_ || !info_ || !talkOpen_) return;
    // Taken off first: talkOpen_ is still true during the motion out, so another press would send
    // the line again or restart the closing.
    for (const char* b : {"talkyes", "talkcancel"})
        if (auto button = img_->get<plat::Button>(b)) button->removeAllTriggered();
    if (info_->playSound) info_->playSound("res/sound/open.mp3");
    if (info_->so) {
        info_->so->set("input", 2);
        info_->so->flush();
    }
    plat::ContainerPtr layer = sparr_->get("talkstage");
    // With no motion to wait for, the end state is set here; otherwise the input lock would stay
    // on.
    if (!layer || !info_->root) {
        talkOpen_ = false;
        kvr::ui::setLock(*info_, false);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<plat::Container> weak = layer;
    auto& j = info_->root->juggler();
    j.removeTweensOf(layer.get());
    j.tween(layer, 0.5, "easeOutBack")
        ->to(plat::TweenProp::Y, layer->y - 100 * info_->t)
        .to(plat::TweenProp::Alpha, 0)
        .onComplete([this, alive, weak] {
            if (alive.expired() || !*alive.lock()) return;
            if (auto l = weak.lock()) {
                l->visible = false;
                l->y = 0;
                l->setAlpha(1);
            }
            // The lock goes after the layer is hidden, so play input doesn't return while the
            // dialog is still on screen.
            talkOpen_ = false;
            if (info_) kvr::ui::setLock(*info_, false);
        });
}
