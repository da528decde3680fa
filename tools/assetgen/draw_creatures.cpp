// Monsters, heroes and town people.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/draw.h"

namespace ag {

namespace {

constexpr float kPi = 3.14159265f;

// creature() switches on this value and has no default branch, so a new value added without its
// own case there would leave the layer empty.
enum class Body { Blob, Flyer, Quad, Biped, Serpent, Spider, Eye, Plant, Ghost, Dragon, Fish };

// A row serves two purposes: its fields feed the shared drawing code of its body shape, and its
// name is compared again inside creature(), weaponOf() and outfitOf() for details that belong to
// one kind. Renaming a row therefore silently drops its special parts, such as the mimic's single
// eye or the crab's claws.
struct Kind {
    const char* name;
    Body body;
    uint32_t colour;
    // Used as a real count only by plain blobs. Serpents merely test it for zero, which leaves the
    // worm eyeless, and the other bodies draw a fixed number whatever is written here.
    int eyes; // eye count
    uint32_t eyeCol;
    // A bit has an effect only where the body's case tests it: Hat is read for Spider bodies
    // alone, and Crown for the frog and for bipeds. Big and Small also set the picture's margin in
    // drawCreature().
    int extra; // bit flags below
};
// Each flag is a separate power of two, so rows can combine them with | and drawCreature() can add
// more from motif words. A new flag has to take the next free bit, 32768.
enum : int {
    Horns = 1,
    Ears = 2,
    Tail = 4,
    Teeth = 8,
    Wings = 16,
    Bony = 32,
    Hood = 64,
    Helm = 128,
    Spikes = 256,
    Shell = 512,
    Crown = 1024,
    Tusks = 2048,
    Big = 4096,
    Small = 8192,
    Hat = 16384
};

// What a biped holds; kinds of one body shape are told apart by it at cell size.
enum class Weapon { ByHash, None, Sword, Club, Axe, Bow, Sling, Fork, Hammer, Rock };

// Row order matters as well as content: kindFor() picks a row by position for a subject it does
// not know, so inserting, removing or moving rows changes the creature that such subjects get.
const Kind kKinds[] = {
    {"slime", Body::Blob, 0x58c848, 2, 0x101018, 0},
    {"jelly", Body::Blob, 0x48b0e8, 2, 0x101018, 0},
    {"mimic", Body::Blob, 0xa8642c, 1, 0xf0e040, Teeth},
    {"wisp", Body::Ghost, 0x88e8ff, 2, 0x1848a0, 0},
    {"ghost", Body::Ghost, 0xd8e0f0, 2, 0x202030, 0},
    {"bat", Body::Flyer, 0x6a4a8a, 2, 0xff4040, Ears | Teeth},
    {"bird", Body::Flyer, 0xd88838, 2, 0x101018, 0},
    {"harpy", Body::Flyer, 0xc87898, 2, 0x101018, Ears},
    {"rat", Body::Quad, 0x8a8490, 2, 0xff3030, Ears | Tail | Teeth},
    {"wolf", Body::Quad, 0x7a7c8c, 2, 0xf0d040, Ears | Tail | Teeth},
    {"boar", Body::Quad, 0x8a5a3a, 2, 0xff5030, Ears | Tusks},
    {"bear", Body::Quad, 0x6a4428, 2, 0x101018, Ears | Big},
    {"scorpion", Body::Spider, 0xc87830, 2, 0x101018, Tail | Shell},
    {"spider", Body::Spider, 0x4a3a5a, 6, 0xff3030, Teeth},
    {"beetle", Body::Spider, 0x3a8a6a, 2, 0xf0e040, Shell | Horns},
    {"crab", Body::Spider, 0xd85038, 2, 0x101018, Shell},
    {"snake", Body::Serpent, 0x58a040, 2, 0xf0d040, Teeth},
    {"worm", Body::Serpent, 0xd88888, 0, 0x101018, Teeth},
    {"eye", Body::Eye, 0xb04870, 1, 0x101018, 0},
    {"beholder", Body::Eye, 0x8a48b0, 1, 0x101018, Spikes},
    {"plant", Body::Plant, 0x58b040, 0, 0x101018, Teeth},
    {"mushroom", Body::Plant, 0xd04040, 2, 0x101018, 0},
    {"skeleton", Body::Biped, 0xe8e0d0, 2, 0xff3020, Bony},
    {"zombie", Body::Biped, 0x80a070, 2, 0xf0f060, 0},
    {"goblin", Body::Biped, 0x78b040, 2, 0xf0e040, Ears | Teeth},
    {"orc", Body::Biped, 0x6a9048, 2, 0xff4030, Tusks | Big},
    {"troll", Body::Biped, 0x5a8a80, 2, 0xf0d040, Tusks | Big | Ears},
    {"imp", Body::Biped, 0xd04838, 2, 0xf0f040, Horns | Tail | Wings},
    {"demon", Body::Biped, 0xa02828, 2, 0xffd020, Horns | Tail | Wings | Big},
    {"golem", Body::Biped, 0x8c8a84, 2, 0x40e0ff, Big | Spikes},
    {"knight", Body::Biped, 0x5a6070, 2, 0xff4020, Helm},
    {"mage", Body::Biped, 0x4a3a8a, 2, 0x60e0ff, Hood},
    {"cultist", Body::Biped, 0x7a2030, 2, 0xff3030, Hood},
    {"lich", Body::Biped, 0x403060, 2, 0x40ff80, Bony | Hood | Crown},
    {"darklord", Body::Biped, 0x281830, 2, 0xff2010, Horns | Helm | Big | Crown},
    {"dragon", Body::Dragon, 0xc03828, 2, 0xffe040, Horns | Wings | Tail | Teeth | Big},
    {"drake", Body::Dragon, 0x3a8a58, 2, 0xffe040, Horns | Wings | Tail},
    {"fish", Body::Fish, 0x4888c8, 1, 0x101018, Teeth},
    {"frog", Body::Blob, 0x68b038, 2, 0x101018, 0},
};

// Looks for an exact, case-sensitive name and otherwise lets the seed choose, so it yields a
// usable row for any subject. The result refers to the constant table; drawCreature() copies it
// before adding flags.
const Kind& kindFor(const std::string& s, uint32_t seed) {
    for (auto& k : kKinds)
        if (s == k.name) return k;
    // The remainder keeps the index inside the table and the choice repeatable for one seed. With
    // 39 rows, seed 80 gives 80 % 39 = 2, the mimic.
    return kKinds[seed % (sizeof(kKinds) / sizeof(kKinds[0]))];
}

// Eye with white, iris and a glint; `angry` adds a slanted brow.
void eye(Canvas& c, float x, float y, float r, Rgba iris, bool angry, bool glow) {
    // A glowing eye returns early, so `angry` has no effect on it and it gets neither the dark rim
    // nor a brow. The glint is kept at 0.8 pixels or more so that it does not vanish in small
    // pictures.
    if (glow) {
        c.fillCircle(x, y, r * 1.2f, withAlpha(iris, 80));
        c.fillCircle(x, y, r * 0.8f, iris);
        c.fillCircle(x - r * 0.25f, y - r * 0.25f, std::max(0.8f, r * 0.3f), hex(0xffffff));
        return;
    }
    c.fillCircle(x, y, r + 1, hex(0x140c18));
    c.fillCircle(x, y, r, hex(0xf8f8f0));
    c.fillCircle(x + r * 0.15f, y + r * 0.1f, r * 0.6f, iris);
    // Below a radius of 2.5 pixels the pupil would be under 0.75 pixels in radius, so small eyes
    // stay with the plain iris.
    if (r >= 2.5f) c.fillCircle(x + r * 0.15f, y + r * 0.1f, r * 0.3f, hex(0x080408));
    c.set(int(x - r * 0.3f), int(y - r * 0.4f), hex(0xffffff));
    // The brow runs from upper left to lower right, which looks like a frown only for the eye on
    // the picture's left. eyes() therefore draws the mirrored brow of the right eye itself.
    if (angry) c.line(x - r * 1.2f, y - r * 1.5f, x + r * 1.2f, y - r * 0.7f, std::max(1.0f, r * 0.45f), hex(0x140c18));
}

// Positions, spread and radius are in grid units and are converted here, whereas eye() takes
// pixels. One eye is enlarged by 1.4, two sit symmetrically around cx, and three or more form an
// arc of small glowing eyes.
void eyes(Canvas& c, const Frame& f, int n, float cx, float cy, float spread, float r, Rgba iris, bool angry,
          bool glow) {
    if (n <= 0) return;
    if (n == 1) {
        eye(c, f.x(cx), f.y(cy), f.d(r * 1.4f), iris, angry, glow);
        return;
    }
    if (n == 2) {
        eye(c, f.x(cx - spread), f.y(cy), f.d(r), iris, angry, glow);
        Canvas flip(c.w, c.h);
        // The right eye is asked for without a brow even when angry, because eye() can slant it
        // one way only; the mirrored line follows below.
        eye(c, f.x(cx + spread), f.y(cy), f.d(r), iris, false, glow);
        // The mirrored brow starts at the outer top corner and falls toward the nose, with the
        // same factors 1.2, 1.5, 0.7 and 0.45 as in eye(), so both sides must be changed together.
        // Glowing eyes are left out to match the left one, which has no brow either.
        if (angry && !glow)
            c.line(f.x(cx + spread) + f.d(r * 1.2f), f.y(cy) - f.d(r * 1.5f), f.x(cx + spread) - f.d(r * 1.2f),
                   f.y(cy) - f.d(r * 0.7f), std::max(1.0f, f.d(r * 0.45f)), hex(0x140c18));
        return;
    }
    for (int k = 0; k < n; ++k) {
        // Spreads the eyes over the upper half circle, taking the middle of n equal slices; y
        // grows downward, so these angles point up. For n = 6 they run from 195 to 345 degrees in
        // steps of 30.
        float a = kPi + kPi * (k + 0.5f) / n;
        eye(c, f.x(cx + std::cos(a) * spread * 1.3f), f.y(cy + 1 + std::sin(a) * spread * 0.5f + 1.5f), f.d(r * 0.6f),
            iris, false, true);
    }
}

// `w` is half the width of the mouth in grid units, and its height and teeth scale from it, so one
// routine serves the tiny biped mouth (1.8) and the mimic's wide one (7).
void mouth(Canvas& c, const Frame& f, float cx, float cy, float w, bool teeth) {
    c.fillEllipse(f.x(cx), f.y(cy), f.d(w), f.d(w * 0.45f), hex(0x3a0c18));
    if (teeth) {
        for (int k = 0; k < 3; ++k) {
            // Centres the three teeth at -0.6w, 0 and +0.6w. For the mimic, with cx = 16 and w =
            // 7, that is 11.8, 16 and 20.2. They hang point down from the upper lip.
            float x = cx - w * 0.6f + k * w * 0.6f;
            c.fillPoly({f.p(x - w * 0.18f, cy - w * 0.35f), f.p(x + w * 0.18f, cy - w * 0.35f), f.p(x, cy + w * 0.1f)},
                       hex(0xf8f8f0));
        }
    }
}

// `top` is a row near the horns' base, not their tip: the tips rise 6 units above it and lean 4
// units outside `spread`. Callers draw the horns before the head to hide the roots, or after a
// helm or hood to keep them visible.
void horns(Canvas& c, const Frame& f, float cx, float top, float spread, Rgba col) {
    partPoly(c, {f.p(cx - spread, top + 2), f.p(cx - spread - 4, top - 6), f.p(cx - spread + 2.5f, top + 1)}, col, 1);
    partPoly(c, {f.p(cx + spread, top + 2), f.p(cx + spread + 4, top - 6), f.p(cx + spread - 2.5f, top + 1)}, col, 1);
}

// Both wings come from one outline, mirrored by s around cx. The roots start 3 to 4 units from the
// centre, so the body has to be drawn afterwards to cover them. The notched rear edge uses span -
// 6, so a span near 10 or less would fold the outline.
void wings(Canvas& c, const Frame& f, float cx, float cy, float span, Rgba col) {
    for (int s : {-1, 1}) {
        partPoly(c,
                 {f.p(cx + s * 3, cy - 2), f.p(cx + s * span, cy - 8), f.p(cx + s * (span - 1), cy + 2),
                  f.p(cx + s * (span - 4), cy), f.p(cx + s * (span - 6), cy + 4), f.p(cx + s * 4, cy + 3)},
                 col);
    }
}

// Returns the creature on its own layer, drawn in a 32-unit grid.
Weapon weaponOf(const Kind& k, const Motif& m) {
    // A weapon named in the motif outranks the kind's own. The word "none" is a real choice that
    // leaves the hands empty, while a word that is not in this table falls through to the kind's
    // default below.
    static const std::pair<const char*, Weapon> words[] = {
        {"none", Weapon::None}, {"sword", Weapon::Sword},   {"club", Weapon::Club},
        {"axe", Weapon::Axe},   {"bow", Weapon::Bow},       {"sling", Weapon::Sling},
        {"fork", Weapon::Fork}, {"hammer", Weapon::Hammer}, {"rock", Weapon::Rock}};
    const std::string w = m.get("weapon");
    for (auto& [n, v] : words)
        if (w == n) return v;
    // Kinds that are missing here get ByHash, which creature() turns into a weapon from the seed.
    // The answer matters only for bipeds, and even there hooded kinds hold a staff and the zombie
    // holds nothing.
    static const std::pair<const char*, Weapon> byKind[] = {
        {"zombie", Weapon::None},  {"troll", Weapon::Rock}, {"orc", Weapon::Axe},      {"imp", Weapon::Fork},
        {"demon", Weapon::Hammer}, {"golem", Weapon::None}, {"knight", Weapon::Sword}, {"darklord", Weapon::Sword}};
    for (auto& [n, v] : byKind)
        if (std::string(k.name) == n) return v;
    return Weapon::ByHash;
}

// Own clothing of a biped kind, kept whatever colour word tints its skin.
Rgba outfitOf(const Kind& k, Rgba skin) {
    // These colours do not depend on `skin`, so a red orc still wears brown. For kinds not listed,
    // the clothes are a darker shade of the skin and follow its tint.
    static const std::pair<const char*, uint32_t> own[] = {
        {"zombie", 0x46507a}, {"orc", 0x7a4a28}, {"troll", 0x6a5030}, {"goblin", 0x8a6a3a}, {"demon", 0x2c2228}};
    for (auto& [n, v] : own)
        if (std::string(k.name) == n) return hex(v);
    return darker(skin, 0.25f);
}

// (hx, hy) is the hand, in grid units, and most weapons extend upward from it, toward smaller y.
// `tip` colours just the band on the hammer; creature() passes the kind's eye colour there.
void heldWeapon(Canvas& c, const Frame& f, Weapon w, float hx, float hy, Rgba tip) {
    switch (w) {
    case Weapon::Sword:
        partLine(c, f.x(hx), f.y(hy), f.x(hx + 1), f.y(hy - 14), f.d(1.8f), hex(0xc8d0dc), 1);
        // The crossguard is drawn after the blade so that it lies across it, one unit above the
        // hand.
        c.line(f.x(hx - 2), f.y(hy - 1), f.x(hx + 2), f.y(hy - 1), std::max(1.0f, f.d(1.2f)), hex(0xc89838));
        break;
    case Weapon::Club: partLine(c, f.x(hx), f.y(hy + 2), f.x(hx + 2), f.y(hy - 10), f.d(2.8f), hex(0x8a5a30), 1); break;
    case Weapon::Axe:
        partLine(c, f.x(hx), f.y(hy + 3), f.x(hx + 1), f.y(hy - 13), f.d(1.6f), hex(0x6a4020), 1);
        partPoly(c, {f.p(hx + 1, hy - 13), f.p(hx + 6.5f, hy - 15), f.p(hx + 6.5f, hy - 7), f.p(hx + 1, hy - 9)},
                 hex(0xb8c0cc), 1);
        break;
    case Weapon::Bow: {
        // A tall curved bow held out in front, with its string.
        const float bx = hx + 1;
        // Eight short segments of 0.3 radians approximate the curve from -1.2 to +1.2. The middle
        // of the bow bulges to bx + 1 while its ends sit near bx - 1.55, about 10.25 units above
        // and below the centre.
        for (int t = 0; t < 8; ++t) {
            const float a0 = -1.2f + t * 0.3f, a1 = a0 + 0.3f;
            partLine(c, f.x(bx + std::cos(a0) * 4 - 3), f.y(hy - 6 + std::sin(a0) * 11), f.x(bx + std::cos(a1) * 4 - 3),
                     f.y(hy - 6 + std::sin(a1) * 11), f.d(1.6f), hex(0x9a6a30), 1);
        }
        // The string joins the same end angles, -1.2 and 1.2, that the segments start and finish
        // with. If the range of the curve changes, these must change too or the string comes
        // loose.
        c.line(f.x(bx - 3 + std::cos(-1.2f) * 4), f.y(hy - 6 + std::sin(-1.2f) * 11), f.x(bx - 3 + std::cos(1.2f) * 4),
               f.y(hy - 6 + std::sin(1.2f) * 11), 1, hex(0xf0e8d0));
        break;
    }
    case Weapon::Sling:
        // A cord whirled above the head with a stone at its end.
        c.line(f.x(hx), f.y(hy), f.x(hx - 2), f.y(2), std::max(1.0f, f.d(0.8f)), hex(0xd8c8a0));
        // Rows 2 and 1 are fixed heights in the grid, not offsets from the hand, so the cord ends
        // above the head however low the hand is.
        c.line(f.x(hx - 2), f.y(2), f.x(hx - 8), f.y(1), std::max(1.0f, f.d(0.8f)), hex(0xd8c8a0));
        partEllipse(c, f.x(hx - 9.5f), f.y(1.8f), f.d(2.2f), f.d(2), hex(0x9c9890), 1);
        break;
    case Weapon::Fork:
        // With the usual hand row of 22 the shaft runs from row 27 up to row 6 and the tines end
        // at row 2, close to the top of the 32-unit grid.
        partLine(c, f.x(hx), f.y(hy + 5), f.x(hx), f.y(hy - 16), f.d(1.4f), hex(0x3a2a2a), 1);
        for (float dx : {-2.5f, 0.0f, 2.5f})
            partLine(c, f.x(hx + dx), f.y(hy - 16), f.x(hx + dx), f.y(hy - 20), f.d(1.2f), hex(0xe0d0b0), 1);
        c.line(f.x(hx - 2.5f), f.y(hy - 16), f.x(hx + 2.5f), f.y(hy - 16), std::max(1.0f, f.d(1.2f)), hex(0xe0d0b0));
        break;
    case Weapon::Hammer:
        partLine(c, f.x(hx), f.y(hy + 3), f.x(hx + 1), f.y(hy - 12), f.d(1.8f), hex(0x5a3a20), 1);
        partRound(c, int(f.x(hx - 4)), int(f.y(hy - 17)), int(f.d(10)), int(f.d(6)), 1, hex(0x5a5a64), 1);
        c.fillRect(int(f.x(hx - 3)), int(f.y(hy - 13)), int(f.d(8)), std::max(1, int(f.d(1))), withAlpha(tip, 220));
        break;
    // The centre is 5 units above the hand, so the stone rests on it. A troll's hand row of 27
    // puts the stone at row 22.
    case Weapon::Rock: partEllipse(c, f.x(hx), f.y(hy - 5), f.d(5.5f), f.d(4.5f), hex(0x8a8478), 1); break;
    // Nothing is drawn for either value. creature() replaces ByHash with a concrete choice before
    // it calls this function.
    case Weapon::None:
    case Weapon::ByHash: break;
    }
}

// Paints from back to front, so the order of the calls inside a case decides what covers what. `c`
// should be an empty layer, since auraAndCrown() later reads its alpha as the silhouette. `weapon`
// and `outfit` matter only for bipeds, and a null `outfit` means the kind's own clothes.
void creature(Canvas& c, const Frame& f, const Kind& k, Rgba col, uint32_t seed, bool elite, bool boss, Weapon weapon,
              const Rgba* outfit) {
    Dice d(seed);
    Rgba iris = hex(k.eyeCol);
    Rgba dark = darker(col, 0.35f), light = lighter(col, 0.3f);
    // An elite or boss short-circuits this test and makes no roll, so the later rolls (petal
    // colour, weapon by hash) come from a different place in the sequence. The same seed can
    // therefore give an ordinary monster and its elite different weapons.
    bool angry = elite || boss || d.chance(40);
    bool glow = (k.extra & Bony) || k.body == Body::Ghost;
    switch (k.body) {
    case Body::Blob: {
        bool frog = std::string(k.name) == "frog";
        // The outline is collected in a white mask and painted once, so shading and rim follow the
        // joined shape and not its separate parts. The white itself is not seen.
        Canvas m(c.w, c.h);
        m.fillEllipse(f.x(16), f.y(20), f.d(13), f.d(10), hex(0xffffff));
        m.fillRect(0, int(f.y(26)), c.w, c.h, Rgba{});
        // Added last because this base spans rows 22.5 to 28.5 and so crosses row 26, where the
        // transparent rectangle begins.
        m.fillEllipse(f.x(16), f.y(25.5f), f.d(13), f.d(3), hex(0xffffff));
        // The ground shadow goes on the canvas before the body is painted, so the body covers its
        // upper part. Its alpha of 80 also keeps it out of the silhouette that auraAndCrown()
        // takes.
        c.fillEllipse(f.x(16), f.y(28.5f), f.d(12), f.d(2), hex(0x000000, 80));
        c.paintShape(m, rampOf(col), std::max(1, int(f.d(2))));
        if (std::string(k.name) == "mimic") {
            c.fillRect(int(f.x(4)), int(f.y(19)), int(f.d(24)), std::max(1, int(f.d(1.5f))), hex(0xf0c040));
            mouth(c, f, 16, 22, 7, true);
            eyes(c, f, 1, 16, 14, 0, 2.5f, iris, true, true);
        } else {
            if (frog) {
                // On a frog the Crown bit means a fan of three coloured plumes, the middle one two
                // units higher, not a gold crown. They come before the eye bumps so that the bumps
                // overlap their lower ends.
                if (k.extra & Crown)
                    for (auto [dx, fc] : {std::pair{-4.0f, 0xe04040u}, {0.0f, 0xf0c040u}, {4.0f, 0x40c0e0u}})
                        partEllipse(c, f.x(16 + dx), f.y(6 - (dx == 0 ? 2 : 0)), f.d(1.8f), f.d(4.5f), hex(fc), 1);
                partEllipse(c, f.x(10), f.y(12), f.d(4), f.d(4), col, 1),
                    partEllipse(c, f.x(22), f.y(12), f.d(4), f.d(4), col, 1);
                // A spread of 6 around column 16 puts the eyes at columns 10 and 22, row 12, in
                // the centres of the two bumps just drawn; the numbers have to move together.
                eyes(c, f, 2, 16, 12, 6, 2.4f, iris, angry, false);
                c.line(f.x(10), f.y(21), f.x(22), f.y(21), std::max(1.0f, f.d(1)), dark);
            } else {
                eyes(c, f, k.eyes, 16, 18, 4.5f, 2.6f, iris, angry, false);
                mouth(c, f, 16, 23.5f, 2.5f, false);
                c.fillEllipse(f.x(10), f.y(14), f.d(2), f.d(1.2f), withAlpha(hex(0xffffff), 200));
            }
        }
        break;
    }
    case Body::Ghost: {
        Canvas m(c.w, c.h);
        if (std::string(k.name) == "wisp") {
            // A flame: round below, three tongues licking upward.
            m.fillEllipse(f.x(16), f.y(20), f.d(9), f.d(8), hex(0xffffff));
            m.fillPoly({f.p(7.5f, 19), f.p(10, 4), f.p(13, 12), f.p(16, 1), f.p(19, 12), f.p(22, 5), f.p(24.5f, 19)},
                       hex(0xffffff));
        } else {
            m.fillEllipse(f.x(16), f.y(13), f.d(10), f.d(10), hex(0xffffff));
            m.fillRect(int(f.x(6)), int(f.y(13)), int(f.d(20)), int(f.d(11)), hex(0xffffff));
            // Four circles give the hem its scallops. Their centres are 5 units apart, at 8.5,
            // 13.5, 18.5 and 23.5, and with a radius of 2.6 they just overlap, so no gap opens
            // between them.
            for (int kx = 0; kx < 4; ++kx) m.fillCircle(f.x(8.5f + kx * 5), f.y(24), f.d(2.6f), hex(0xffffff));
        }
        m.multiplyAlpha(1.0f);
        // The body is painted on a canvas of its own so that it can be faded as a whole to 88
        // percent. Eyes and mouth go straight onto `c` afterwards and stay opaque.
        Canvas g(c.w, c.h);
        g.paintShape(m, rampOf(col), std::max(1, int(f.d(2))));
        g.multiplyAlpha(0.88f);
        c.blit(g, 0, 0);
        // Sockets, irises and mouth are placed from this one row. It is lower for the wisp because
        // the mass of the flame lies lower than the ghost's round head.
        const float ey = std::string(k.name) == "wisp" ? 18 : 13;
        if (std::string(k.name) == "wisp")
            c.fillEllipse(f.x(16), f.y(21), f.d(5), f.d(4), withAlpha(hex(0xfff0a0), 200));
        c.fillEllipse(f.x(12), f.y(ey), f.d(2.5f), f.d(3.5f), hex(0x140c20));
        c.fillEllipse(f.x(20), f.y(ey), f.d(2.5f), f.d(3.5f), hex(0x140c20));
        c.fillCircle(f.x(12), f.y(ey), f.d(1), iris), c.fillCircle(f.x(20), f.y(ey), f.d(1), iris);
        c.fillEllipse(f.x(16), f.y(ey + 6.5f), f.d(2), f.d(2.5f), hex(0x140c20));
        break;
    }
    case Body::Flyer: {
        // Wings first, so that the body hides where they join.
        wings(c, f, 16, 14, 15, dark);
        partEllipse(c, f.x(16), f.y(16), f.d(7), f.d(7.5f), col);
        if (k.extra & Ears) {
            partPoly(c, {f.p(10.5f, 12), f.p(11, 4), f.p(14.5f, 10)}, col, 1);
            partPoly(c, {f.p(21.5f, 12), f.p(21, 4), f.p(17.5f, 10)}, col, 1);
        } else {
            // The Ears bit also decides about the beak: a flyer without ears gets one. Of the
            // table's flyers that is just the bird, and adding "ears" to its motif would replace
            // the beak.
            partPoly(c, {f.p(15, 18), f.p(17, 18), f.p(16, 22)}, hex(0xf0c040), 1);
        }
        eyes(c, f, 2, 16, 14.5f, 3, 1.9f, iris, angry, std::string(k.name) == "bat");
        if (k.extra & Teeth) {
            c.fillPoly({f.p(13.5f, 19), f.p(15, 19), f.p(14.2f, 21.5f)}, hex(0xffffff));
            c.fillPoly({f.p(17, 19), f.p(18.5f, 19), f.p(17.8f, 21.5f)}, hex(0xffffff));
        }
        c.line(f.x(14), f.y(23), f.x(13), f.y(26), std::max(1.0f, f.d(1)), dark);
        c.line(f.x(18), f.y(23), f.x(19), f.y(26), std::max(1.0f, f.d(1)), dark);
        break;
    }
    case Body::Quad: {
        bool big = k.extra & Big;
        // A big animal gets a rounder body, and further down shorter legs and a larger, higher
        // head. These are changes of proportion; the overall size comes from the frame's margin.
        float bx = 18, by = 18, brx = big ? 10 : 9, bry = big ? 7.5f : 6;
        if (k.extra & Tail) {
            if (std::string(k.name) == "rat") {
                for (int t = 0; t < 12; ++t)
                    c.fillCircle(f.x(26 + t * 0.4f), f.y(20 - std::sin(t * 0.5f) * 3 - t * 0.3f),
                                 std::max(0.8f, f.d(0.9f)), hex(0xe8a0a8));
            } else {
                partPoly(c, {f.p(26, 15), f.p(31, 10), f.p(30, 17), f.p(27, 19)}, dark, 1);
            }
        }
        // The legs go before the body, which hides their tops. The outer pair at columns 11 and 25
        // is dark and the inner pair at 15 and 21 has the body colour, so the four read as far and
        // near legs.
        for (float lx : {11.0f, 15.0f, 21.0f, 25.0f})
            partRound(c, int(f.x(lx - 1.5f)), int(f.y(by + 1)), std::max(2, int(f.d(3))), int(f.d(big ? 8 : 9)), 1,
                      lx < 13 || lx > 23 ? dark : col, 1);
        partEllipse(c, f.x(bx), f.y(by), f.d(brx), f.d(bry), col);
        c.fillEllipse(f.x(bx), f.y(by + bry * 0.5f), f.d(brx * 0.7f), f.d(bry * 0.35f), withAlpha(light, 150));
        // The animal faces left. Ears, muzzle, nose, eyes, teeth and tusks are offsets from this
        // head centre, so moving hx or hy moves the whole face.
        float hx = 9, hy = big ? 13 : 14, hr = big ? 6.5f : 5.5f;
        if (k.extra & Ears) {
            partPoly(c, {f.p(hx - 3, hy - 3), f.p(hx - 3.5f, hy - 9), f.p(hx, hy - 5)}, col, 1);
            partPoly(c, {f.p(hx + 2, hy - 4), f.p(hx + 4, hy - 9.5f), f.p(hx + 5, hy - 3)}, col, 1);
        }
        partEllipse(c, f.x(hx), f.y(hy), f.d(hr), f.d(hr * 0.9f), col);
        partEllipse(c, f.x(hx - 4), f.y(hy + 2), f.d(3.2f), f.d(2.4f), light, 1);
        c.fillCircle(f.x(hx - 6.5f), f.y(hy + 1.3f), std::max(1.0f, f.d(1)), hex(0x180c10));
        eyes(c, f, 2, hx, hy - 1.5f, 2.5f, 1.6f, iris, angry, false);
        if (k.extra & Teeth)
            c.fillPoly({f.p(hx - 5, hy + 4), f.p(hx - 3.5f, hy + 4), f.p(hx - 4.2f, hy + 6)}, hex(0xffffff));
        if (k.extra & Tusks) {
            partPoly(c, {f.p(hx - 5, hy + 3), f.p(hx - 3.5f, hy + 3), f.p(hx - 6, hy - 1.5f)}, hex(0xf8f0d8), 1);
        }
        break;
    }
    case Body::Spider: {
        bool shell = k.extra & Shell;
        // The number of legs on each side for the shared loop below. The beetle draws its own
        // stubs and then sets this to 0 to skip that loop.
        int legs = std::string(k.name) == "spider" ? 4 : 3;
        if (std::string(k.name) == "beetle") {
            // Short stubby legs under a big shell: nothing like a spider's.
            for (int s : {-1, 1})
                for (int l = 0; l < 3; ++l)
                    partLine(c, f.x(16 + s * 7), f.y(15 + l * 4.5f), f.x(16 + s * 11.5f), f.y(17 + l * 5), f.d(2), dark,
                             1);
            legs = 0;
        }
        for (int s : {-1, 1})
            for (int l = 0; l < legs; ++l) {
                float ly = 15 + l * 3.5f;
                // A leg has two segments, from hip to raised knee and from knee to foot. For the
                // first right leg (s = 1, l = 0) the hip is (16, 15), the knee (24, 10) and the
                // foot (28, 24). The hips lie on the centre line and are covered by the body drawn
                // later.
                float kx = 16 + s * (8 + l), ky = ly - 5 + l;
                partLine(c, f.x(16), f.y(ly), f.x(kx), f.y(ky), f.d(1.8f), dark, 1);
                partLine(c, f.x(kx), f.y(ky), f.x(16 + s * (12 + l * 0.8f)), f.y(ly + 9), f.d(1.6f), dark, 1);
            }
        if (std::string(k.name) == "crab" || std::string(k.name) == "scorpion") {
            for (int s : {-1, 1}) {
                partEllipse(c, f.x(16 + s * 11), f.y(8), f.d(4), f.d(3.5f), col, 1);
                c.fillPoly({f.p(16 + s * 11, 8), f.p(16 + s * 15.5f, 5), f.p(16 + s * 14, 9)}, Rgba{});
            }
        }
        if (std::string(k.name) == "scorpion") {
            // Five beads climb from (16, 26) to (24.8, 10), where the sting is attached. The
            // abdomen comes afterwards and overlaps the root of the tail.
            for (int t = 0; t < 5; ++t)
                partEllipse(c, f.x(16 + t * 2.2f), f.y(26 - t * 4), f.d(2.5f), f.d(2.5f), col, 1);
            partPoly(c, {f.p(25, 7), f.p(28, 3), f.p(27, 9)}, hex(0xf0e8d0), 1);
        }
        const bool beetle = std::string(k.name) == "beetle";
        // Big widens only the abdomen in this body; legs, claws and head keep their size. A big
        // beetle's radius goes from 10 to 12 units.
        const float big = (k.extra & Big) ? 1.2f : 1.0f;
        partEllipse(c, f.x(16), f.y(19), f.d((shell ? (beetle ? 10 : 9) : 8) * big),
                    f.d((shell ? (beetle ? 10 : 8) : 7.5f) * big), col);
        if (shell) c.line(f.x(16), f.y(12), f.x(16), f.y(beetle ? 29 : 26), std::max(1.0f, f.d(1)), darker(col, 0.5f));
        if (beetle) c.fillEllipse(f.x(12), f.y(15), f.d(2.5f), f.d(4), withAlpha(lighter(col, 0.5f), 170));
        partEllipse(c, f.x(16), f.y(11.5f), f.d(5), f.d(4), shell ? dark : col);
        // For this body the Horns bit means one central spike rising from the head, not the pair
        // drawn by horns(). The beetle's reaches two units higher.
        if (k.extra & Horns)
            partPoly(c, {f.p(14.5f, 9), f.p(17.5f, 9), f.p(16, beetle ? 0 : 2)},
                     beetle ? hex(0xd8c8a0) : darker(col, 0.2f), 1);
        // The hat's tip is at row -1, just above the 32-unit grid, so it relies on the margin that
        // drawCreature() leaves around the frame.
        if (k.extra & Hat) {
            partPoly(c, {f.p(9, 9), f.p(23, 9), f.p(17, 7), f.p(19, -1), f.p(14, 7)}, hex(0x2a1a3a), 1);
            c.fillRect(int(f.x(13.5f)), int(f.y(6.5f)), int(f.d(5)), std::max(1, int(f.d(1))), hex(0xe0b030));
        }
        if (std::string(k.name) == "spider") {
            c.fillCircle(f.x(16), f.y(20), f.d(2.5f), hex(0xd03030));
            eyes(c, f, 6, 16, 10.5f, 2.5f, 1.6f, iris, false, true);
        } else {
            eyes(c, f, 2, 16, 11, 2.2f, 1.4f, iris, angry, false);
        }
        break;
    }
    case Body::Serpent: {
        // Fifteen overlapping beads run from the thin end near the head (t = 14, about (9, 17),
        // radius 2.8) to the thick end at the lower right (t = 0, (24, 27), radius 4.5). Counting
        // down lays the thicker beads over the thinner ones, and darkening every third makes the
        // bands.
        for (int t = 14; t >= 0; --t) {
            float x = 24 - t * 1.1f + std::sin(t * 0.6f) * 0.5f, y = 27 - t * 0.6f + std::sin(t * 0.7f) * 4;
            float r = 4.5f - t * 0.12f;
            Rgba cc = t % 3 == 0 ? dark : col;
            partEllipse(c, f.x(x), f.y(y), f.d(r), f.d(r * 0.8f), cc, 1);
        }
        float hx = 12, hy = 10;
        partEllipse(c, f.x(hx), f.y(hy), f.d(6.5f), f.d(5), col);
        if (k.eyes) eyes(c, f, 2, hx - 1, hy - 1, 2.8f, 1.5f, iris, angry, false);
        if (std::string(k.name) == "worm") {
            c.fillCircle(f.x(hx - 2), f.y(hy + 1), f.d(3), hex(0x3a0c18));
            // Six teeth, 60 degrees apart, sit on a circle of 2.5 units just inside the rim of the
            // round mouth, whose radius is 3.
            for (int t = 0; t < 6; ++t) {
                float a = t * kPi / 3;
                c.fillCircle(f.x(hx - 2 + std::cos(a) * 2.5f), f.y(hy + 1 + std::sin(a) * 2.5f),
                             std::max(0.8f, f.d(0.7f)), hex(0xffffff));
            }
        } else {
            c.line(f.x(hx - 6), f.y(hy + 2), f.x(hx - 9), f.y(hy + 2), 1, hex(0xe03040));
            c.line(f.x(hx - 9), f.y(hy + 2), f.x(hx - 10), f.y(hy + 1), 1, hex(0xe03040));
            c.line(f.x(hx - 9), f.y(hy + 2), f.x(hx - 10), f.y(hy + 3), 1, hex(0xe03040));
        }
        break;
    }
    case Body::Eye: {
        // Five wavy strands of shrinking beads, radius 1.6 down to 0.8. They come before the
        // eyeball, which hides most of their upper ends, so they seem to hang from it.
        for (int t = 0; t < 5; ++t) {
            float x = 8 + t * 4;
            for (int s = 0; s < 5; ++s)
                c.fillCircle(f.x(static_cast<float>(x + std::sin(s + t) * 1.5f)), f.y(22 + s * 1.8f),
                             f.d(1.6f - s * 0.2f), dark);
        }
        if (k.extra & Spikes)
            for (int s = 0; s < 5; ++s) {
                // Five stalks fan over the top from -162 to -18 degrees in steps of 36. They start
                // at radius 10, inside the eyeball drawn next, so no gap shows at their base.
                float a = -kPi * 0.9f + s * kPi * 0.2f;
                partLine(c, f.x(16 + std::cos(a) * 10), f.y(15 + std::sin(a) * 10), f.x(16 + std::cos(a) * 14),
                         f.y(15 + std::sin(a) * 14), f.d(1.5f), dark, 1);
                c.fillCircle(f.x(16 + std::cos(a) * 14.5f), f.y(15 + std::sin(a) * 14.5f), f.d(1.6f), hex(0xf0f0e0));
            }
        partEllipse(c, f.x(16), f.y(15), f.d(11), f.d(10.5f), col);
        c.fillCircle(f.x(16), f.y(15), f.d(7), hex(0x140c18));
        c.fillCircle(f.x(16), f.y(15), f.d(6.2f), hex(0xf8f4ec));
        // The near-black eye colour that many table rows share would merge with the pupil here, so
        // it is replaced by red. Any other eye colour is used as it is.
        c.fillCircle(f.x(16.5f), f.y(15.5f), f.d(3.6f), iris == hex(0x101018) ? hex(0xd03030) : iris);
        c.fillCircle(f.x(16.5f), f.y(15.5f), f.d(1.8f), hex(0x080408));
        c.fillCircle(f.x(14), f.y(12.5f), std::max(1.0f, f.d(1.1f)), hex(0xffffff));
        for (int v = 0; v < 3; ++v)
            c.line(f.x(10 + v), f.y(13 + v * 2), f.x(12 + v), f.y(14 + v * 2), 1, hex(0xd04040, 180));
        break;
    }
    case Body::Plant: {
        bool shroom = std::string(k.name) == "mushroom";
        if (shroom) {
            // The stalk is painted before the cap and begins at row 14, above the cap's lower edge
            // at row 15, so that the two join without a gap.
            partRound(c, int(f.x(10)), int(f.y(14)), int(f.d(12)), int(f.d(14)), int(f.d(4)), hex(0xf0e0c8));
            Canvas m(c.w, c.h);
            m.fillEllipse(f.x(16), f.y(14), f.d(14), f.d(10), hex(0xffffff));
            m.fillRect(0, int(f.y(15)), c.w, c.h, Rgba{});
            c.paintShape(m, rampOf(col), std::max(1, int(f.d(2))));
            for (auto [x, y] : {std::pair{10.f, 9.f}, {17.f, 6.f}, {23.f, 10.f}, {14.f, 12.f}})
                c.fillCircle(f.x(x), f.y(y), f.d(1.6f), hex(0xfff8f0));
            eyes(c, f, 2, 16, 19.5f, 3, 1.6f, iris, angry, false);
            mouth(c, f, 16, 24, 2, false);
        } else {
            partLine(c, f.x(16), f.y(30), f.x(16), f.y(16), f.d(3), hex(0x3a7028), 1);
            partPoly(c, {f.p(16, 26), f.p(6, 22), f.p(4, 27), f.p(14, 29)}, hex(0x48a038), 1);
            partPoly(c, {f.p(16, 24), f.p(26, 20), f.p(28, 25), f.p(18, 27)}, hex(0x48a038), 1);
            Rgba petal = d.chance(50) ? hex(0xe05080) : hex(0xe0a030);
            // Six petals at 60-degree steps, 7 units from the flower's centre. The head of radius
            // 6.5 is painted over their inner halves.
            for (int p = 0; p < 6; ++p) {
                float a = p * kPi / 3;
                partEllipse(c, f.x(16 + std::cos(a) * 7), f.y(11 + std::sin(a) * 7), f.d(4), f.d(4), petal, 1);
            }
            partEllipse(c, f.x(16), f.y(11), f.d(6.5f), f.d(6.5f), col);
            mouth(c, f, 16, 12, 4.5f, true);
            eyes(c, f, 2, 16, 7.5f, 2.8f, 1.3f, hex(0xf0e040), true, true);
        }
        break;
    }
    // This case tests no flag bits, and neither do Ghost, Plant and Fish: the wings, tail and
    // horns here are fixed parts. For these bodies motif words such as "crown" change nothing,
    // while "big" and "small" still act through the margin.
    case Body::Dragon: {
        wings(c, f, 18, 12, 15, dark);
        partPoly(c, {f.p(24, 21), f.p(31, 27), f.p(30, 20)}, col, 1);
        for (float lx : {12.0f, 22.0f})
            partRound(c, int(f.x(lx - 2)), int(f.y(22)), int(f.d(4)), int(f.d(8)), 1, dark, 1);
        // The animal faces left and is built from the far parts to the near ones: wings, tail and
        // legs, then the body over their roots, then neck, head and snout.
        partEllipse(c, f.x(17), f.y(21), f.d(9), f.d(6.5f), col);
        c.fillEllipse(f.x(17), f.y(23), f.d(6), f.d(3.5f), withAlpha(hex(0xf0d090), 200));
        partLine(c, f.x(13), f.y(18), f.x(10), f.y(11), f.d(4), col, 1);
        partEllipse(c, f.x(9), f.y(9), f.d(5.5f), f.d(4.5f), col);
        partEllipse(c, f.x(5), f.y(10.5f), f.d(3), f.d(2.2f), col, 1);
        horns(c, f, 9, 5.5f, 2.5f, hex(0xf0e8d0));
        eyes(c, f, 2, 9, 8.5f, 2, 1.3f, iris, true, true);
        c.fillPoly({f.p(3.5f, 12), f.p(5, 12), f.p(4.2f, 13.8f)}, hex(0xffffff));
        break;
    }
    case Body::Fish: {
        partPoly(c, {f.p(22, 16), f.p(30, 8), f.p(30, 24)}, dark);
        partPoly(c, {f.p(12, 8), f.p(18, 4), f.p(20, 10)}, dark, 1);
        partEllipse(c, f.x(14), f.y(16), f.d(11), f.d(7.5f), col);
        // The fish is seen from the side, so it calls eye() directly for a single eye, without the
        // 1.4 enlargement that eyes() gives to a lone one.
        eye(c, f.x(8), f.y(13.5f), f.d(2.4f), iris, angry, false);
        mouth(c, f, 4.5f, 18, 2.5f, true);
        break;
    }
    case Body::Biped: {
        bool big = k.extra & Big, bony = k.extra & Bony;
        // Big bipeds are widened by 15 percent at legs, arms and torso, but the rows stay the
        // same, so heads, hands and belts remain at their usual heights.
        float sw = big ? 1.15f : 1.0f;
        const bool zombie = std::string(k.name) == "zombie", troll = std::string(k.name) == "troll";
        // The motif's colour lands on different parts: for hooded kinds `col` is the robe and the
        // skin is a fixed tone, for the others `col` is the skin and the clothes come from
        // `outfit` or outfitOf(). An outfit passed for a hooded kind is therefore ignored.
        Rgba cloth = (k.extra & Hood) ? col : outfit ? *outfit : outfitOf(k, col);
        Rgba skin = (k.extra & Hood) ? hex(bony ? 0xe8e0d0 : 0xd8b8a0) : col;
        if (std::string(k.name) == "lich") skin = hex(0xe0dcc8);
        if (k.extra & Wings) wings(c, f, 16, 14, 15, darker(col, 0.4f));
        if (k.extra & Tail) partPoly(c, {f.p(20, 24), f.p(28, 27), f.p(30, 22), f.p(27, 25)}, col, 1);
        // Legs.
        if (bony) {
            partLine(c, f.x(13), f.y(23), f.x(12.5f), f.y(30), f.d(2), skin, 1);
            partLine(c, f.x(19), f.y(23), f.x(19.5f), f.y(30), f.d(2), skin, 1);
        } else {
            partRound(c, int(f.x(11)), int(f.y(22)), int(f.d(4.5f * sw)), int(f.d(8.5f)), 1, darker(cloth, 0.2f), 1);
            // The left edge is worked out from a right edge that stays at 25.5. At sw = 1.15 the
            // leg is 5.175 wide and starts at 20.325, so a wider leg grows inward.
            partRound(c, int(f.x(21 - 4.5f * sw + 4.5f)), int(f.y(22)), int(f.d(4.5f * sw)), int(f.d(8.5f)), 1,
                      darker(cloth, 0.2f), 1);
        }
        // Arms: a zombie reaches forward, a troll's hang to its knees.
        const Rgba arm = bony || troll ? skin : cloth;
        if (zombie) {
            for (float ay : {13.5f, 16.5f}) {
                partLine(c, f.x(16 - 5), f.y(ay), f.x(2.5f), f.y(ay + 1), f.d(3), cloth, 1);
                partEllipse(c, f.x(2), f.y(ay + 1), f.d(2), f.d(1.8f), skin, 1);
            }
        } else {
            // The row where the arms end. The weapon code at the end of this case repeats the same
            // 27 or 22 as its hand height, so a change here has to be made there as well.
            const float reach = troll ? 27 : 22;
            partLine(c, f.x(16 - 7 * sw), f.y(14), f.x(16 - 9.5f * sw), f.y(reach), f.d(bony ? 2 : 3.5f * sw), arm, 1);
            partLine(c, f.x(16 + 7 * sw), f.y(14), f.x(16 + 9.5f * sw), f.y(reach), f.d(bony ? 2 : 3.5f * sw), arm, 1);
            partEllipse(c, f.x(16 - 9.5f * sw), f.y(reach + 1), f.d(troll ? 2.8f : 2), f.d(troll ? 2.8f : 2), skin, 1);
            partEllipse(c, f.x(16 + 9.5f * sw), f.y(reach + 1), f.d(troll ? 2.8f : 2), f.d(troll ? 2.8f : 2), skin, 1);
        }
        // Torso.
        if (bony && !(k.extra & Hood)) {
            // Spine and ribs appear only without a hood. A hooded bony kind such as the lich takes
            // the robe branch below and shows its bones just at the legs and hands.
            partRound(c, int(f.x(13.5f)), int(f.y(13)), int(f.d(5)), int(f.d(10)), 1, skin, 1);
            for (int r = 0; r < 3; ++r)
                c.line(f.x(11.5f), f.y(15 + r * 2.5f), f.x(20.5f), f.y(15 + r * 2.5f), std::max(1.0f, f.d(1)), skin);
        } else if (k.extra & Hood) {
            // The robe widens down to row 29 and so covers nearly the whole length of the legs
            // drawn earlier.
            partPoly(c, {f.p(11, 12), f.p(21, 12), f.p(24, 29), f.p(8, 29)}, cloth);
            c.line(f.x(16), f.y(14), f.x(16), f.y(29), std::max(1.0f, f.d(1)), hex(0xf0c040));
        } else {
            partRound(c, int(f.x(16 - 7 * sw)), int(f.y(12)), int(f.d(14 * sw)), int(f.d(12)), int(f.d(3)),
                      troll ? skin : cloth);
            c.fillRect(int(f.x(16 - 7 * sw)), int(f.y(21)), int(f.d(14 * sw)), std::max(1, int(f.d(1.5f))),
                       hex(0x5a3418));
            // A troll's chest is bare skin, so its clothing is reduced to this loincloth directly
            // under the belt.
            if (troll) c.fillRect(int(f.x(16 - 7 * sw)), int(f.y(22)), int(f.d(14 * sw)), int(f.d(3)), cloth);
            if (std::string(k.name) == "demon")
                for (int r = 0; r < 3; ++r)
                    c.line(f.x(12 + r * 2.5f), f.y(14 + r * 2), f.x(14 + r * 2.5f), f.y(19 - r),
                           std::max(1.0f, f.d(0.9f)), hex(0xff9020));
            // Reached only by bipeds with neither a robe nor a bare rib cage, so Spikes added to a
            // mage or skeleton would not show.
            if (k.extra & Spikes)
                for (int s : {-1, 1})
                    partPoly(c, {f.p(16 + s * 5, 12.5f), f.p(16 + s * 10, 8), f.p(16 + s * 8, 14)}, hex(0xb0aca0), 1);
        }
        // Head.
        float hy = 8, hr = big ? 6 : 5.5f;
        if (k.extra & Ears) {
            partPoly(c, {f.p(12, hy), f.p(6, hy - 3), f.p(12, hy + 2.5f)}, skin, 1);
            partPoly(c, {f.p(20, hy), f.p(26, hy - 3), f.p(20, hy + 2.5f)}, skin, 1);
        }
        // Drawn before the head so that the skull covers the roots. A helm or hood is painted over
        // the same area later, which is why both branches draw the horns once more.
        if (k.extra & Horns) horns(c, f, 16, hy - 3, 3.5f, hex(0xf0e8d0));
        partEllipse(c, f.x(16), f.y(hy), f.d(hr), f.d(hr), skin);
        // The helm is tested before the hood, so a kind with both bits wears the helm on its head
        // and still keeps the robe and staff of the hooded kinds.
        if (k.extra & Helm) {
            Canvas m(c.w, c.h);
            m.fillEllipse(f.x(16), f.y(hy), f.d(hr + 0.8f), f.d(hr + 0.8f), hex(0xffffff));
            c.paintShape(m, rampOf(std::string(k.name) == "darklord" ? hex(0x3a2a48) : hex(0x8c94a4)),
                         std::max(1, int(f.d(1.5f))));
            // The slit is painted on the finished helm and the eyes are two dots of iris colour
            // inside it. eyes() is not used, so no white and no brow appear.
            c.fillRect(int(f.x(11.5f)), int(f.y(hy - 1)), int(f.d(9)), std::max(2, int(f.d(2.5f))), hex(0x100810));
            c.fillCircle(f.x(14), f.y(hy), std::max(1.0f, f.d(0.9f)), iris);
            c.fillCircle(f.x(18), f.y(hy), std::max(1.0f, f.d(0.9f)), iris);
            if (k.extra & Horns) horns(c, f, 16, hy - 3, 3.5f, hex(0xf0e8d0));
        } else if (k.extra & Hood) {
            Canvas m(c.w, c.h);
            // A triangle for the peak and an ellipse for the cowl are joined in one mask, so they
            // share a single outline.
            m.fillPoly({f.p(16, hy - hr - 4), f.p(16 + hr + 2, hy + hr), f.p(16 - hr - 2, hy + hr)}, hex(0xffffff));
            m.fillEllipse(f.x(16), f.y(hy + 1), f.d(hr + 1.5f), f.d(hr + 0.5f), hex(0xffffff));
            c.paintShape(m, rampOf(cloth), std::max(1, int(f.d(1.5f))));
            // The dark opening replaces the face, and the two glowing eyes are what remains
            // visible. A hooded kind's skin colour is thus not seen on its head.
            c.fillEllipse(f.x(16), f.y(hy + 1.5f), f.d(hr - 1.2f), f.d(hr - 1.5f), hex(0x100818));
            eyes(c, f, 2, 16, hy + 1, 2.2f, 1.2f, iris, false, true);
            if (k.extra & Horns) horns(c, f, 16, hy - 1, 5, hex(0x3a2018)); // through the hood
        } else {
            eyes(c, f, 2, 16, hy - 0.5f, 2.5f, 1.5f, iris, angry, glow);
            if (bony) {
                c.fillPoly({f.p(15.2f, hy + 2), f.p(16.8f, hy + 2), f.p(16, hy + 3.2f)}, hex(0x2a2020));
                for (int t = 0; t < 4; ++t)
                    c.fillRect(int(f.x(13.5f + t * 1.4f)), int(f.y(hy + 3.6f)), std::max(1, int(f.d(0.8f))),
                               std::max(1, int(f.d(1.5f))), hex(0x2a2020));
            } else {
                mouth(c, f, 16, hy + 3, 1.8f, k.extra & Teeth);
            }
            if (k.extra & Tusks) {
                c.fillPoly({f.p(13, hy + 3.5f), f.p(14.2f, hy + 3.5f), f.p(13.3f, hy + 0.8f)}, hex(0xf8f0d8));
                c.fillPoly({f.p(17.8f, hy + 3.5f), f.p(19, hy + 3.5f), f.p(18.7f, hy + 0.8f)}, hex(0xf8f0d8));
            }
            if (std::string(k.name) == "zombie")
                c.fillRect(int(f.x(12)), int(f.y(hy - 4)), int(f.d(3)), std::max(1, int(f.d(1.5f))), hex(0x5a2020));
        }
        // Drawn after helm and hood so that the crown sits on top of either. Its points are
        // measured from the top of the bare head, hy - hr, and the middle one is the highest.
        if (k.extra & Crown) {
            partPoly(c,
                     {f.p(12, hy - hr + 0.5f), f.p(12, hy - hr - 4), f.p(14, hy - hr - 2), f.p(16, hy - hr - 5),
                      f.p(18, hy - hr - 2), f.p(20, hy - hr - 4), f.p(20, hy - hr + 0.5f)},
                     hex(0xf0c040), 1);
        }
        // A held weapon: the kind's own, else sword, staff or club by the hash.
        int w = d.range(0, 2);
        // The same column as the right hand drawn above, 25.5 for normal width and 26.925 for big
        // kinds, so that the weapon meets the hand.
        float hx2 = 16 + 9.5f * sw;
        // Hooded kinds get a staff with an orb in their eye colour, whatever weapon was asked for.
        if (k.extra & Hood) {
            partLine(c, f.x(hx2), f.y(4), f.x(hx2), f.y(30), f.d(1.8f), hex(0x6a4020), 1);
            partEllipse(c, f.x(hx2), f.y(4), f.d(2.2f), f.d(2.2f), iris, 1);
        } else if (!zombie) {
            // The roll in `w` turns into 0 sword, 1 club, 2 empty hands. It was made even if a
            // weapon is already fixed, and in that case it is simply not used.
            if (weapon == Weapon::ByHash) weapon = w == 0 ? Weapon::Sword : w == 1 ? Weapon::Club : Weapon::None;
            heldWeapon(c, f, weapon, hx2, troll ? 27 : 22, iris);
        }
        break;
    }
    }
}

// Puts a coloured halo behind the creature and replaces `c` with the result. `c` must hold the
// creature alone on a transparent background: anything opaque on it would become part of the
// silhouette and get a halo too. If both flags are set, the boss colours are used.
void auraAndCrown(Canvas& c, const Frame& f, bool elite, bool boss) {
    if (!elite && !boss) return;
    Canvas glow = c;
    // Reduces the picture to a flat silhouette. The threshold of 128 drops faint pixels such as a
    // blob's ground shadow (alpha 80) but keeps the ghost, whose body is faded to about 224 of
    // 255.
    for (auto& p : glow.px) p = p.a >= 128 ? hex(boss ? 0xff5020 : 0xb060ff, 255) : Rgba{};
    Canvas ring(c.w, c.h);
    ring.blit(glow, 0, 0);
    ring.outline(hex(boss ? 0xffa030 : 0xc080ff), std::max(1, int(f.d(1.2f))));
    // Gives the silhouette and its outline one common alpha. The silhouette part is removed again
    // in the next loop, leaving a half-transparent rim.
    for (auto& p : ring.px)
        if (p.a) p.a = 150;
    // Keep only the halo: clear pixels covered by the creature.
    for (size_t i = 0; i < ring.px.size(); ++i)
        if (glow.px[i].a) ring.px[i] = Rgba{};
    // The halo goes down first and the untouched creature on top, so the faint pixels that the
    // silhouette left out are still present in the result.
    Canvas out(c.w, c.h);
    out.blit(ring, 0, 0);
    out.blit(c, 0, 0);
    c = out;
}

} // namespace

// ---- heroes and town people ----

namespace {

// Describes a person once so that head() and body() agree on it. lookFor() fills it by position,
// so new or reordered fields must be matched in its initialiser.
struct Look {
    Rgba skin, hair, cloth, trim, hat;
    // Selects the branch in head(). A value without a case there, 0 included, means a bare head
    // with hair.
    int hatStyle; // 0 none, 1 helmet, 2 full helm, 3 pointy hat, 4 hood, 5 white hood, 6 bandana, 7 headband, 8 feather
                  // hat, 9 big hat
    bool beard, apron;
};

Look lookFor(const std::string& cls, uint32_t seed) {
    Dice d(seed);
    static const uint32_t skins[] = {0xf4cca8, 0xe0ac84, 0xc08a60, 0x8c5c3c, 0xf8dcc0};
    // Skin and hair are the first two rolls, and a braced list is evaluated from left to right, so
    // one seed gives the same skin and hair in every class. Further rolls must come after these to
    // keep existing faces unchanged. The elder is the exception, with its hair colour set below.
    static const uint32_t hairs[] = {0x3a2418, 0x8a5028, 0xe0b848, 0x1c1820, 0xc04820, 0xd8d8e0};
    Look l{hex(skins[d.range(0, 4)]),
           hex(hairs[d.range(0, 5)]),
           hex(0x5060a0),
           hex(0xf0c040),
           hex(0x8c94a4),
           0,
           false,
           false};
    if (cls == "warrior") l.cloth = hex(0xb83838), l.hatStyle = 1, l.hat = hex(0x9ca4b4);
    else if (cls == "knight") l.cloth = hex(0x8c94a8), l.hatStyle = 2, l.hat = hex(0xb8c0d0), l.trim = hex(0x3868c8);
    else if (cls == "mage" || cls == "wizard") l.cloth = hex(0x4848b8), l.hatStyle = 3, l.hat = hex(0x3838a0);
    else if (cls == "archer" || cls == "ranger")
        l.cloth = hex(0x4a8a38), l.hatStyle = cls == "archer" ? 4 : 8, l.hat = hex(0x3a7030);
    else if (cls == "priest" || cls == "cleric" || cls == "healer")
        l.cloth = hex(0xe8e4f0), l.hatStyle = 5, l.hat = hex(0xf0eef8), l.trim = hex(0xe0b030);
    else if (cls == "rogue" || cls == "thief" || cls == "assassin")
        l.cloth = hex(0x4a3a4a), l.hatStyle = 6, l.hat = hex(0x8a2a3a);
    else if (cls == "monk") l.cloth = hex(0xe08a30), l.hatStyle = 7, l.hat = hex(0xc83030);
    else if (cls == "merchant") l.cloth = hex(0x8a5ab0), l.hatStyle = 9, l.hat = hex(0x6a3a8a), l.beard = d.chance(50);
    else if (cls == "smith" || cls == "blacksmith") l.cloth = hex(0x6a5a50), l.apron = true, l.beard = true;
    else if (cls == "elder" || cls == "sage")
        l.cloth = hex(0x6a4a8a), l.hair = hex(0xe8e8f0), l.beard = true, l.hatStyle = 3, l.hat = hex(0x5a3a7a);
    else if (cls == "guard" || cls == "soldier") l.cloth = hex(0x3858a0), l.hatStyle = 1, l.hat = hex(0x9ca4b4);
    else if (cls == "trainer") l.cloth = hex(0xc04030), l.hatStyle = 7, l.hat = hex(0xf0f0f0);
    else if (cls == "recruiter" || cls == "innkeeper") l.cloth = hex(0x9c6438), l.apron = true;
    else if (cls == "courier") l.cloth = hex(0x3a8aa0), l.hatStyle = 8, l.hat = hex(0x7a5030);
    else {
        // An unknown class still gives a complete person: one of six cloth colours, and either no
        // hat or a bandana, which keeps the default grey of `hat`. Both choices are rolls, so they
        // are stable for a given seed.
        static const uint32_t cloths[] = {0xb83838, 0x3868c8, 0x48a048, 0x9c54d0, 0xe08a30, 0x2c9c8c};
        l.cloth = hex(cloths[d.range(0, 5)]);
        l.hatStyle = d.range(0, 1) ? 0 : 6;
    }
    return l;
}

// Head of a person centred at (cx, cy) with radius r, design units of f.
void head(Canvas& c, const Frame& f, float cx, float cy, float r, const Look& l, uint32_t seed) {
    // A fresh Dice from the seed makes the hair style independent of how many rolls lookFor()
    // made. The same seed and look give the same head alone, in a portrait and on a body.
    Dice d(seed);
    int hairStyle = d.range(0, 2);
    // Hair behind the head.
    if (l.hatStyle != 2 && l.hatStyle != 5) {
        // Style 2 is long hair, twice the head's radius in height. It must be painted before the
        // face so that it shows only around it. The full helm and the white hood leave it out.
        if (hairStyle == 2)
            partRound(c, int(f.x(cx - r - 0.5f)), int(f.y(cy - r * 0.6f)), int(f.d(2 * r + 1)), int(f.d(r * 2)),
                      int(f.d(r * 0.8f)), l.hair, 1);
    }
    partEllipse(c, f.x(cx), f.y(cy), f.d(r), f.d(r * 1.05f), l.skin);
    // Face.
    float ey = cy + r * 0.1f;
    for (int s : {-1, 1}) {
        // Sizes are raised to at least one pixel because a fraction of a small head's radius would
        // be cut to zero and the eye would disappear.
        c.fillRect(int(f.x(cx + s * r * 0.38f) - f.d(r * 0.1f)), int(f.y(ey - r * 0.15f)),
                   std::max(1, int(f.d(r * 0.22f))), std::max(1, int(f.d(r * 0.32f))), hex(0x1a1020));
        // Repeats the position of the eye's rectangle exactly, so that the glint falls on its top
        // left pixel.
        c.set(int(f.x(cx + s * r * 0.38f) - f.d(r * 0.1f)), int(f.y(ey - r * 0.15f)), hex(0xffffff));
    }
    c.fillEllipse(f.x(cx - r * 0.62f), f.y(cy + r * 0.45f), f.d(r * 0.18f), f.d(r * 0.1f),
                  withAlpha(hex(0xe86868), 150));
    c.fillEllipse(f.x(cx + r * 0.62f), f.y(cy + r * 0.45f), f.d(r * 0.18f), f.d(r * 0.1f),
                  withAlpha(hex(0xe86868), 150));
    c.fillRect(int(f.x(cx - r * 0.2f)), int(f.y(cy + r * 0.55f)), std::max(1, int(f.d(r * 0.4f))),
               std::max(1, int(f.d(r * 0.1f))), darker(l.skin, 0.45f));
    if (l.beard) {
        partPoly(c,
                 {f.p(cx - r * 0.85f, cy + r * 0.3f), f.p(cx + r * 0.85f, cy + r * 0.3f),
                  f.p(cx + r * 0.4f, cy + r * 1.5f), f.p(cx, cy + r * 1.8f), f.p(cx - r * 0.4f, cy + r * 1.5f)},
                 l.hair, 1);
        // The beard starts at 0.3r below the centre and covers the mouth at 0.55r, so a new one is
        // drawn on top in a dark shade of the hair.
        c.fillRect(int(f.x(cx - r * 0.25f)), int(f.y(cy + r * 0.6f)), std::max(1, int(f.d(r * 0.5f))),
                   std::max(1, int(f.d(r * 0.12f))), darker(l.hair, 0.5f));
    }
    // Hair or headgear on top.
    switch (l.hatStyle) {
    case 1: // open helmet
        partPoly(c,
                 {f.p(cx - r * 1.1f, cy), f.p(cx - r, cy - r * 0.7f), f.p(cx, cy - r * 1.25f),
                  f.p(cx + r, cy - r * 0.7f), f.p(cx + r * 1.1f, cy), f.p(cx + r * 0.8f, cy - r * 0.2f),
                  f.p(cx - r * 0.8f, cy - r * 0.2f)},
                 l.hat);
        c.fillRect(int(f.x(cx - r * 0.12f)), int(f.y(cy - r * 0.3f)), std::max(1, int(f.d(r * 0.24f))),
                   int(f.d(r * 0.7f)), l.hat);
        break;
    case 2: { // full helm with a visor slit and plume
        // The plume comes first so that the helm hides its base. The helm then reaches from 1.25r
        // above the centre to 1.1r below it and covers the whole face; only the slit marks the
        // eyes.
        partPoly(c, {f.p(cx, cy - r * 1.3f), f.p(cx + r * 0.5f, cy - r * 2.0f), f.p(cx + r * 0.3f, cy - r * 1.1f)},
                 l.trim, 1);
        partRound(c, int(f.x(cx - r * 1.1f)), int(f.y(cy - r * 1.25f)), int(f.d(r * 2.2f)), int(f.d(r * 2.35f)),
                  int(f.d(r * 0.8f)), l.hat);
        c.fillRect(int(f.x(cx - r * 0.75f)), int(f.y(cy - r * 0.1f)), int(f.d(r * 1.5f)),
                   std::max(1, int(f.d(r * 0.28f))), hex(0x100810));
        c.fillRect(int(f.x(cx - r * 0.06f)), int(f.y(cy + r * 0.2f)), std::max(1, int(f.d(r * 0.12f))),
                   int(f.d(r * 0.6f)), darker(l.hat, 0.4f));
        break;
    }
    case 3: // pointy hat
        partPoly(c,
                 {f.p(cx - r * 1.6f, cy - r * 0.45f), f.p(cx + r * 1.6f, cy - r * 0.45f),
                  f.p(cx + r * 1.2f, cy - r * 0.85f), f.p(cx - r * 1.2f, cy - r * 0.85f)},
                 l.hat, 1);
        partPoly(c,
                 {f.p(cx - r * 0.95f, cy - r * 0.7f), f.p(cx + r * 0.95f, cy - r * 0.7f),
                  f.p(cx + r * 1.15f, cy - r * 1.75f), f.p(cx + r * 0.3f, cy - r * 1.7f)},
                 l.hat);
        // The gold band is drawn last and hides the seam between the brim and the cone.
        c.fillRect(int(f.x(cx - r * 0.9f)), int(f.y(cy - r * 0.95f)), int(f.d(r * 1.8f)),
                   std::max(1, int(f.d(r * 0.2f))), hex(0xf0c040));
        break;
    case 4:
    case 5: { // hood
        Canvas m(c.w, c.h);
        m.fillEllipse(f.x(cx), f.y(cy - r * 0.1f), f.d(r * 1.25f), f.d(r * 1.3f), hex(0xffffff));
        for (int j = 0; j < c.h; ++j)
            for (int i = 0; i < c.w; ++i) {
                // Cuts the opening for the face. The pixel's centre is scaled by the half axes of
                // an ellipse, 0.82r by 0.9r and centred 0.2r below the head's centre; a sum of
                // squares under 1 lies inside. Clearing the mask there keeps the face already on
                // `c` visible when the hood is painted.
                float dx = (i + 0.5f - f.x(cx)) / f.d(r * 0.82f), dy = (j + 0.5f - f.y(cy + r * 0.2f)) / f.d(r * 0.9f);
                if (dx * dx + dy * dy < 1) m.set(i, j, Rgba{});
            }
        c.paintShape(m, rampOf(l.hat), std::max(1, int(f.d(0.8f))));
        // The white hood is the same shape as the plain one, with a golden ring above the head.
        if (l.hatStyle == 5)
            c.ring(f.x(cx), f.y(cy - r * 1.55f), f.d(r * 0.7f), std::max(1.0f, f.d(0.6f)), hex(0xffe060));
        break;
    }
    case 6: // bandana and mask
        partRound(c, int(f.x(cx - r)), int(f.y(cy - r * 1.05f)), int(f.d(2 * r)), int(f.d(r * 0.8f)),
                  int(f.d(r * 0.4f)), l.hat, 1);
        // The mask reaches from 0.35r to 0.9r below the centre. It covers the mouth at 0.55r but
        // leaves the eyes, which lie around 0.1r, free.
        c.fillRect(int(f.x(cx - r * 0.9f)), int(f.y(cy + r * 0.35f)), int(f.d(r * 1.8f)), int(f.d(r * 0.55f)),
                   darker(l.cloth, 0.2f));
        break;
    case 7: // headband
        // Hair style 0 draws no hair here, so about a third of the people with a headband are
        // bald.
        if (hairStyle) partEllipse(c, f.x(cx), f.y(cy - r * 0.55f), f.d(r * 1.02f), f.d(r * 0.55f), l.hair, 1);
        c.fillRect(int(f.x(cx - r)), int(f.y(cy - r * 0.5f)), int(f.d(2 * r)), std::max(1, int(f.d(r * 0.28f))), l.hat);
        break;
    case 8: // wide hat with feather
        // The feather is drawn before brim and crown, which then cover its lower end.
        partPoly(
            c,
            {f.p(cx + r * 0.5f, cy - r * 1.2f), f.p(cx + r * 1.8f, cy - r * 2.1f), f.p(cx + r * 0.9f, cy - r * 1.0f)},
            hex(0xe04848), 1);
        partEllipse(c, f.x(cx), f.y(cy - r * 0.65f), f.d(r * 1.6f), f.d(r * 0.35f), l.hat, 1);
        partEllipse(c, f.x(cx), f.y(cy - r * 1.05f), f.d(r * 0.9f), f.d(r * 0.6f), l.hat, 1);
        break;
    case 9: // merchant's big soft hat
        partEllipse(c, f.x(cx), f.y(cy - r * 0.95f), f.d(r * 1.35f), f.d(r * 0.8f), l.hat);
        c.fillRect(int(f.x(cx - r * 1.2f)), int(f.y(cy - r * 0.55f)), int(f.d(r * 2.4f)),
                   std::max(1, int(f.d(r * 0.25f))), hex(0xf0c040));
        break;
    default:
        // Style 0 is a round cap of hair. Styles 1 and 2 share this parted fringe, and style 2
        // also has the long hair drawn behind the head.
        if (hairStyle == 0) {
            partEllipse(c, f.x(cx), f.y(cy - r * 0.55f), f.d(r * 1.05f), f.d(r * 0.6f), l.hair, 1);
        } else {
            partPoly(c,
                     {f.p(cx - r * 1.05f, cy), f.p(cx - r * 0.9f, cy - r * 0.9f), f.p(cx, cy - r * 1.25f),
                      f.p(cx + r, cy - r * 0.85f), f.p(cx + r * 1.05f, cy), f.p(cx + r * 0.5f, cy - r * 0.45f),
                      f.p(cx - r * 0.2f, cy - r * 0.6f)},
                     l.hair, 1);
        }
    }
}

// Body of a standing person in a 40-unit grid: head at (20,10), hands at (10,27) and (30,27).
void body(Canvas& c, const Frame& f, const Look& l, bool withHead, uint32_t seed) {
    // Paints legs and boots, then arms and hands, and the torso last over their upper ends. `f`
    // must map a 40-unit grid, since the positions here are shared with npcProps(),
    // drawDressedBody() and the face layer.
    Rgba boots = hex(0x5a3a24), legs = darker(l.cloth, 0.35f);
    partRound(c, int(f.x(15)), int(f.y(27)), int(f.d(4.5f)), int(f.d(9)), 1, legs, 1);
    partRound(c, int(f.x(20.5f)), int(f.y(27)), int(f.d(4.5f)), int(f.d(9)), 1, legs, 1);
    partRound(c, int(f.x(14.5f)), int(f.y(34.5f)), int(f.d(5.5f)), int(f.d(3.5f)), 1, boots, 1);
    partRound(c, int(f.x(20)), int(f.y(34.5f)), int(f.d(5.5f)), int(f.d(3.5f)), 1, boots, 1);
    partLine(c, f.x(13.5f), f.y(18), f.x(10.5f), f.y(26), f.d(3.5f), l.cloth, 1);
    partLine(c, f.x(26.5f), f.y(18), f.x(29.5f), f.y(26), f.d(3.5f), l.cloth, 1);
    partEllipse(c, f.x(10), f.y(27), f.d(2), f.d(2), l.skin, 1);
    partEllipse(c, f.x(30), f.y(27), f.d(2), f.d(2), l.skin, 1);
    partPoly(c, {f.p(13, 16), f.p(27, 16), f.p(28, 29), f.p(12, 29)}, l.cloth);
    c.fillRect(int(f.x(12.5f)), int(f.y(25)), int(f.d(15)), std::max(1, int(f.d(1.6f))), hex(0x5a3418));
    c.fillRect(int(f.x(19)), int(f.y(25)), std::max(1, int(f.d(2))), std::max(1, int(f.d(1.6f))), l.trim);
    c.fillRect(int(f.x(19.3f)), int(f.y(16.5f)), std::max(1, int(f.d(1.4f))), int(f.d(8)), withAlpha(l.trim, 200));
    // The apron goes over belt, buckle and front trim, so of the belt just the two ends remain
    // visible beside it.
    if (l.apron) partRound(c, int(f.x(15)), int(f.y(18)), int(f.d(10)), int(f.d(12)), 1, hex(0x8a6a48), 1);
    // Callers pass false when the head comes from elsewhere. The face layer in drawCreature() uses
    // the same centre, (20, 10), so both pictures fit when stacked.
    if (withHead) head(c, f, 20, 10, 6, l, seed);
}

// Adds what shows a townsman's trade, after body() has run. Carried things are placed at or near
// the right hand at (30, 27), so `f` must be the 40-unit frame used for the body. A subject that
// is not named here gets no prop.
void npcProps(Canvas& c, const Frame& f, const std::string& s) {
    if (s == "merchant") {
        partEllipse(c, f.x(31), f.y(30), f.d(4.5f), f.d(4), hex(0xa87848), 1);
        c.fillRect(int(f.x(29)), int(f.y(27)), int(f.d(4)), std::max(1, int(f.d(1))), hex(0xf0c040));
    } else if (s == "smith" || s == "blacksmith") {
        partLine(c, f.x(30), f.y(28), f.x(33), f.y(18), f.d(1.8f), hex(0x8a5a30), 1);
        partRound(c, int(f.x(30)), int(f.y(15)), int(f.d(7)), int(f.d(4)), 1, hex(0x8c94a4), 1);
    } else if (s == "elder" || s == "sage" || s == "trainer") {
        partLine(c, f.x(31), f.y(38), f.x(31), f.y(12), f.d(1.8f), hex(0x7a5030), 1);
        partEllipse(c, f.x(31), f.y(11), f.d(2.2f), f.d(2.2f), s == "trainer" ? hex(0xe04040) : hex(0x60d0ff), 1);
    } else if (s == "healer" || s == "priest") {
        c.fillRect(int(f.x(18.5f)), int(f.y(18)), int(f.d(3)), int(f.d(8)), hex(0xe04040));
        c.fillRect(int(f.x(16)), int(f.y(20.5f)), int(f.d(8)), int(f.d(3)), hex(0xe04040));
    } else if (s == "guard" || s == "soldier") {
        partLine(c, f.x(31), f.y(38), f.x(31), f.y(6), f.d(1.5f), hex(0x8a5a30), 1);
        partPoly(c, {f.p(31, 1), f.p(33, 6), f.p(29, 6)}, hex(0xc8d0dc), 1);
    } else if (s == "courier" || s == "recruiter") {
        partRound(c, int(f.x(26)), int(f.y(22)), int(f.d(8)), int(f.d(7)), 1, hex(0x9c6438), 1);
        // The strap is drawn after the bag and runs from the left shoulder across the chest to it.
        c.line(f.x(14), f.y(16), f.x(28), f.y(23), std::max(1.0f, f.d(1)), hex(0x5a3418));
    }
}

void bookStand(Canvas& c, const Frame& f) {
    // Stand, sloping desk and then pages, each covering the previous part. The two pages mirror
    // each other around column 20, the spine of the book.
    partPoly(c, {f.p(17, 22), f.p(23, 22), f.p(25, 38), f.p(15, 38)}, hex(0x7a4a2c));
    partPoly(c, {f.p(6, 14), f.p(34, 14), f.p(30, 24), f.p(10, 24)}, hex(0x8a5a34));
    partPoly(c, {f.p(8, 11), f.p(20, 13), f.p(20, 22), f.p(10, 21)}, hex(0xf0e0b8));
    partPoly(c, {f.p(32, 11), f.p(20, 13), f.p(20, 22), f.p(30, 21)}, hex(0xf0e0b8));
    for (int k = 0; k < 3; ++k) {
        // The lines of text follow the tilt of the pages: on the left they drop one unit toward
        // the spine, on the right they rise one unit away from it.
        c.line(f.x(11), f.y(15 + k * 2), f.x(18), f.y(16 + k * 2), 1, hex(0x8a7050));
        c.line(f.x(22), f.y(16 + k * 2), f.x(29), f.y(15 + k * 2), 1, hex(0x8a7050));
    }
    c.fillCircle(f.x(20), f.y(8), f.d(2.5f), hex(0xfff0a0, 180));
}

void gateArch(Canvas& c, const Frame& f, uint32_t seed) {
    // The wall and its rounded top are merged in one mask, so the arch gets a single outline with
    // no seam where the two parts meet.
    Canvas m(c.w, c.h);
    m.fillRect(int(f.x(3)), int(f.y(12)), int(f.d(34)), int(f.d(27)), hex(0xffffff));
    m.fillEllipse(f.x(20), f.y(12), f.d(17), f.d(10), hex(0xffffff));
    c.paintShape(m, rampOf(hex(0x7a7488)), std::max(1, int(f.d(1.5f))));
    Dice d(seed);
    // Courses are 4 units high, and y / 4 % 2 shifts alternate ones by half a brick: row 6 starts
    // at column 7, row 10 at 4, row 14 at 7 again.
    for (int y = 6; y < 38; y += 4)
        for (int x = 4 + (y / 4 % 2) * 3; x < 36; x += 6)
            c.strokeRect(int(f.x(float(x))), int(f.y(float(y))), int(f.d(6)), int(f.d(4)), hex(0x5a5468));
    // The dark passage comes after the bricks so that it covers those drawn across the opening.
    // The two translucent ovals then overlap, which makes the glow strongest in the middle.
    c.fillRect(int(f.x(11)), int(f.y(16)), int(f.d(18)), int(f.d(23)), hex(0x100818));
    c.fillEllipse(f.x(20), f.y(16), f.d(9), f.d(7), hex(0x100818));
    c.fillEllipse(f.x(20), f.y(24), f.d(6), f.d(8), hex(0x6040c0, 120));
    c.fillEllipse(f.x(20), f.y(24), f.d(3), f.d(5), hex(0xa080ff, 140));
    c.fillCircle(f.x(7), f.y(14), f.d(1.8f), hex(0xf0a030)), c.fillCircle(f.x(33), f.y(14), f.d(1.8f), hex(0xf0a030));
}

} // namespace

// Body layer for the hero card. An unknown material takes the last branch and becomes a tunic,
// which is also how "tunic" itself is handled. Frame and skin tone are fixed so that layers drawn
// separately line up and match.
void drawDressedBody(Canvas& c, const std::string& material, Rgba colour, uint32_t seed) {
    Frame f(c.w, c.h, 40, 0);
    // Supplies a fully filled Look. Skin, cloth and trim are replaced here, and hair and hat do
    // not show because body() is called without a head.
    Look l = lookFor("", seed);
    l.skin = hex(0xf0c8a0);
    Rgba metal = hex(0xb8c0cc);
    // Leather, mail, plate and tunic keep their own base colour with some of `colour` mixed in, so
    // the material stays recognisable; the robe takes `colour` unmixed.
    if (material == "leather") l.cloth = mix(hex(0x8a5030), colour, 0.25f), l.trim = colour;
    else if (material == "mail") l.cloth = mix(hex(0x8c94a4), colour, 0.15f), l.trim = colour;
    else if (material == "plate") l.cloth = mix(metal, colour, 0.2f), l.trim = colour;
    else if (material == "robe") l.cloth = colour, l.trim = hex(0xf0c040);
    else l.cloth = mix(hex(0x9c8c7c), colour, 0.3f), l.trim = hex(0x6a4a30);
    // Neck under the face layer's head.
    partRound(c, int(f.x(18)), int(f.y(13)), int(f.d(4)), int(f.d(5)), 1, l.skin, 1);
    // The neck was drawn before this call, so the torso, starting at row 16, covers its lower end.
    // The material's details have to follow it or the plain torso would hide them.
    body(c, f, l, false, seed);
    Ramp r = rampOf(l.cloth);
    if (material == "mail") {
        // Adding y % 2 shifts every other row by one, so the dots form a staggered ring pattern. A
        // dot is one pixel whatever the scale, so the pattern looks finer on larger canvases.
        for (int y = 17; y < 28; ++y)
            for (int x = 14 + y % 2; x < 27; x += 2) c.set(int(f.x(float(x))), int(f.y(float(y))), r[1]);
    } else if (material == "plate") {
        partPoly(c, {f.p(13, 16), f.p(27, 16), f.p(26, 25), f.p(20, 27), f.p(14, 25)}, l.cloth, 1);
        partEllipse(c, f.x(12.5f), f.y(17.5f), f.d(3.5f), f.d(2.5f), l.cloth, 1);
        partEllipse(c, f.x(27.5f), f.y(17.5f), f.d(3.5f), f.d(2.5f), l.cloth, 1);
        c.line(f.x(20), f.y(17), f.x(20), f.y(25), 1, r[4]);
        c.fillCircle(f.x(20), f.y(21), std::max(1.0f, f.d(1.2f)), colour);
    } else if (material == "leather") {
        c.line(f.x(14), f.y(17), f.x(26), f.y(25), std::max(1.0f, f.d(1.2f)), hex(0x4a2a14));
        for (int y = 18; y < 25; y += 3)
            c.fillRect(int(f.x(15)), int(f.y(float(y))), std::max(1, int(f.d(1.5f))), 1, hex(0xd8a870));
    } else if (material == "robe") {
        // The wide skirt hides the legs, belt and front trim that body() has drawn, so the trim is
        // painted again, this time down to the hem.
        partPoly(c, {f.p(12.5f, 16), f.p(27.5f, 16), f.p(30, 37), f.p(10, 37)}, l.cloth);
        c.fillRect(int(f.x(19.2f)), int(f.y(17)), std::max(1, int(f.d(1.6f))), int(f.d(20)), l.trim);
        c.fillRect(int(f.x(11)), int(f.y(35)), int(f.d(18)), std::max(1, int(f.d(1.2f))), l.trim);
    }
}

// Handles the kinds "monster", "hero-face", "hero-body" and "npc". For any other kind it returns
// false without having drawn anything.
bool drawCreature(Ctx& ctx, Canvas& c) {
    const std::string& k = ctx.e.kind;
    const std::string& s = ctx.m.subject;
    if (k == "monster") {
        // Taken as a copy because motif words add bits to `extra`; the table itself must stay the
        // same for the next picture.
        Kind kind = kindFor(s, ctx.seed);
        // Motif words add a kind's distinguishing parts.
        static const std::pair<const char*, int> parts[] = {
            {"horns", Horns}, {"wings", Wings}, {"crown", Crown}, {"helm", Helm}, {"hood", Hood}, {"ears", Ears},
            {"tusks", Tusks}, {"tail", Tail},   {"small", Small}, {"hat", Hat},   {"big", Big}};
        for (auto& [word, flag] : parts)
            if (ctx.m.has(word)) kind.extra |= flag;
        bool elite = ctx.m.has("elite") || ctx.m.get("frame") == "elite";
        bool boss = ctx.m.has("boss") || ctx.m.get("frame") == "boss";
        Rgba col = hex(kind.colour);
        // Names of one kind vary their hue a little.
        Dice d(ctx.seed);
        // Lightens or darkens the kind's colour by at most 12 percent, decided by the seed, so
        // that two monsters of one kind are not identical.
        col = mix(col, d.chance(50) ? hex(0xffffff) : hex(0x000000), d.range(0, 12) / 100.0f);
        // A colour named in the motif replaces the varied one. The elite and boss tints come after
        // this so that they still show on such a monster, and one that is both gets both.
        if (motifHasColour(ctx.m)) col = motifColour(ctx.m, col);
        if (elite) col = mix(col, hex(0x9040d0), 0.25f);
        if (boss) col = mix(col, hex(0x801010), 0.2f);
        // The margin sets the size, since the 32-unit grid fills what is left. On a 64-pixel
        // picture it is 10.24 pixels for small, 5.12 for ordinary and 1.92 for big kinds and
        // bosses. A boss is drawn large even if its kind is small.
        const float share = (kind.extra & Small) && !boss ? 0.16f : boss || (kind.extra & Big) ? 0.03f : 0.08f;
        float margin = std::max(1.0f, std::min(c.w, c.h) * share);
        Frame f(c.w, c.h, 32, margin);
        // Moves the frame down by 0.8 of the margin. For a small kind at 64 pixels that is about
        // 8.2 of 10.24 pixels, which leaves 2 below it, close to the 1.92 of a big one.
        if (kind.extra & Small) f.oy += margin * 0.8f; // small kinds stand on the same ground
        // The separate layer is what lets auraAndCrown() find the silhouette from alpha, without
        // taking in what may already be on `c`.
        Canvas layer(c.w, c.h);
        // "cloth=WORD" dresses a kind in another colour than its own.
        Rgba outfit;
        // True only if the word names a colour. Otherwise a null pointer is passed and the kind
        // keeps its own clothes.
        const bool dressed = colourWord(ctx.m.get("cloth"), outfit);
        creature(layer, f, kind, col, ctx.seed, elite, boss, weaponOf(kind, ctx.m), dressed ? &outfit : nullptr);
        // Drawn before the halo is made so that the halo runs around the shield too. The place
        // suits a biped's left arm, but any body shape gets the shield there.
        if (ctx.m.has("shield")) {
            // A round wooden shield on the creature's left arm.
            partEllipse(layer, f.x(7), f.y(20), f.d(5), f.d(5.5f), hex(0x8a5a30));
            layer.fillCircle(f.x(7), f.y(20), f.d(1.6f), hex(0xb8c0cc));
        }
        auraAndCrown(layer, f, elite, boss);
        c.blit(layer, 0, 0);
        return true;
    }
    if (k == "hero-face") {
        Look l = lookFor(s, ctx.seed);
        if (ctx.m.has("layer")) {
            // With "layer" the head is placed in the 40-unit grid of the body pictures. At radius
            // 6.3 it ends near row 16.6 and overlaps the neck that drawDressedBody() draws from
            // row 13 to 18.
            Frame f(c.w, c.h, 40, 0);
            head(c, f, 20, 10, 6.3f, l, ctx.seed);
        } else {
            Frame f(c.w, c.h, 32, 0);
            // Shoulders, then a large head.
            partRound(c, int(f.x(4)), int(f.y(24)), int(f.d(24)), int(f.d(10)), int(f.d(5)), l.cloth);
            c.fillRect(int(f.x(15)), int(f.y(24)), std::max(1, int(f.d(2))), int(f.d(8)), l.trim);
            head(c, f, 16, 15, 8.5f, l, ctx.seed);
        }
        return true;
    }
    if (k == "hero-body") {
        if (ctx.m.has("layer")) {
            // The face layer brings the head; the body layer is the plain tunic.
            drawDressedBody(c, "tunic", motifColour(ctx.m, hex(0x8c8c9c)), ctx.seed);
            return true;
        }
        Look l = lookFor(s, ctx.seed);
        Frame f(c.w, c.h, 40, 0);
        // The motif word "nohead" leaves the head out, while the class still decides the clothes.
        body(c, f, l, !ctx.m.has("nohead"), ctx.seed);
        return true;
    }
    if (k == "npc") {
        Frame f(c.w, c.h, 40, 0);
        // Some town subjects are things, not people. They have to be caught here, because
        // lookFor() would turn an unknown name into a person.
        if (s == "book" || s == "bookstand" || s == "lectern") {
            bookStand(c, f);
        } else if (s == "gate" || s == "dungeongate" || s == "portal") {
            gateArch(c, f, ctx.seed);
        } else {
            Look l = lookFor(s, ctx.seed);
            c.fillEllipse(f.x(20), f.y(38), f.d(10), f.d(2), hex(0x000000, 90));
            body(c, f, l, true, ctx.seed);
            // The props come last so that they lie over the hand and clothes; the shadow was drawn
            // first so that the boots stand on it.
            npcProps(c, f, s);
        }
        return true;
    }
    return false;
}

} // namespace ag
