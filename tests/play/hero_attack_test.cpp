// The hero's attack: the request's refusals and food, physical and magic
// blows in the order of their draws, the on-hit effects and the hand-over.
#include "tests/play/fight_fixture.h"

namespace kvr::test {
namespace {

class HeroAttack : public Fight {
protected:
    // One monster beside the leader, on cell 8 (2, 1).
    void oneMonster(int hp = 30, int atk = 5, int def = 0, int mobclass = 0) {
        data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 1}, hp, atk, def, mobclass)});
        place();
    }
    void strike(std::initializer_list<double> draws) {
        scripted(draws, [&] { atk().atk(*sparr, *img, *info, 8); });
    }
    long long food() const { return V(data->allinfo.globalinfo.foodnum); }
};

TEST_F(HeroAttack, PhysicalDamageCases) {
    struct Case {
        const char* name;
        int attack, critrate, critbuff, resist, def, extradmg;
        bool weakened;
        double critDraw;
        long long hpLost;
    } cases[] = {
        {"plain", 10, 0, 0, 0, 3, 0, false, kFail, 7},
        {"critical doubles", 10, 50, 0, 0, 3, 0, false, percentDraw(50), 17},
        {"resist cuts the critical chance", 10, 50, 0, 20, 3, 0, false, percentDraw(31), 7},
        {"critrate 5 against resist 5 never", 10, 5, 0, 5, 0, 0, false, kPass, 10},
        {"critical ward", 10, 0, 40, 0, 0, 0, false, percentDraw(40), 20},
        {"weakened critical: 14 halved", 7, 100, 0, 0, 0, 0, true, kPass, 7},
        {"at most the defence: 1 plus extra damage", 5, 0, 0, 0, 9, 4, false, kFail, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        hero().herostats.attack = S(c.attack);
        hero().herostats.critrate = S(c.critrate);
        hero().herostats.extradmg = S(c.extradmg);
        data->otherinfo.partystate.critbuff = S(c.critbuff);
        data->otherinfo.partystate.weakened = c.weakened;
        oneMonster(30, 5, c.def);
        mob(0).mobstats.mobresist = S(c.resist);
        strike({c.critDraw, kFail});
        EXPECT_EQ(V(mob(0).mobstats.mobhp), 30 - c.hpLost);
    }
}

TEST_F(HeroAttack, BlockChanceIsCappedAt60) {
    struct Case {
        int blockrate, draw;
        bool blocked;
    } cases[] = {{100, 60, true}, {100, 61, false}, {30, 30, true}, {30, 31, false}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockrate * 1000 + c.draw);
        reset();
        hero().herostats.armorbreak = S(3);
        oneMonster(30, 5, 2);
        mob(0).mobstats.mobblockrate = S(c.blockrate);
        strike({kFail, percentDraw(c.draw)});
        EXPECT_EQ(V(mob(0).mobstats.mobhp), c.blocked ? 30 : 22);
        EXPECT_EQ(V(mob(0).mobstats.mobdef), c.blocked ? 2 : 0); // nothing of a blocked blow happens
    }
}

TEST_F(HeroAttack, MagicDamageCases) {
    struct Case {
        const char* name;
        int attack, mobclass;
        double critDraw;
        long long hpLost;
    } cases[] = {
        // clang-format off
        {"plain, defence ignored", 10, 0, kFail, 10},
        {"critical", 10, 0, kPass, 20},
        {"magic class takes 0.3", 10, 1, kFail, 3},
        {"magic class at least 1", 2, 1, kFail, 1},
        {"magic class truncates: int(1.5)", 5, 1, kFail, 1},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        setWeapon(1);
        hero().herostats.attack = S(c.attack);
        hero().herostats.critrate = S(c.critDraw == kPass ? 10 : 0);
        hero().herostats.poisonhit = S(5); // a bolt does not poison
        oneMonster(30, 5, 8, c.mobclass);
        mob(0).mobstats.mobblockrate = S(100); // nor is it blocked: one draw only
        strike({c.critDraw});
        EXPECT_EQ(V(mob(0).mobstats.mobhp), 30 - c.hpLost);
        EXPECT_EQ(mob(0).mobstatus.mobpoisoned, 0);
    }
}

TEST_F(HeroAttack, OnHitEffectsAndRageWithAttackBreak) {
    hero().herostats.armorbreak = S(6);
    hero().herostats.poisonhit = S(3);
    hero().herostats.atkbreak = S(6);
    oneMonster(30, 10, 3);
    mob(0).mobstats.mobrage = S(4);
    mob(0).mobstatus.mobpoisoned = 9;
    strike({kFail, kFail});
    EXPECT_EQ(V(mob(0).mobstats.mobhp), 23);
    EXPECT_EQ(V(mob(0).mobstats.mobatk), 10 + 4 - 6);
    EXPECT_EQ(V(mob(0).mobstats.mobdef), 0);
    EXPECT_EQ(mob(0).mobstatus.mobpoisoned, 3); // replaced

    // Against resist 5 every cut is at least 1, and attack stays at least 1.
    reset();
    hero().herostats.poisonhit = S(2);
    hero().herostats.atkbreak = S(2);
    oneMonster(30, 1, 0);
    mob(0).mobstats.mobresist = S(5);
    strike({kFail, kFail});
    EXPECT_EQ(mob(0).mobstatus.mobpoisoned, 1);
    EXPECT_EQ(V(mob(0).mobstats.mobatk), 1);
}

TEST_F(HeroAttack, KillingBlowStillPoisonsAndPlaysNoBlowSound) {
    hero().herostats.poisonhit = S(4);
    oneMonster(5, 5, 0);
    mob(0).mobrank = 1; // the key: no drop draws
    strike({kFail, kFail});
    EXPECT_EQ(V(mob(0).mobstats.mobhp), 0);
    EXPECT_EQ(mob(0).mobstatus.mobpoisoned, 4);
    step(20); // the lunge lands
    EXPECT_EQ(mob(0).entityname, "block130");
    for (const auto& p : game.effectPlays()) EXPECT_EQ(p.path.find("atk1.mp3"), std::string::npos);
}

TEST_F(HeroAttack, StealsStopAtTheMaximum) {
    hero().herostats.mpsteal = S(3);
    hero().herostats.hpsteal = S(5);
    hero().herostats.curhp = S(97);
    oneMonster();
    strike({kFail, kFail});
    EXPECT_EQ(V(hero().herostats.curmp), 10); // already full: nothing stolen
    // One food was spent before the blow; HP stops at the maximum.
    EXPECT_EQ(V(hero().herostats.curhp), 100);
}

TEST_F(HeroAttack, HpStealWaitsTwentyFramesMoreWhenTheHeroStealsMpToo) {
    for (bool mpsteal : {false, true}) {
        SCOPED_TRACE(mpsteal);
        reset();
        hero().herostats.mpsteal = S(mpsteal ? 3 : 0); // MP is full: nothing is stolen
        hero().herostats.hpsteal = S(5);
        hero().herostats.curhp = S(50);
        oneMonster();
        strike({kFail, kFail});
        EXPECT_EQ(V(hero().herostats.curhp), 55);
        // The icon flies 0.5 s (30 frames); its pop-up waits 0 or 20 frames more.
        const int wait = mpsteal ? 20 : 0;
        step(31 + wait);
        EXPECT_FALSE(showsPicture("Playhero0effect", "image051"));
        step(2);
        EXPECT_TRUE(showsPicture("Playhero0effect", "image051"));
        step(80); // gone before the next case
    }
}

TEST_F(HeroAttack, RefusalsCostNothing) {
    oneMonster();
    const long long before = food();
    // No attack marker on an empty cell.
    scripted({}, [&] { atk().atk(*sparr, *img, *info, 35); });
    EXPECT_EQ(food(), before);
    EXPECT_FALSE(locked());
    step();
    EXPECT_TRUE(showsPicture("stage", "rtext174"));
    // A dead leader.
    hero().herostats.curhp = S(0);
    scripted({}, [&] { atk().atk(*sparr, *img, *info, 8); });
    EXPECT_EQ(food(), before);
    EXPECT_EQ(V(mob(0).mobstats.mobhp), 30);
    step();
    EXPECT_TRUE(showsPicture("stage", "rtext025"));
}

TEST_F(HeroAttack, ALeaderStarvedToZeroByTheCostDoesNotStrike) {
    // A living reserve hero: the party is not wiped.
    data->allinfo.partyheroes[1] = data->allinfo.partyheroes[0];
    data->playarr[1] = data->playarr[0];
    data->allinfo.globalinfo.foodnum = S(0);
    hero().herostats.curhp = S(1);
    hero().herostats.hpsteal = S(5);
    oneMonster();
    strike({});
    EXPECT_EQ(V(hero().herostats.curhp), 0);
    EXPECT_EQ(V(mob(0).mobstats.mobhp), 30);
    EXPECT_TRUE(locked());
    // The monsters still answer after the usual wait.
    step(25);
    EXPECT_TRUE(locked());
    info->random = seeded;
    step();
    EXPECT_FALSE(locked());
}

TEST_F(HeroAttack, MeleeLungeHandsOverToTheMonstersAfterTheCardIsBack) {
    oneMonster(30, 5, 0);
    mob(0).mobstats.mobhp = S(30);
    const plat::Point home{(*sparr)["Playhero0"]->x, (*sparr)["Playhero0"]->y};
    strike({kFail, kFail});
    EXPECT_TRUE(locked());
    EXPECT_EQ(food(), 99);
    // The lunge (12 frames at 60 a second) ends with the number on the monster.
    step(13);
    EXPECT_TRUE(showsPicture("mobstage0", "image045"));
    // Back in another 12 frames; the phase runs on the 26th frame after that.
    auto atHome = [&] { return (*sparr)["Playhero0"]->x == home.x && (*sparr)["Playhero0"]->y == home.y; };
    EXPECT_FALSE(atHome());
    info->random = seeded;
    int back = 0;
    while (!atHome() && back < 20) {
        step();
        ++back;
    }
    EXPECT_EQ(13 + back, 24); // two tweens of 0.2 s
    step(25);
    EXPECT_TRUE(locked());
    step();
    EXPECT_FALSE(locked());
}

// The holder of the first picture of this name on "Thingstage" (the turned container), or nullptr.
plat::DisplayObject* flying(SpArr& sparr, const std::string& picture) {
    const plat::Container* things = sparr["Thingstage"];
    if (!things) return nullptr;
    for (const auto& child : things->children())
        if (auto holder = std::dynamic_pointer_cast<plat::Container>(child))
            for (const auto& inner : holder->children())
                if (auto pic = std::dynamic_pointer_cast<plat::Picture>(inner); pic && pic->textureName() == picture)
                    return holder.get();
    return nullptr;
}

TEST_F(HeroAttack, RangedShotsFlyTheirWeaponsProjectile) {
    struct Case {
        const char* weapon;
        const char* projectile;
        bool spins;
    } cases[] = {{"wepon201", "image109", true}, {"wepon200", "image108", false}, {"wepon203", "image098", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        reset();
        setWeapon(2, c.weapon);
        hero().herostats.extradmg = S(2);
        data->mapinfo = floorAt({2, 2}, {monster("mob001", {5, 5}, 30)});
        place();
        scripted({kFail, kFail}, [&] { atk().atk(*sparr, *img, *info, 35); });
        EXPECT_EQ(V(mob(0).mobstats.mobhp), 30 - 10 - 2);
        step();
        plat::DisplayObject* shot = flying(*sparr, c.projectile);
        ASSERT_NE(shot, nullptr);
        const double turned = shot->rotation;
        step();
        EXPECT_EQ(shot->rotation != turned, c.spins);
        // Three cells across and down: 0.0012 x 246 pixels = 0.295 s, 18 frames.
        step(16);
        EXPECT_EQ(flying(*sparr, c.projectile), nullptr);
        EXPECT_TRUE(showsPicture("mobstage0", "image045"));
        step(20); // the extra damage's number waits 16 frames
        EXPECT_TRUE(showsPicture("mobstage0", "image166"));
    }
}

TEST_F(HeroAttack, MagicBoltFliesToTheCellAndShowsItsNumberOnArrival) {
    setWeapon(1);
    data->mapinfo = floorAt({2, 2}, {monster("mob001", {2, 0}, 30)});
    place();
    scripted({kFail}, [&] { atk().atk(*sparr, *img, *info, 2); });
    step();
    EXPECT_NE(flying(*sparr, "image094"), nullptr);
    EXPECT_FALSE(showsPicture("mobstage0", "image102"));
    step(15);
    EXPECT_EQ(flying(*sparr, "image094"), nullptr);
    EXPECT_TRUE(showsPicture("mobstage0", "image102"));
    EXPECT_EQ(game.effectPlays().back().path.find("atk7.mp3") != std::string::npos, true);
}

} // namespace
} // namespace kvr::test
