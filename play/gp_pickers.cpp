#include "play/gp_pickers.h"

void GPFloorInfo::ShowFloorInfo(SpArr&, Img&, Sysinfo&) {}
void GPEndless::showEndless(SpArr&, Img&, Sysinfo&) {}
void GPDoor::ShowDoor(SpArr&, Img&, Sysinfo&) {}
