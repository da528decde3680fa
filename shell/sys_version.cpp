/*
 * Shows the version dialog with one or two buttons, and sends the player to the store page or to
 * an address from the server. showversion() dresses the dialog and hooks the buttons only after
 * dialogIn() calls back; close() unhooks them and resets the state after dialogOut() does.
 * Meanwhile GPdeal.moveboolean stays true. Asynchronous callbacks hold a weak pointer to alive_
 * and give up once it has expired.
 */
#include "shell/sys_version.h"

#include "platform/atlas.h"
#include "play/gp.h"
#include "screens/dialog_motion.h"
#include "screens/img_add.h"
#include "shell/save_keys.h"

using kvr::setPicture;

SysVersion::SysVersion(kvr::MakerServer& server, plat::Browser& browser) : server_(server), browser_(browser) {}

SysVersion::~SysVersion() { *alive_ = false; }

void SysVersion::allversionload(Sysinfo& info) {
    // The record is captured as a shared pointer, so it outlives `info` if the answer comes late.
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<plat::SaveRecord> so = info.so;
    server_.queryVersion(info.buildversion, [alive, so](const std::string& type) {
        if (alive.expired() || !so) return;
        so->set(kvr::keys::version, type);
        so->flush();
    });
}

void SysVersion::showversion(SpArr& sparr, Sysinfo& info, Img& img, int type) {
    // Other types leave before moveboolean is set, so it can't stay true without a dialog.
    if (type != 1 && type != 2) return;
    plat::Container* layer = sparr["versionstage"];
    if (!layer) return;
    type_ = type;
    if (info.gp) info.gp->GPdeal.moveboolean = true;
    const bool offer = type == 1;
    setPicture(img, info, "versiontext", offer ? "rtext029" : "rtext028");
    setPicture(img, info, "versionabuttonup", offer ? "button053" : "button054");
    setPicture(img, info, "versionabuttonmiddle", offer ? "button060" : "button057");
    setPicture(img, info, "versionbbuttonup", "button054");
    setPicture(img, info, "versionbbuttonmiddle", "button057");
    plat::DisplayObject* a = img["versiona"];
    plat::DisplayObject* b = img["versionb"];
    // A single button is centred: width 100 in an fwidth of 360 gives x 130.
    if (a) a->x = offer ? buttonarr[0] : (info.fwidth - a->width()) / 2;
    if (b) {
        b->x = buttonarr[1];
        b->visible = offer;
    }
    // Handlers left from an earlier show go first, or one press would act twice.
    detach(img);
    Sysinfo* sys = &info;
    SpArr* sp = &sparr;
    Img* im = &img;
    std::weak_ptr<bool> alive = alive_;
    // `alive` covers only this object; info, sparr and img are raw pointers and must outlive the
    // dialog.
    kvr::dialogIn(sparr, info, "versionstage", [this, alive, sys, sp, im, offer] {
        if (alive.expired()) return;
        auto a = im->get<plat::Button>("versiona");
        auto b = im->get<plat::Button>("versionb");
        // Type 1 closes with the first button and loads with the second. Type 2 has one button,
        // which loads and leaves the dialog open.
        if (offer) {
            if (a) a_ = a->onTriggered([this, sys, sp, im] { close(*sp, *sys, *im); });
            if (b) b_ = b->onTriggered([this, sys] { versionload(*sys); });
        } else if (a) {
            a_ = a->onTriggered([this, sys] { versionload(*sys); });
        }
    });
}

void SysVersion::detach(Img& img) {
    if (auto a = img.get<plat::Button>("versiona"); a && a_) a->removeTriggered(a_);
    if (auto b = img.get<plat::Button>("versionb"); b && b_) b->removeTriggered(b_);
    a_ = b_ = 0;
}

void SysVersion::close(SpArr& sparr, Sysinfo& info, Img& img) {
    detach(img);
    Sysinfo* sys = &info;
    std::weak_ptr<bool> alive = alive_;
    kvr::dialogOut(sparr, info, "versionstage", [this, alive, sys] {
        if (alive.expired()) return;
        type_ = 0;
        if (sys->gp) sys->gp->GPdeal.moveboolean = false;
    });
}

void SysVersion::versionload(Sysinfo& info) {
    if (info.playSound) info.playSound("res/sound/click.mp3");
    // A missing or non-zero storeblocked goes on to ask the server for the address.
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
