#include "play/gp_atk.h"

void GPAtk::atk(SpArr&, Img&, Sysinfo&, int) {}
void GPAtk::mobdatachange(SpArr&, Img&, Sysinfo&, long, int) {}
