#include "play/gp_town_dialogs.h"

void GPZhunpc::showZhunpc(SpArr&, Img&, Sysinfo&) {}
void GPZnpc::ShowZnpc(SpArr&, Img&, Sysinfo&) {}
void GPUpgrade::ShowUpgrade(SpArr&, Img&, Sysinfo&) {}
void GPGetplayer::ShowGetplayerstage(SpArr&, Img&, Sysinfo&) {}
void GPMobInfo::ShowMobInfo(SpArr&, Img&, Sysinfo&) {}
void GPBagUp::showGPBagUp(SpArr&, Img&, Sysinfo&) {}
void GPTownBag::ShowGPBag(SpArr&, Img&, Sysinfo&, const std::string&, int) {}
