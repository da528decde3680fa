#include "play/gp_use_fuwen.h"

void GPUseFuwen::usefuwen(SpArr&, Img&, Sysinfo&, const RuneItem&) {}
