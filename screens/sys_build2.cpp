// The factory entry point, the hero cards and the layer utilities.
#include <cstddef>

#include "platform/services.h"
#include "screens/sys_build2.h"
#include "state/sys_figure.h"

namespace {

struct NumberSpot {
    const char* suffix;
    double x, y; // base units from the backing's corner
};

// HP, MP, attack, defence: the order in which the labels are made.
constexpr NumberSpot kCardNumbers[] = {{"hp", 38, 6}, {"mp", 1, 6}, {"atk", 1, 43}, {"def", 38, 43}};
// The party builder lays its numbers out beside the card.
constexpr NumberSpot kBuilderNumbers[] = {{"hp", -41, 81}, {"mp", -41, 111}, {"atk", 31, 84}, {"def", 31, 112}};

struct CardPart {
    const char* suffix;
    const char* picture;
};
constexpr CardPart kCardParts[] = {{"bg", "bg0"},         {"body", "body001"}, {"face", "face000"},
                                   {"wepon", "wepon000"}, {"minor", "minor000"}, {"dead", "bg15"},
                                   {"block", "block0"}};

} // namespace

void SysBuild2::ImgAdd(SpArr& sparr, Img& img, Sysinfo& info, const std::string& name,
                       const std::string& resource, const std::string& sp, const kvr::Place& x,
                       const kvr::Place& y, const std::string& resource2, const std::string& resource3,
                       double scax, double scay) {
    kvr::imgAdd(sparr, img, info, name, resource, sp, x, y, resource2, resource3, scax, scay);
}

void SysBuild2::makeLabel(SpArr& sparr, Img& img, Sysinfo& info, const std::string& name,
                          const std::string& stage, double x, const kvr::Place& y, int len,
                          double overlap, const std::string& style) {
    LabelY ly = y.isNumber ? LabelY(y.units) : LabelY(y.word);
    std::optional<int> places;
    if (len > 0) places = len;
    if (!sparr.has(stage)) plat::logLine("number label: no layer \"" + stage + "\" for \"" + name + "\"");
    SysFigure::Buildnum(sparr, info, img, name, stage, x, ly, places, overlap, style);
}

void SysBuild2::buildcard(SpArr& sparr, Img& img, Sysinfo& info, const std::string& parent,
                          const std::string& name) {
    auto card = std::make_shared<plat::Container>();
    card->name = name;
    if (plat::Container* p = sparr[parent]) {
        p->addChild(card);
    } else {
        plat::logLine("buildcard: no layer \"" + parent + "\" for \"" + name + "\"");
    }
    sparr.set(name, card);
    for (const CardPart& part : kCardParts) {
        ImgAdd(sparr, img, info, name + part.suffix, part.picture, name);
    }
    if (plat::DisplayObject* dead = img[name + "dead"]) dead->visible = false;
    const NumberSpot* spots = name == "buildhero" ? kBuilderNumbers : kCardNumbers;
    for (std::size_t i = 0; i < 4; ++i) {
        makeLabel(sparr, img, info, name + spots[i].suffix, name, spots[i].x, spots[i].y, 0, 2, "c");
    }
    auto effect = std::make_shared<plat::Container>();
    effect->name = name + "effect";
    card->addChild(effect);
    sparr.set(name + "effect", effect);
}

void SysBuild2::changecard(Img& img, Sysinfo& info, const std::string& name,
                           const std::vector<std::string>& pictures) {
    for (std::size_t i = 0; i < bodyarr.size() && i < pictures.size(); ++i) {
        auto p = img.get<plat::Picture>(name + bodyarr[i]);
        if (p) kvr::setPicture(info, p.get(), pictures[i]);
    }
}

void SysBuild2::newcardnum(Img& img, Sysinfo& info, const std::string& name, const LabelValue& hp,
                           const LabelValue& mp, const LabelValue& atk, const LabelValue& def,
                           bool other) {
    std::int64_t atkBuff = 0, defBuff = 0;
    if (!other) partyBuffs(info, atkBuff, defBuff);
    SysFigure::point(hp, img, info, name + "hp", std::nullopt, 2, "c");
    SysFigure::point(mp, img, info, name + "mp", std::nullopt, 2, "c");
    SysFigure::point(LabelValue(static_cast<long long>(atk.value() + atkBuff)), img, info, name + "atk",
                     std::nullopt, 2, "c");
    SysFigure::point(LabelValue(static_cast<long long>(def.value() + defBuff)), img, info, name + "def",
                     std::nullopt, 2, "c");
}

void SysBuild2::remove(SpArr& sparr, const std::string& layer) {
    if (plat::Container* l = sparr[layer]) l->removeChildren();
}

void SysBuild2::ImgRemove(SpArr& sparr, Img& img, const std::string& layer, const std::string& name) {
    plat::DisplayPtr obj = img.objects.count(name) ? img.objects.at(name) : nullptr;
    if (!obj) return;
    plat::Container* l = sparr[layer];
    if (l && obj->parent() == l) {
        l->removeChild(obj);
    } else {
        obj->removeFromParent();
    }
    obj->dispose();
    img.erase(name);
}

void SysBuild2::partyBuffs(const Sysinfo&, std::int64_t& atk, std::int64_t& def) {
    atk = 0;
    def = 0;
}

void SysBuild2::sethero(SpArr&, Img&, Sysinfo&, bool) {}

void SysBuild2::setherohpmp(Img&, Sysinfo&, long, long) {}
