#include "play/gp.h"

void GP::GamePlay(SpArr& sparr, Img& img, Sysinfo& info) {
    (void)sparr;
    (void)img;
    (void)info;
    GPBoolean = false;
}
