// The settings dialog in both forms: the switches, the language, home, about,
// the book and the gift code.
#include <gtest/gtest.h>

#include "menus/sys_setting.h"
#include "menus/sys_version.h"
#include "online/gp_talk.h"
#include "play/gp.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tests/support/play_session.h"

namespace kvr::test {
namespace {

// The harness and ok get their initial values before the constructor body runs, so the result of
// startUp is not overwritten by the false below. Each test checks ok before it goes on.
struct Settings {
    Settings() { ok = g.startUp(); }
    void open() {
        g.info()->sysSetting->showsetting(*g.sparr(), *g.info(), *g.img());
        g.step(31);
    }
    bool saved(const char* key) { return plat::isTrue(g.save().get(key)); }
    // Counts the effects played since the harness began whose path contains the name, so callers
    // compare with a count taken earlier.
    int plays(const char* name) {
        int n = 0;
        for (const auto& p : g.effectPlays()) n += p.path.find(name) != std::string::npos;
        return n;
    }
    GameHarness g;
    bool ok = false;
};

// Opened over the start menu, the dialog has the language row instead of the four in-game buttons,
// and it leaves the lock alone.
TEST(Settings, MenuFormSwitchesAndLanguageWithoutTheLock) {
    Settings w;
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(w.g.shown("menustage"));
    w.open();
    EXPECT_EQ(w.g.info()->sysSetting->form(), SysSetting::Form::Menu);
    EXPECT_FALSE(locked(w.g));
    EXPECT_TRUE(w.g.shown("languagestage"));
    for (const char* b : {"home", "about", "book", "settingkey"}) EXPECT_FALSE(w.g.shown(b)) << b;
    const plat::Rect s = w.g.bounds("sound");
    EXPECT_NEAR(s.x + s.width / 2, 180, 1);
    EXPECT_EQ(w.g.picture("language"), "button023"); // English

    // The saved key says off, so it is true after the first tap and false after the second.
    ASSERT_TRUE(w.g.tap("sound"));
    EXPECT_TRUE(w.saved("soundoff"));
    EXPECT_EQ(w.g.picture("soundbuttonup"), "button007");
    ASSERT_TRUE(w.g.tap("sound"));
    EXPECT_FALSE(w.saved("soundoff"));

    // The click is heard when switching effects off, not when switching them on.
    const int clicks = w.plays("click.mp3");
    // The click follows the setting as it was before the tap: effects still on are heard going
    // off, and effects still off stay silent while going on.
    ASSERT_TRUE(w.g.tap("effect"));
    EXPECT_TRUE(w.saved("othersoundoff"));
    EXPECT_EQ(w.g.picture("effectbuttonup"), "button009");
    EXPECT_EQ(w.plays("click.mp3"), clicks + 1);
    ASSERT_TRUE(w.g.tap("effect"));
    EXPECT_EQ(w.plays("click.mp3"), clicks + 1);

    // There and back again restarts nothing.
    ASSERT_TRUE(w.g.tap("languageright"));
    EXPECT_EQ(w.g.picture("language"), "button024");
    ASSERT_TRUE(w.g.tap("languageleft"));
    ASSERT_TRUE(w.g.tap("settingclose", 32));
    EXPECT_FALSE(w.g.shown("settingstage"));
    EXPECT_EQ(w.g.host().worldStarts(), 1);
}

TEST(Settings, AnotherLanguageRestartsTheWorldInIt) {
    Settings w;
    ASSERT_TRUE(w.ok);
    w.open();
    ASSERT_TRUE(w.g.tap("languageleft"));
    ASSERT_TRUE(w.g.tap("settingclose", 32));
    // The choice is in the save before the new world is started up, so that world can already come
    // up in it.
    EXPECT_EQ(w.g.save().get("chn").text(), "chn");
    ASSERT_TRUE(w.g.startUp());
    EXPECT_EQ(w.g.host().worldStarts(), 2);
}

TEST(Settings, InGameFromTheTownHomeLeadsToTheStartMenu) {
    Settings w;
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(continueSaved(w.g, at(newGameRecord(), 0, 1)));
    // Emptied first, so that the entry found at the end must come from the way home.
    w.g.info()->gpTalk->movearr.clear();
    w.open();
    EXPECT_EQ(w.g.info()->sysSetting->form(), SysSetting::Form::Town);
    EXPECT_TRUE(locked(w.g));
    EXPECT_FALSE(w.g.shown("languagestage"));
    for (const char* b : {"home", "about", "book", "settingkey"}) EXPECT_TRUE(w.g.shown(b)) << b;
    EXPECT_EQ(w.g.picture("homebuttonmiddle"), "button072");
    // In this form the buttons take their places from buttonarr, not the centre at 180 that the
    // menu form uses for sound.
    EXPECT_DOUBLE_EQ(w.g.find("sound")->x, w.g.info()->sysVersion->buttonarr[0]);
    ASSERT_TRUE(w.g.tap("home", 32));
    // The settings are gone after 32 frames, but the change of screen takes longer: the menu has
    // to show and bgstage has to be gone, within 200 frames.
    ASSERT_TRUE(w.g.stepUntil([&] { return w.g.shown("menustage") && !w.g.shown("bgstage"); }, 200));
    EXPECT_FALSE(w.g.shown("totgamestage"));
    EXPECT_FALSE(locked(w.g));
    EXPECT_TRUE(plat::looseEquals(w.g.save().get("bgm"), 0));
    ASSERT_FALSE(w.g.info()->gpTalk->movearr.empty());
    EXPECT_EQ(w.g.info()->gpTalk->movearr.front().tag, "lo");
}

// On a floor the same button carries another picture, button071 in place of button072, and leads
// to the town, stage 0, rather than to the start menu.
TEST(Settings, InGameFromAFloorHomeEntersTheTown) {
    Settings w;
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(continueSaved(w.g, at(newGameRecord(), 1, 2)));
    w.open();
    EXPECT_EQ(w.g.picture("homebuttonmiddle"), "button071");
    ASSERT_TRUE(w.g.tap("home", 32));
    ASSERT_TRUE(entryDone(w.g));
    EXPECT_EQ(SysFigure::ArrToNum(w.g.info()->sysBuildData->allinfo.globalinfo.curstage), 0);
}

// The lock passes from the settings to the dialog they open: it must still hold once the settings
// are gone, and closing that second dialog has to release it.
TEST(Settings, AboutBookAndGiftCodeTakeOverTheLock) {
    Settings w;
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(continueSaved(w.g, at(newGameRecord(), 0, 1)));
    const std::pair<const char*, const char*> ways[] = {
        {"about", "aboutstage"}, {"book", "mobinfostage"}, {"settingkey", "keystage"}};
    for (const auto& [button, layer] : ways) {
        SCOPED_TRACE(button);
        w.open();
        ASSERT_TRUE(w.g.tap(button, 63)); // the settings fly out, then that dialog drops in
        EXPECT_FALSE(w.g.shown("settingstage"));
        EXPECT_TRUE(w.g.shown(layer));
        EXPECT_TRUE(locked(w.g));
        const char* close = std::string(button) == "about"  ? "aboutclose"
                            : std::string(button) == "book" ? "mobclose"
                                                            : "keyclose";
        ASSERT_TRUE(w.g.tap(close, 32));
        EXPECT_FALSE(w.g.shown(layer));
        EXPECT_FALSE(locked(w.g));
    }
}

TEST(Settings, AboutBookAndGiftCodeDropInOnlyOnceTheSettingsHaveGoneWithOneSound) {
    Settings w;
    ASSERT_TRUE(w.ok);
    ASSERT_TRUE(continueSaved(w.g, at(newGameRecord(), 0, 1)));
    const std::pair<const char*, const char*> ways[] = {
        {"about", "aboutstage"}, {"book", "mobinfostage"}, {"settingkey", "keystage"}};
    for (const auto& [button, layer] : ways) {
        SCOPED_TRACE(button);
        w.open();
        // Taken after open(), so a sound made by opening the settings is not counted.
        const int sounds = w.plays("open.mp3");
        ASSERT_TRUE(w.g.tap(button, 1));
        // The frames are walked one by one, and shownAt keeps the first in which the new layer is
        // seen beside the settings. The limit of 40 ends the loop if the settings never go.
        int frames = 0, shownAt = -1;
        while (w.g.shown("settingstage") && frames < 40) {
            if (shownAt < 0 && w.g.shown(layer)) shownAt = frames;
            w.g.step();
            ++frames;
        }
        EXPECT_EQ(shownAt, -1) << "it showed while the settings flew out";
        // Without a fly-out of real length the check above would pass with nothing observed.
        EXPECT_GE(frames, 28);
        EXPECT_TRUE(w.g.shown(layer)); // in the frame the settings went
        // Lets the new dialog finish its drop, so a second sound made on the way in would be
        // counted too.
        w.g.step(31);
        EXPECT_EQ(w.plays("open.mp3"), sounds + 1); // the settings' closing sound only
        EXPECT_TRUE(locked(w.g));
        const char* close = std::string(button) == "about"  ? "aboutclose"
                            : std::string(button) == "book" ? "mobclose"
                                                            : "keyclose";
        ASSERT_TRUE(w.g.tap(close, 32));
        EXPECT_FALSE(locked(w.g));
    }
}

} // namespace
} // namespace kvr::test
