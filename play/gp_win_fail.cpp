#include "play/gp_win_fail.h"

void GPWinFail::testfail(SpArr&, Img&, Sysinfo&) {}
void GPWinFail::WinFail(SpArr&, Img&, Sysinfo&, int) {}
void GPWinFail::savedata(SpArr&, Img&, Sysinfo&, bool) {}
