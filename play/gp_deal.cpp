#include "play/gp_deal.h"

void GPDeal::moving(SpArr&, Img&, Sysinfo&, int, bool) {}
void GPDeal::changehero(SpArr&, Img&, Sysinfo&, int) {}
void GPDeal::meetnpc(SpArr&, Img&, Sysinfo&, int) {}
void GPDeal::usefast(SpArr&, Img&, Sysinfo&, int, int, int) {}
