/*
 * Asks the server for a notice type, saves the reply, and shows the update notice with one or two
 * buttons. The request writes to the save record and opens nothing; showversion takes its type
 * from the caller, so the two halves meet in the save key. placed must run before showversion,
 * which puts the buttons back at the stored x positions. Replies and dialog callbacks hold a weak
 * pointer to alive_, so one that comes after the object has gone does nothing.
 */
#include "menus/sys_version.h"

#include "platform/atlas.h"
#include "registry/controls.h"
#include "registry/dialog_motion.h"
#include "registry/save_keys.h"
#include "screens/img_add.h"

using kvr::setPicture;

SysVersion::SysVersion(kvr::MakerServer& server, plat::Browser& browser) : server_(server), browser_(browser) {}

SysVersion::~SysVersion() { *alive_ = false; }

void SysVersion::placed(const Img& img) {
    if (const plat::DisplayObject* a = img["versiona"]) buttonarr[0] = a->x;
    if (const plat::DisplayObject* b = img["versionb"]) buttonarr[1] = b->x;
}

void SysVersion::allversionload(Sysinfo& info) {
    std::weak_ptr<bool> alive = alive_;
    // The record is held by its shared pointer, so a late reply is written to the record that was
    // in use when the question was asked.
    std::shared_ptr<plat::SaveRecord> so = info.so;
    server_.queryVersion(info.buildversion, [alive, so](const std::string& type) {
        if (alive.expired() || !so) return;
        so->set(kvr::keys::version, type);
        so->flush();
    });
}

void SysVersion::showversion(SpArr& sparr, Sysinfo& info, Img& img, int type) {
    if (type != 1 && type != 2) return;
    plat::Container* layer = sparr["versionstage"];
    if (!layer) return;
    type_ = type;
    kvr::ui::setLock(info, true);
    const bool offer = type == 1;
    setPicture(img, info, "versiontext", offer ? "rtext029" : "rtext028");
    setPicture(img, info, "versionabuttonup", offer ? "button053" : "button054");
    setPicture(img, info, "versionabuttonmiddle", offer ? "button060" : "button057");
    setPicture(img, info, "versionbbuttonup", "button054");
    setPicture(img, info, "versionbbuttonmiddle", "button057");
    plat::DisplayObject* a = img["versiona"];
    plat::DisplayObject* b = img["versionb"];
    // The single button of type 2 is centred: with fwidth 640 and a button 200 wide, x is 220. The
    // next offer takes the built position from buttonarr again.
    if (a) a->x = offer ? buttonarr[0] : (info.fwidth - a->width()) / 2;
    if (b) {
        b->x = buttonarr[1];
        b->visible = offer;
    }
    // What "versiona" does depends on the type: it closes an offer but opens the update page for
    // type 2, so an old press must not remain.
    detach(img);
    Sysinfo* sys = &info;
    SpArr* sp = &sparr;
    Img* im = &img;
    std::weak_ptr<bool> alive = alive_;
    kvr::dialogIn(sparr, info, "versionstage", [this, alive, sys, sp, im, offer] {
        if (alive.expired()) return;
        if (offer) {
            kvr::ui::onPress(*im, "versiona", [this, sys, sp, im] { close(*sp, *sys, *im); });
            kvr::ui::onPress(*im, "versionb", [this, sys] { versionload(*sys); });
        } else {
            // Type 2 gets no closing press, so the dialog stays up and the input lock stays set.
            kvr::ui::onPress(*im, "versiona", [this, sys] { versionload(*sys); });
        }
    });
}

void SysVersion::detach(Img& img) {
    kvr::ui::detach(img, "versiona");
    kvr::ui::detach(img, "versionb");
}

void SysVersion::close(SpArr& sparr, Sysinfo& info, Img& img) {
    detach(img);
    Sysinfo* sys = &info;
    std::weak_ptr<bool> alive = alive_;
    kvr::dialogOut(sparr, info, "versionstage", [this, alive, sys] {
        if (alive.expired()) return;
        type_ = 0;
        kvr::ui::setLock(*sys, false);
    });
}

void SysVersion::versionload(Sysinfo& info) {
    if (info.playSound) info.playSound("res/sound/click.mp3");
    // A null storeblocked is treated like a blocked store: the server is asked for the address.
    if (info.storeblocked && *info.storeblocked == 0) {
        if (!server_.baseUrl().empty()) browser_.open(server_.url(kvr::storePagePath()));
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    plat::Browser* browser = &browser_;
    server_.fetchUpdateAddress([alive, browser](const std::string& address) {
        if (alive.expired()) return;
        browser->open(address);
    });
}
