#pragma once
// The yes/no dialog for the three destructive actions: deleting the saved
// game, dismissing a hero, discarding an item. On yes it carries the action out.
#include <functional>
#include <string>

#include "registry/registry.h"
#include "state/records.h"

class SysBuildData;

namespace kvr {

// What the bag screen has chosen: a cell (0 to 24) of page `pagenum`, or an
// equipment or rune cell (-1 to -7) of hero `heronum`.
struct BagChoice {
    int choosenum = -99;
    int pagenum = 1;
    int heronum = 0;
};

// Clears `story` and `playdata`, sets `firstgetthing` 0 and `firstfight` false; flushes.
void deletesave(plat::SaveRecord& so);

// Empties party slot h (1 or 2) in memory: the lead passes to hero 0 when h
// led, hero 2 moves down into slot 1 (keeping the lead if it had it), the food
// capacity drops by 20 and the larder is filled to the new size.
void dismisshero(SysBuildData& data, int h);

// Empties the chosen bag slot, or the worn item or rune (its hero's numbers
// recomputed). False when the choice names nothing.
bool discarditem(SysBuildData& data, const BagChoice& choice);

} // namespace kvr

// The screens the dialog reads from and redraws; connected by their owners.
struct ConfirmHooks {
    // Kind 1: the party slot chosen in the recruit dialog (1 or 2).
    std::function<int()> dismissslot;
    // Kind 1, after the dismissal: the recruit dialog forgets its choice and redraws.
    std::function<void(SpArr&, Sysinfo&, Img&)> dismissed;
    // Kind 2: what the bag screen has chosen.
    std::function<kvr::BagChoice()> bagchoice;
    // Kind 2, after the discard: the bag screen redraws its cells (a bag cell)
    // or its hero panel (a worn item), its open forge or rune-upgrade page, and
    // forgets its choice.
    std::function<void(SpArr&, Sysinfo&, Img&, bool cell)> discarded;
};

class SysConfirm {
public:
    enum Kind { DeleteSave = 0, DismissHero = 1, DiscardItem = 2 };

    void showconfirm(SpArr& sparr, Sysinfo& info, Img& img, int type = 0);

    ConfirmHooks hooks;
    // Whether its buttons are attached.
    bool open() const { return open_; }
    int kind() const { return kind_; }

private:
    void yes(SpArr& sparr, Sysinfo& info, Img& img);
    void close(SpArr& sparr, Sysinfo& info, Img& img);
    void dismiss(SpArr& sparr, Sysinfo& info, Img& img);
    void discard(SpArr& sparr, Sysinfo& info, Img& img);

    void detach(Img& img);
    int kind_ = 0;
    bool open_ = false;
};
