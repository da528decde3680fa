#pragma once
// The leading hero's turn on the grid and the game-wide input lock.
#include <string>

#include "play/gp_pickers.h"
#include "registry/registry.h"
#include "town/gp_getplayer.h"
#include "town/gp_town_dialogs.h"
#include "town/gp_upgrade.h"
#include "town/gp_znpc.h"

class GPDeal {
public:
    // A tap or drag on a grid cell that is not an attack: step, walk, bump,
    // act on the thing there; in the town, open what stands on the cell.
    void moving(SpArr& sparr, Img& img, Sysinfo& info, int cell, bool drag = true);
    // Swaps the lead with reserve r (0: partyorder element 1, 1: element 2).
    void changehero(SpArr& sparr, Img& img, Sysinfo& info, int r);
    // Applies the thing at entities[index].
    void meetnpc(SpArr& sparr, Img& img, Sysinfo& info, int index);
    // A quick-use bar operation: the type and its two arguments (b = -1 when unused).
    void usefast(SpArr& sparr, Img& img, Sysinfo& info, int type, int a, int b = -1);

    // The input lock: set while a hero action or a dialog runs.
    bool moveboolean = false;

    // Dialogs this object owns.
    GPFloorInfo floorinfo; // stage picker
    GPDoor door;           // stairs
    GPEndless endless;     // endless picker
    GPZhunpc zhunpc;       // guide
    GPMobInfo mobinfo;     // book of help pages and monsters
    GPBagUp bagup;         // bag enlargement
    GPUpgrade upgrade;     // training
    GPZnpc znpc;           // delivery quest
    GPGetplayer getplayer; // recruiting

private:
    // A step or walk to `cell` that costs `cost` food.
    void move(SpArr& sparr, Img& img, Sysinfo& info, int cell, int cost);
    // A bump against the thing on `cell`: 0 plain, 1 crate, 2 chest.
    void move2(SpArr& sparr, Img& img, Sysinfo& info, int cell, int index, int kind);
    // The end of a step or bump: the monsters' phase, or in the town the lock.
    void moveend(SpArr& sparr, Img& img, Sysinfo& info);
    // The walk to a far cell, with the thing there (-1 none).
    void getmoballdead(SpArr& sparr, Img& img, Sysinfo& info, int cell, int index);

    // Things on the floor.
    void meettown(SpArr& sparr, Img& img, Sysinfo& info, int index);
    // The hppotion (MP false) or mppotion: a share of the maximum to the lead.
    void potion(SpArr& sparr, Img& img, Sysinfo& info, int index, double share, bool mp);
    // Adds that share to the lead's HP or MP with its pop-up; false without a lead.
    bool heal(SpArr& sparr, Img& img, Sysinfo& info, double share, bool mp);
    void curepotion(SpArr& sparr, Img& img, Sysinfo& info, int index);
    void foodpack(SpArr& sparr, Img& img, Sysinfo& info, int index);
    void goldpile(SpArr& sparr, Img& img, Sysinfo& info, int index);
    void floorkey(SpArr& sparr, Img& img, Sysinfo& info, int index);
    void opencrate(SpArr& sparr, Img& img, Sysinfo& info, int index);
    void takecrate(SpArr& sparr, Img& img, Sysinfo& info, int index);
    void openchest(SpArr& sparr, Img& img, Sysinfo& info, int index);
    void takechest(SpArr& sparr, Img& img, Sysinfo& info, int index);
    // The flight of a taken thing from its cell to a HUD control, with a sound.
    void getthing(SpArr& sparr, Img& img, Sysinfo& info, const std::string& picture, const std::string& sound, int cell,
                  const std::string& target);
};
