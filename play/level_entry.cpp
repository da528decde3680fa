// Level entry: the only way into play.
#include "screens/sys_build2.h"

void SysBuild2::Startgame(SpArr&, Img&, Sysinfo&, int, int, bool, bool) {}
