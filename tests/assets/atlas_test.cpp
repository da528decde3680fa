// Checks the generated atlases, loading picture and sounds against the manifest and the
// content tables.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "state/number_label.h"
#include "state/tables.h"
#include "tools/assetgen/manifest.h"

namespace fs = std::filesystem;

namespace {

struct Region {
    int x, y, w, h;
};

// ok turns true only after the XML has parsed and the PNG has been decoded, so a test must assert
// it before trusting the sizes.
struct Atlas {
    std::string imagePath;
    std::map<std::string, Region> regions;
    int pngW = 0, pngH = 0;
    bool ok = false;
};

Atlas loadAtlas(const std::string& lang) {
    Atlas a;
    pugi::xml_document doc;
    std::string xml = std::string(KVR_TEST_RES_DIR) + "/image" + lang + ".xml";
    if (!doc.load_file(xml.c_str())) return a;
    auto root = doc.child("TextureAtlas");
    a.imagePath = root.attribute("imagePath").as_string();
    // A missing attribute becomes -1, which the range check in PagesParseAndHoldEveryRegion then
    // reports. If a name occurs twice, the later entry replaces the earlier one.
    for (auto st : root.children("SubTexture"))
        a.regions[st.attribute("name").as_string()] =
            Region{st.attribute("x").as_int(-1), st.attribute("y").as_int(-1), st.attribute("width").as_int(-1),
                   st.attribute("height").as_int(-1)};
    std::string png = std::string(KVR_TEST_RES_DIR) + "/image" + lang + ".png";
    // The picture is decoded only for its real size. If that fails, the regions stay filled but ok
    // remains false.
    if (SDL_Surface* s = IMG_Load(png.c_str())) {
        a.pngW = s->w, a.pngH = s->h;
        SDL_FreeSurface(s);
        a.ok = true;
    }
    return a;
}

// Collects the rows of every "pictures*.tsv" in the manifest folder. Directory order is
// unspecified, so the files are sorted first; this keeps the row order stable, which matters
// because the size test compares only the first row of a repeated name. Warnings from the reader
// are dropped.
std::vector<ag::Entry> manifest() {
    std::vector<ag::Entry> rows;
    std::vector<std::string> warnings;
    std::vector<std::string> files;
    for (auto& de : fs::directory_iterator(KVR_TEST_MANIFEST_DIR)) {
        std::string fn = de.path().filename().string();
        if (fn.rfind("pictures", 0) == 0 && de.path().extension() == ".tsv") files.push_back(de.path().string());
    }
    std::sort(files.begin(), files.end());
    for (auto& f : files) ag::readManifest(f, rows, warnings);
    return rows;
}

// Loads both atlases once for the whole suite, since decoding the pages for each test would be
// slow. The tests share them and only read them. The pointers are null outside the span between
// SetUpTestSuite and TearDownTestSuite's deletes, so use both() inside a test body only.
class AtlasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        en_ = new Atlas(loadAtlas("EN"));
        cn_ = new Atlas(loadAtlas("CN"));
    }
    static void TearDownTestSuite() {
        delete en_;
        delete cn_;
    }
    static Atlas* en_;
    static Atlas* cn_;
    static std::vector<const Atlas*> both() { return {en_, cn_}; }
};
Atlas* AtlasTest::en_ = nullptr;
Atlas* AtlasTest::cn_ = nullptr;

TEST_F(AtlasTest, PagesParseAndHoldEveryRegion) {
    // The first pair fixes the element type, which is why the second can be a bare brace list.
    for (auto [atlas, lang] : {std::pair{en_, "EN"}, {cn_, "CN"}}) {
        SCOPED_TRACE(lang);
        ASSERT_TRUE(atlas->ok);
        EXPECT_EQ(atlas->imagePath, std::string("image") + lang + ".png");
        ASSERT_FALSE(atlas->regions.empty());
        EXPECT_LE(atlas->pngW, 4096);
        EXPECT_LE(atlas->pngH, 4096);
        int maxX = 0, maxY = 0;
        for (auto& [name, r] : atlas->regions) {
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0) << name;
            maxX = std::max(maxX, r.x + r.w), maxY = std::max(maxY, r.y + r.h);
        }
        // The page is exactly as wide as the widest shelf allows and as tall as its content.
        EXPECT_LE(maxX, atlas->pngW);
        // Height must match exactly, while width is only an upper bound: if the lowest region has
        // y 100 and h 50, the page must be 150 high.
        EXPECT_EQ(maxY, atlas->pngH);
    }
}

TEST_F(AtlasTest, RegionsDoNotOverlap) {
    for (const Atlas* atlas : both()) {
        std::vector<std::pair<std::string, Region>> v(atlas->regions.begin(), atlas->regions.end());
        // With the regions sorted by left edge, the inner loop can stop at the first one that
        // starts at or beyond the right edge of region i, as all later ones start no further left.
        // Only pairs that share some x range get the vertical comparison.
        std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.second.x < b.second.x; });
        for (size_t i = 0; i < v.size(); ++i)
            for (size_t j = i + 1; j < v.size() && v[j].second.x < v[i].second.x + v[i].second.w; ++j) {
                const Region &a = v[i].second, &b = v[j].second;
                // Edges are half-open, so touching is allowed: y 0 with h 10 and y 10 with h 10 do
                // not overlap, because 10 < 10 is false.
                bool overlap = a.y < b.y + b.h && b.y < a.y + a.h;
                EXPECT_FALSE(overlap) << v[i].first << " overlaps " << v[j].first;
            }
    }
}

TEST_F(AtlasTest, EveryManifestPictureIsInBothAtlasesWithItsSize) {
    auto rows = manifest();
    ASSERT_FALSE(rows.empty());
    std::set<std::string> seen;
    for (auto& e : rows) {
        // "loadingstagebg" is skipped before it reaches seen, so the reverse check below fails if
        // an atlas does contain it.
        if (e.name == "loadingstagebg" || !seen.insert(e.name).second) continue;
        for (const Atlas* atlas : both()) {
            auto it = atlas->regions.find(e.name);
            ASSERT_NE(it, atlas->regions.end()) << e.name << " missing (" << e.source << ")";
            EXPECT_EQ(it->second.w, e.w) << e.name;
            EXPECT_EQ(it->second.h, e.h) << e.name;
        }
    }
    // And nothing beyond the manifest and the glyph rule.
    for (auto& g : ag::glyphNames()) seen.insert(g);
    for (const Atlas* atlas : both())
        for (auto& [name, r] : atlas->regions) EXPECT_TRUE(seen.count(name)) << name << " is not in the manifest";
}

TEST_F(AtlasTest, EveryDigitGlyphExistsAndOneStyleSharesOneSize) {
    // Names are "text" + glyph + style over the whole range of both.
    const char* glyphs[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "%d", "%k", "%m"};
    // The empty string is a style too and gives names such as "text0". Thirteen glyphs in thirteen
    // styles make 169 names per atlas, and "%d", "%k" and "%m" are literal parts of them.
    const char* styles[] = {"c", "g", "b", "i", "t", "", "a", "e", "y", "o", "p", "u", "r"};
    for (const Atlas* atlas : both())
        for (auto* s : styles) {
            // The zero sets the size for its style; different styles may differ in size.
            auto first = atlas->regions.find(std::string("text0") + s);
            ASSERT_NE(first, atlas->regions.end()) << "text0" << s;
            for (auto* g : glyphs) {
                std::string name = std::string("text") + g + s;
                auto it = atlas->regions.find(name);
                ASSERT_NE(it, atlas->regions.end()) << name;
                EXPECT_EQ(it->second.w, first->second.w) << name;
                EXPECT_EQ(it->second.h, first->second.h) << name;
            }
        }
}

// The widest value a four-place label shows (999k, 1.2k, ...) must end inside its room:
// card numbers 38 units into a 58-unit card, stack counts 30 units into a 48-unit cell.
TEST_F(AtlasTest, FourPlaceLabelsFitWhereTheyStand) {
    struct Room {
        const char* style;
        double room;
    };
    // The rooms come to 20, 18, 20 and 20 units. Style "c" is used in two places, and the stack
    // count with 18 is the tighter one.
    const Room rooms[] = {{"c", 58 - 38}, {"c", 48 - 30}, {"r", 58 - 38}, {"a", 116 - 96}};
    for (const Atlas* atlas : both())
        for (const Room& r : rooms) {
            // An unknown picture counts as width 0 here; that every glyph exists is checked by the
            // test above.
            kvr::GlyphWidth width = [&](const std::string& pic) {
                auto it = atlas->regions.find(pic);
                return it == atlas->regions.end() ? 0.0 : double(it->second.w);
            };
            for (long long v : {7LL, 99LL, 999LL, 1234LL, 45678LL, 999999LL, 1234567LL}) {
                // Style "r" is tried with negative values, so its label has to fit the same room
                // with the number below zero. The std::string makes the comparison look at the
                // characters and not at the pointers.
                kvr::LabelLayout l =
                    kvr::layoutNumber(r.style == std::string("r") ? -v : v, std::nullopt, 2, r.style, 1, width);
                ASSERT_FALSE(l.places.empty());
                const auto& last = l.places.back();
                EXPECT_LE(last.x + width(last.picture), r.room) << r.style << " " << v;
                EXPECT_GE(l.places.front().x, -8) << r.style << " " << v;
            }
        }
}

TEST_F(AtlasTest, ContentTablePicturesExist) {
    std::vector<std::string> names;
    // emplace_back is needed because the tables hold string_view, which converts to std::string
    // only explicitly.
    auto add = [&](auto const& arr) {
        for (auto& n : arr) names.emplace_back(n);
    };
    add(kvr::thingarr), add(kvr::stonearr), add(kvr::stonebgarr), add(kvr::fuwenarr), add(kvr::statearr);
    add(kvr::whitearr), add(kvr::greenarr), add(kvr::bluearr), add(kvr::purparr), add(kvr::yellowarr);
    add(kvr::npcarr), add(kvr::namearr), add(kvr::townborders);
    for (auto& m : kvr::floormob) names.emplace_back(m), names.push_back(std::string(m) + "t");
    for (auto& th : kvr::floorthemes) add(th.borders);
    // Equipment pictures are a stem and an id: the card layer, its bag icon "a" and opened chest "b".
    const auto& ids = kvr::equipids();
    std::vector<std::string> equip;
    for (auto& v : ids.wepon)
        for (auto& id : v) equip.push_back("wepon" + id);
    for (auto& v : ids.minor)
        for (auto& id : v) equip.push_back("minor" + id);
    for (auto& id : ids.body) equip.push_back("body" + id);
    for (auto& id : ids.jewel) equip.push_back("chain" + id), equip.push_back("ring" + id);
    // Each equipment id stands for three pictures: a stem and id X must exist as X, Xa and Xb.
    // Faces are added separately below because they have just the one.
    for (auto& e : equip) names.push_back(e), names.push_back(e + "a"), names.push_back(e + "b");
    for (auto& id : ids.face) names.push_back("face" + id);
    for (auto set : {kvr::TileSet::A, kvr::TileSet::B, kvr::TileSet::C}) {
        // A tile number is plainFirst + 0..2 or rareFirst + 0..4, appended to the stem.
        const auto& rule = kvr::tilerule(set);
        auto tile = [&](int n) {
            std::string num = std::to_string(n);
            return std::string(rule.stem) + num;
        };
        for (int k = 0; k <= 2; ++k) names.push_back(tile(rule.plainFirst + k));
        for (int k = 0; k <= 4; ++k) names.push_back(tile(rule.rareFirst + k));
    }
    // Guards against empty tables, with which the loop below would pass without checking anything.
    ASSERT_GT(names.size(), 100u);
    for (const Atlas* atlas : both())
        for (auto& n : names) EXPECT_TRUE(atlas->regions.count(n)) << n;
}

// MPEG audio frame header: sync, then the frame length from bitrate and sample rate.
int mp3FrameLength(const unsigned char* h) {
    // A frame starts with eleven set bits: the whole first byte and the top three bits of the
    // second. The function reads three bytes, so the caller must make sure they exist.
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return -1;
    int version = (h[1] >> 3) & 3, layer = (h[1] >> 1) & 3;
    int brIndex = h[2] >> 4, srIndex = (h[2] >> 2) & 3, pad = (h[2] >> 1) & 1;
    // Rejecting these values also keeps the lookups below in bounds: the bitrate tables end at
    // index 14 and the sample rate table at index 2.
    if (layer != 1 || brIndex == 0 || brIndex == 15 || srIndex == 3 || version == 1) return -1; // layer III only
    static const int br1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int br2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int sr[] = {44100, 48000, 32000};
    bool mpeg1 = version == 3;
    int rate = sr[srIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    int kbps = mpeg1 ? br1[brIndex] : br2[brIndex];
    // Integer division drops the fraction and the padding bit adds one byte: MPEG-1 at 128 kbit/s
    // and 44100 Hz gives 18432000 / 44100 = 417, or 418 with padding.
    return (mpeg1 ? 144 : 72) * kbps * 1000 / rate + pad;
}

// Walks the file from frame to frame, each length leading to the next header. The first byte must
// already belong to a frame, so a file with a tag in front fails. A failed ASSERT leaves only this
// function, and the caller goes on with the next file.
void expectMp3(const fs::path& p) {
    SCOPED_TRACE(p.string());
    std::ifstream f(p, std::ios::binary);
    ASSERT_TRUE(f) << "missing";
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_GT(d.size(), 400u) << "too small to hold sound";
    // At least a run of consecutive valid frames from the start.
    size_t pos = 0;
    int frames = 0;
    while (pos + 4 <= d.size()) {
        int len = mp3FrameLength(&d[pos]);
        // Covers the -1 for a bad header and ends the walk at trailing data that is not a frame;
        // the 9/10 check below limits how much of that is accepted.
        if (len <= 4) break;
        pos += size_t(len), ++frames;
    }
    EXPECT_GE(frames, 3);
    EXPECT_GE(pos, d.size() * 9 / 10) << "frames stop early";
}

TEST(SoundFiles, EveryContentTableEffectAndMusicTrackIsARealMp3) {
    std::vector<std::string> paths;
    paths.reserve(kvr::soundeffects.size() + 6);
    for (auto& s : kvr::soundeffects) paths.emplace_back(s);
    for (auto* m : {"bgm", "bgm2", "boss", "fight1", "fight2", "fight3"})
        paths.push_back(std::string("res/sound/") + m + ".mp3");
    // 22 effects and 6 music tracks. Adding an effect to the table means raising both 28s.
    ASSERT_EQ(paths.size(), 28u);
    std::set<std::string> unique(paths.begin(), paths.end());
    EXPECT_EQ(unique.size(), 28u);
    for (auto& p : paths) {
        ASSERT_EQ(p.rfind("res/sound/", 0), 0u) << p;
        // 10 is the length of "res/sound/", which the line above has just confirmed as the prefix.
        std::string file = p.substr(10);
        expectMp3(fs::path(KVR_TEST_RES_DIR) / "sound" / file);
        expectMp3(fs::path(KVR_TEST_WEB_DIR) / file); // the web build's flat copy
    }
    // Music tracks loop for 20 to 40 seconds: at 64 kbit/s that is 160 to 320 kB.
    for (auto* m : {"bgm", "bgm2", "boss", "fight1", "fight2", "fight3"}) {
        auto size = fs::file_size(fs::path(KVR_TEST_RES_DIR) / "sound" / (std::string(m) + ".mp3"));
        EXPECT_GT(size, 150000u) << m;
        EXPECT_LT(size, 340000u) << m;
    }
}

// Decodes every sound with the mixer the game uses and checks length and level.
TEST(SoundFiles, DecodeToAudibleSoundOfTheRightLength) {
    // The dummy driver lets the test run on machines without sound hardware. It has to be set
    // before SDL_Init, which picks the driver.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_MP3);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // The mixer may open with other values than requested, so the duration is worked out from what
    // it reports.
    Mix_QuerySpec(&freq, &format, &channels);
    auto check = [&](const std::string& file, double minS, double maxS) {
        SCOPED_TRACE(file);
        Mix_Chunk* c = Mix_LoadWAV((fs::path(KVR_TEST_RES_DIR) / "sound" / file).string().c_str());
        ASSERT_NE(c, nullptr) << Mix_GetError();
        size_t n = c->alen / sizeof(int16_t);
        const int16_t* pcm = reinterpret_cast<const int16_t*>(c->abuf);
        // n counts the samples of all channels together: at 44100 Hz in stereo, 176400 bytes are
        // 88200 samples, which is 1 second.
        double seconds = double(n) / channels / freq, sum = 0;
        size_t clipped = 0;
        for (size_t i = 0; i < n; ++i) {
            sum += double(pcm[i]) * pcm[i];
            if (pcm[i] >= 32767 || pcm[i] <= -32768) ++clipped;
        }
        // The max avoids dividing by zero for an empty chunk. Dividing by 32768 scales the level
        // to 0..1, so the 0.01 limit is about 328 sample units.
        double rms = std::sqrt(sum / std::max<size_t>(n, 1)) / 32768.0;
        EXPECT_GE(seconds, minS);
        EXPECT_LE(seconds, maxS);
        EXPECT_GT(rms, 0.01) << "nearly silent";
        EXPECT_LT(double(clipped), n * 0.001 + 1) << "clips";
        Mix_FreeChunk(c);
    };
    for (auto& s : kvr::soundeffects) check(std::string(s).substr(10), 0.03, 2.0);
    for (auto* m : {"bgm", "bgm2", "boss", "fight1", "fight2", "fight3"}) check(std::string(m) + ".mp3", 20.0, 41.0);
    // Teardown runs in reverse order of the setup, after check has freed its chunks.
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST(LoadingPicture, ExistsInBothLayouts) {
    for (const auto& dir : {fs::path(KVR_TEST_RES_DIR), fs::path(KVR_TEST_WEB_DIR)}) {
        SDL_Surface* s = IMG_Load((dir / "loading.png").string().c_str());
        ASSERT_NE(s, nullptr) << dir;
        EXPECT_GT(s->w, 50);
        EXPECT_GT(s->h, 50);
        SDL_FreeSurface(s);
    }
    // The web folder needs its own copy of the atlas files; only their presence is tested here, as
    // the fixture loads the ones in the resource folder.
    for (auto* f : {"imageEN.png", "imageEN.xml", "imageCN.png", "imageCN.xml"})
        EXPECT_TRUE(fs::exists(fs::path(KVR_TEST_WEB_DIR) / f)) << f;
}

} // namespace
