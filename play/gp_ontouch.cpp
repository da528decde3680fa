#include "play/gp_ontouch.h"

void GPOntouch::OntouchBegan(SpArr&, Img&, Sysinfo&, plat::Point) {}
void GPOntouch::OntouchMoved(SpArr&, Img&, Sysinfo&, plat::Point, plat::Point) {}
void GPOntouch::OntouchEnd(SpArr&, Img&, Sysinfo&, plat::Point, plat::Point) {}
