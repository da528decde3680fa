// The bag seller, the guide and the book, opened in the town.
#include <gtest/gtest.h>

#include "play/gp.h"
#include "state/save_form.h"
#include "state/sys_build_data.h"
#include "state/sys_figure.h"
#include "tests/support/play_session.h"

namespace kvr::test {
namespace {

// Opens three town dialogs on a headless game and works them through their buttons. A Town
// continues from a record with the given gold and bag size, so memory and save start out equal.
// mem() refers to the live values, which a test may change between taps, while saved() reads the
// save afresh. A test asserts ok first, then opens a dialog, steps its opening frames and checks
// that closing it releases the town's lock.
struct Town {
    explicit Town(long gold, long bagsize = 10) {
        GameRecord r = at(newGameRecord(), 0, 1);
        r.globalinfo.goldnum = SysFigure::NumEncrypt(gold);
        r.globalinfo.bagsize = SysFigure::NumEncrypt(bagsize);
        ok = continueSaved(g, r);
    }
    globalinfo& mem() { return g.info()->sysBuildData->allinfo.globalinfo; }
    globalinfo saved() { return loadPlaydata(g.save())->globalinfo; }
    GPDeal& deal() { return g.info()->gp->GPdeal; }
    long n(const ScrambledNumber& s) { return SysFigure::ArrToNum(s); }
    GameHarness g;
    bool ok = false;
};

// The step from 10 to 20 places costs 80, and the gold must exceed it: 80 is refused, 81 buys and
// leaves 1.
TEST(BagUp, GoldEqualToThePriceIsRefusedOneMoreBuysAndTheSaveWaitsForTheClose) {
    Town w(80);
    ASSERT_TRUE(w.ok);
    w.deal().bagup.showGPBagUp(*w.g.sparr(), *w.g.info(), *w.g.img());
    EXPECT_TRUE(locked(w.g));
    w.g.step(31);
    ASSERT_TRUE(w.g.tap("bagupyes"));
    EXPECT_EQ(w.n(w.mem().goldnum), 80);
    EXPECT_EQ(w.n(w.mem().bagsize), 10);
    EXPECT_TRUE(w.g.shown("bagupstage"));

    // Changes memory alone, so the save keeps its old gold and bag size until the dialog closes.
    w.mem().goldnum = SysFigure::NumEncrypt(81);
    ASSERT_TRUE(w.g.tap("bagupyes"));
    EXPECT_EQ(w.n(w.mem().goldnum), 1);
    EXPECT_EQ(w.n(w.mem().bagsize), 20);
    EXPECT_EQ(w.g.info()->gp->nowgold, 30); // preset to 1 + 30, one frame rolled since
    EXPECT_EQ(w.n(w.saved().bagsize), 10);  // saved only as the dialog closes
    EXPECT_EQ(GPBagUp::price(20), 160);
    ASSERT_TRUE(w.g.tap("bagupclose", 32));
    EXPECT_FALSE(w.g.shown("bagupstage"));
    EXPECT_FALSE(locked(w.g));
    EXPECT_EQ(w.n(w.saved().bagsize), 20);
    EXPECT_EQ(w.n(w.saved().goldnum), 1);
}

TEST(Guide, PictureByProgress) {
    // Mostly values on both sides of a change: 2 and 3, 31 and 32. 29 and 31 share a picture.
    const std::pair<long, const char*> cases[] = {{1, "rtext103"},  {2, "rtext103"},  {3, "rtext104"}, {25, "rtext147"},
                                                  {29, "rtext148"}, {31, "rtext148"}, {32, "rtext111"}};
    for (const auto& [progress, pic] : cases) EXPECT_STREQ(GPZhunpc::pictureFor(progress), pic) << progress;
    Town w(0);
    ASSERT_TRUE(w.ok);
    // Set before the dialog opens, which picks its picture from the progress in memory.
    w.mem().progress = SysFigure::NumEncrypt(25);
    w.deal().zhunpc.showZhunpc(*w.g.sparr(), *w.g.info(), *w.g.img());
    w.g.step(31);
    EXPECT_EQ(w.g.picture("Zhubg"), "rtext147");
    ASSERT_TRUE(w.g.tap("Zhuclose", 32));
    EXPECT_FALSE(locked(w.g));
}

TEST(Book, HelpPagesThenMonstersOnceMetWithTheArrowsAtTheEnds) {
    Town w(0);
    ASSERT_TRUE(w.ok);
    // A reference into the live record, so marking a monster further down reaches the book at
    // once.
    std::vector<bool>& seen = w.mem().mobseen;
    seen.assign(43, false);
    // The flag for page p is at index p - 1. These ten belong to the help pages, and page 11 is
    // the first monster, not met yet.
    for (int i = 0; i < 10; ++i) seen[static_cast<std::size_t>(i)] = true;
    const auto sounds = w.g.effectPlays().size();
    GPMobInfo& book = w.deal().mobinfo;
    book.ShowMobInfo(*w.g.sparr(), *w.g.info(), *w.g.img());
    EXPECT_EQ(w.g.effectPlays().size(), sounds); // no sound of its own
    w.g.step(31);
    EXPECT_EQ(w.g.picture("mobname"), "rtext150");
    EXPECT_EQ(w.g.picture("mobtext"), "rtext150t");
    EXPECT_FALSE(w.g.img()->get<plat::Button>("mobleft")->enabled());
    // Ten taps lead from page 1 to page 11.
    for (int p = 2; p <= 11; ++p) ASSERT_TRUE(w.g.tap("mobright"));
    EXPECT_EQ(book.page(), 11);
    EXPECT_EQ(w.g.picture("mobname"), "mob999");
    EXPECT_EQ(w.g.picture("mobtext"), "mob999t");
    seen[10] = true;
    // Turns the page away and back so that page 11 is drawn again with its new flag.
    ASSERT_TRUE(w.g.tap("mobleft"));
    ASSERT_TRUE(w.g.tap("mobright"));
    EXPECT_EQ(w.g.picture("mobname"), std::string(kvr::floormob[0]));
    while (book.page() < 43) ASSERT_TRUE(w.g.tap("mobright"));
    EXPECT_FALSE(w.g.img()->get<plat::Button>("mobright")->enabled());
    ASSERT_TRUE(w.g.tap("mobclose", 32));
    EXPECT_FALSE(locked(w.g));
    // Every opening starts at page 1.
    book.ShowMobInfo(*w.g.sparr(), *w.g.info(), *w.g.img());
    // The book was closed on page 43, so the page is not carried over.
    EXPECT_EQ(book.page(), 1);
}

} // namespace
} // namespace kvr::test
