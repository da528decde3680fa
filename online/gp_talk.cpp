#include "online/gp_talk.h"

void GPTalk::link(SpArr&, Img&, Sysinfo&) {}
void GPTalk::login(SpArr&, Img&, Sysinfo&) {}
void GPTalk::talk(SpArr&, Img&, Sysinfo&) {}
