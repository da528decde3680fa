/*
 * Copies the shared content tables of namespace kvr into the object's own fields and, when given a
 * store, opens the save record. The copies are independent, so changing a field leaves the shared
 * table as it was.
 */
#include "state/sys_build_data.h"

#include <string>

#include "platform/services.h"

void SysBuildData::BuildbaseData(int state, plat::SaveStore* store) {
    // The kvr:: prefix is needed, since the bare name would mean the member itself.
    herobasedata = kvr::herobasedata;
    infolen = kvr::infolen;
    infoarr = kvr::infoarr;
    whitearr = kvr::whitearr;
    greenarr = kvr::greenarr;
    bluearr = kvr::bluearr;
    purparr = kvr::purparr;
    yellowarr = kvr::yellowarr;
    floormob = kvr::floormob;
    getarr = kvr::getarr;
    getthingarr = kvr::getthingarr;
    npcarr = kvr::npcarr;
    namearr = kvr::namearr;
    thingarr = kvr::thingarr;
    thingpricearr = kvr::thingpricearr;
    stonearr = kvr::stonearr;
    stonebgarr = kvr::stonebgarr;
    stonebuypricearr = kvr::stonebuypricearr;
    stonepricearr = kvr::stonepricearr;
    fuwenarr = kvr::fuwenarr;
    fuwencostarr = kvr::fuwencostarr;
    funwenhitarr = kvr::funwenhitarr;
    funwenhitarr2 = kvr::funwenhitarr2;
    statearr = kvr::statearr;
    bonustable = BuildRateData();
    equipids = BuildEquipData();
    tablesready = true;
    // Without a store, so keeps its earlier value, though the tables already count as ready.
    if (store) so = store->open(std::string(kvr::saveRecordName(state)));
}

kvr::BonusTable SysBuildData::BuildRateData() { return kvr::bonustable(); }

kvr::EquipIds SysBuildData::BuildEquipData() { return kvr::equipids(); }
