/*
 * Synthesises sound effects and looping music as mono float samples and writes such samples out as
 * MP3. Both makers start from a silent buffer, let tone, noise and bell add layers into it, and
 * finish with normalise, so the layer amplitudes matter only relative to each other. Music is
 * composed first: a Song gives key, chords and seed, melodyBar draws phrases from one shared Rng,
 * and the bar loop renders lead, bass, pad and drums. All randomness comes from fixed seeds, so a
 * given name repeats the same notes and noise. encodeMp3 is separate and takes finished samples.
 */
#include "tools/assetgen/sound.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace ag {

// makeEffect has a branch for each of these names; a name added here without one would get the
// fallback blip.
const char* const kEffectNames[22] = {"click", "error", "open", "win",   "fail",  "unlock", "food", "get",
                                      "drink", "walk2", "walk", "clear", "rehp",  "atk0",   "atk1", "atk2",
                                      "atk3",  "atk4",  "atk7", "atk8",  "dead0", "block"};
const char* const kMusicNames[6] = {"bgm", "bgm2", "boss", "fight1", "fight2", "fight3"};

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kRate = float(kSampleRate);

// Xorshift generator: a state of zero would stay zero for ever, so the seed must not be zero.
struct Noise {
    uint32_t s = 0x12345u;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The low 16 bits map onto -1..1: 0 gives -1 and 65535 gives 1.
        return (s & 0xffff) / 32767.5f - 1.0f;
    }
};

// Twelve notes double the frequency: note 69 is 440 Hz and note 81 is 880 Hz.
float midiHz(float n) { return 440.0f * std::pow(2.0f, (n - 69.0f) / 12.0f); }

enum class Wave { Square, Pulse25, Pulse12, Triangle, Saw, Sine };

float osc(Wave w, float phase) {
    // Only the fractional part of the phase counts, so callers can let it grow without wrapping
    // it.
    float p = phase - std::floor(phase);
    switch (w) {
    // The pulse shapes swing between 0.8 and -0.8 while the others reach 1, as a square at equal
    // peak sounds louder.
    case Wave::Square: return p < 0.5f ? 0.8f : -0.8f;
    case Wave::Pulse25: return p < 0.25f ? 0.8f : -0.8f;
    case Wave::Pulse12: return p < 0.125f ? 0.8f : -0.8f;
    case Wave::Triangle: return p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
    case Wave::Saw: return 2 * p - 1;
    case Wave::Sine: return std::sin(2 * kPi * p);
    }
    return 0;
}

// The extra sample keeps the buffer non-empty even for zero seconds; one second gives 44101
// samples.
std::vector<float> buffer(float seconds) { return std::vector<float>(size_t(seconds * kRate) + 1, 0.0f); }

// A tone added at `start` seconds: frequency glides from f0 to f1, amplitude follows an
// attack / exponential decay envelope.
void tone(std::vector<float>& b, float start, float dur, float f0, float f1, Wave w, float amp, float attack = 0.005f,
          float decay = 0.0f, float vibrato = 0.0f) {
    // Times must not be negative, because they are cast to an unsigned sample index. Anything past
    // the end of the buffer is dropped, so the buffer has to be sized before layers are added.
    size_t s0 = size_t(start * kRate), n = size_t(dur * kRate);
    float phase = 0;
    for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
        float t = i / kRate, u = float(i) / float(n);
        // The glide is even in pitch, not in hertz: from 1400 to 180 the midpoint is about 502,
        // not 790. Both frequencies must be above zero for the ratio to work.
        float f = f0 * std::pow(f1 / f0, u);
        if (vibrato > 0) f *= 1.0f + 0.012f * std::sin(2 * kPi * vibrato * t);
        // Phase is summed sample by sample; computing it as f * t would make the pitch wrong while
        // f is changing.
        phase += f / kRate;
        // The lower bound on attack avoids dividing by zero when a caller passes 0.
        float env = std::min(1.0f, t / std::max(attack, 1e-4f));
        // A decay of 0 means no decay, so the level holds until the release.
        env *= decay > 0 ? std::exp(-t / decay) : 1.0f;
        env *= std::min(1.0f, (n - i) / (0.004f * kRate)); // short release, no click
        b[s0 + i] += osc(w, phase) * amp * env;
    }
}

// Noise burst through a one-pole low-pass whose cutoff glides from c0 to c1 (0..1).
void noise(std::vector<float>& b, float start, float dur, float amp, float decay, float c0, float c1, uint32_t seed = 1,
           bool highpass = false) {
    Noise nz;
    // The seed picks the noise pattern, so layers with different seeds do not repeat the same
    // hiss.
    nz.s = 0x9e37u + seed * 7919u;
    size_t s0 = size_t(start * kRate), n = size_t(dur * kRate);
    float lp = 0;
    for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
        float t = i / kRate, u = float(i) / float(n);
        float cut = c0 + (c1 - c0) * u;
        float x = nz.next();
        // lp moves a fraction cut of the way to each new sample: at 1 it copies the noise
        // unchanged, near 0 it barely follows and sounds dull. The high-pass output is what this
        // filter leaves out.
        lp += cut * (x - lp);
        float y = highpass ? x - lp : lp;
        float env = std::min(1.0f, t / 0.002f) * (decay > 0 ? std::exp(-t / decay) : 1.0f);
        env *= std::min(1.0f, (n - i) / (0.004f * kRate));
        b[s0 + i] += y * amp * env;
    }
}

// Two-operator FM bell.
void bell(std::vector<float>& b, float start, float dur, float f, float ratio, float index, float amp, float decay) {
    size_t s0 = size_t(start * kRate), n = size_t(dur * kRate);
    for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
        float t = i / kRate;
        // Unlike in tone, decay is always divided by here, so it must be above zero.
        float env = std::exp(-t / decay) * std::min(1.0f, t / 0.002f) * std::min(1.0f, (n - i) / (0.004f * kRate));
        // The envelope scales the modulation too, so the overtones fade faster than the note, as
        // on a struck bell. Ratios that are not whole numbers, such as 3.5, give the metallic,
        // inharmonic colour.
        float mod = std::sin(2 * kPi * f * ratio * t) * index * env;
        b[s0 + i] += std::sin(2 * kPi * f * t + mod) * amp * env;
    }
}

void normalise(std::vector<float>& b, float peak) {
    float m = 0;
    for (float v : b) m = std::max(m, std::abs(v));
    // A silent buffer is left as it is; dividing by its peak would give invalid samples.
    if (m < 1e-6f) return;
    // With a peak of 0.5 found and 0.9 wanted, a sample of 0.25 becomes 0.45.
    for (float& v : b) v = v / m * peak;
}

} // namespace

std::vector<float> makeEffect(const std::string& name) {
    std::vector<float> b;
    // Default level after normalising; a few branches change it to suit the playback gain noted
    // beside them.
    float peak = 0.9f;
    if (name == "click") {
        b = buffer(0.06f);
        tone(b, 0, 0.035f, 1500, 1100, Wave::Square, 0.5f, 0.001f, 0.012f);
        noise(b, 0, 0.01f, 0.3f, 0.003f, 0.9f, 0.9f, 3, true);
    } else if (name == "error") {
        b = buffer(0.32f);
        tone(b, 0.0f, 0.12f, 330, 320, Wave::Square, 0.4f, 0.002f, 0.2f);
        tone(b, 0.13f, 0.17f, 220, 200, Wave::Square, 0.4f, 0.002f, 0.2f);
        tone(b, 0.0f, 0.30f, 110, 100, Wave::Saw, 0.15f, 0.002f, 0.3f);
    } else if (name == "open") {
        b = buffer(0.32f);
        noise(b, 0, 0.3f, 0.35f, 0.12f, 0.05f, 0.5f, 5);
        tone(b, 0.02f, 0.06f, midiHz(72), midiHz(72), Wave::Triangle, 0.35f, 0.002f, 0.05f);
        tone(b, 0.08f, 0.06f, midiHz(79), midiHz(79), Wave::Triangle, 0.3f, 0.002f, 0.05f);
        tone(b, 0.14f, 0.15f, midiHz(84), midiHz(84), Wave::Triangle, 0.25f, 0.002f, 0.07f);
    } else if (name == "win") {
        b = buffer(1.5f);
        const int notes[] = {60, 64, 67, 72, 67, 72, 76};
        const float at[] = {0, 0.12f, 0.24f, 0.36f, 0.6f, 0.72f, 0.84f};
        // The seventh note is held three times as long and decays more slowly, to end the fanfare.
        for (int i = 0; i < 7; ++i)
            tone(b, at[i], i == 6 ? 0.6f : 0.2f, midiHz(notes[i]), midiHz(notes[i]), Wave::Pulse25, 0.3f, 0.003f,
                 i == 6 ? 0.4f : 0.15f, 6);
        tone(b, 0.84f, 0.6f, midiHz(48), midiHz(48), Wave::Triangle, 0.4f, 0.003f, 0.4f);
        tone(b, 0.0f, 0.5f, midiHz(48), midiHz(48), Wave::Triangle, 0.35f, 0.003f, 0.3f);
    } else if (name == "fail") {
        b = buffer(1.5f);
        const int notes[] = {67, 66, 65, 64};
        // Four falling semitones; the last one is long and slides down one more.
        for (int i = 0; i < 4; ++i)
            tone(b, i * 0.25f, i == 3 ? 0.9f : 0.24f, midiHz(notes[i]), midiHz(notes[i] - (i == 3 ? 1.0f : 0)),
                 Wave::Square, 0.28f, 0.004f, i == 3 ? 0.5f : 0.2f, 5);
        tone(b, 0, 1.4f, midiHz(43), midiHz(40), Wave::Triangle, 0.35f, 0.01f, 0.6f);
    } else if (name == "unlock") {
        b = buffer(0.6f);
        noise(b, 0, 0.04f, 0.5f, 0.01f, 0.8f, 0.8f, 7, true);
        tone(b, 0.05f, 0.05f, 900, 700, Wave::Square, 0.3f, 0.001f, 0.02f);
        bell(b, 0.12f, 0.45f, midiHz(84), 3.5f, 2.0f, 0.35f, 0.15f);
        bell(b, 0.2f, 0.4f, midiHz(91), 3.5f, 2.0f, 0.3f, 0.15f);
    } else if (name == "food") {
        b = buffer(0.45f);
        for (int i = 0; i < 3; ++i) noise(b, i * 0.13f, 0.08f, 0.6f, 0.03f, 0.35f, 0.15f, 11 + i);
        tone(b, 0, 0.4f, 160, 120, Wave::Sine, 0.15f, 0.01f, 0.2f);
    } else if (name == "get") {
        b = buffer(0.25f);
        tone(b, 0, 0.06f, midiHz(83), midiHz(83), Wave::Square, 0.3f, 0.001f, 0.05f);
        tone(b, 0.06f, 0.18f, midiHz(88), midiHz(88), Wave::Square, 0.3f, 0.001f, 0.08f);
    } else if (name == "drink") {
        b = buffer(0.5f);
        for (int i = 0; i < 3; ++i)
            tone(b, i * 0.14f, 0.11f, 300 + i * 40, 600 + i * 60, Wave::Sine, 0.45f, 0.01f, 0.06f);
        noise(b, 0, 0.45f, 0.08f, 0.2f, 0.1f, 0.05f, 13);
    } else if (name == "walk2" || name == "walk") {
        // "walk" holds two footfalls and "walk2" only one, despite the digit. The second fall is a
        // little softer and lower, with its own noise seed, so it does not sound like a copy.
        bool two = name == "walk";
        b = buffer(two ? 0.3f : 0.12f);
        noise(b, 0, 0.07f, 0.6f, 0.02f, 0.25f, 0.08f, 17);
        tone(b, 0, 0.06f, 140, 70, Wave::Sine, 0.4f, 0.001f, 0.025f);
        if (two) {
            noise(b, 0.15f, 0.07f, 0.5f, 0.02f, 0.22f, 0.07f, 19);
            tone(b, 0.15f, 0.06f, 130, 65, Wave::Sine, 0.35f, 0.001f, 0.025f);
        }
    } else if (name == "clear") {
        b = buffer(0.8f);
        const int notes[] = {72, 76, 79, 84, 88, 91};
        for (int i = 0; i < 6; ++i) bell(b, i * 0.06f, 0.4f, midiHz(notes[i]), 2.0f, 1.2f, 0.25f, 0.18f);
        noise(b, 0, 0.7f, 0.12f, 0.3f, 0.6f, 0.9f, 23, true);
        // At that gain the peak comes to 0.36 * 2.5 = 0.9, the same as the default.
        peak = 0.36f; // played at 2.5
    } else if (name == "rehp") {
        b = buffer(0.8f);
        const int notes[] = {67, 71, 74, 79};
        for (int i = 0; i < 4; ++i)
            tone(b, i * 0.1f, 0.4f, midiHz(notes[i]), midiHz(notes[i]), Wave::Triangle, 0.35f, 0.01f, 0.2f, 5);
        bell(b, 0.35f, 0.4f, midiHz(91), 3.0f, 1.0f, 0.15f, 0.2f);
    } else if (name == "atk0" || name == "atk8") {
        b = buffer(0.25f);
        // Both names share the rising swish; atk8 adds a falling square tone for the impact.
        bool hit = name == "atk8";
        noise(b, 0, 0.2f, 0.7f, 0.07f, 0.05f, 0.6f, hit ? 29 : 31);
        if (hit) tone(b, 0.02f, 0.12f, 220, 90, Wave::Square, 0.25f, 0.001f, 0.05f);
    } else if (name == "atk1") {
        b = buffer(0.35f);
        tone(b, 0, 0.25f, 120, 45, Wave::Sine, 0.8f, 0.001f, 0.09f);
        noise(b, 0, 0.2f, 0.6f, 0.05f, 0.6f, 0.1f, 37);
        peak = 0.95f; // played at 0.25
    } else if (name == "atk2") {
        b = buffer(0.4f);
        tone(b, 0, 0.35f, 1400, 180, Wave::Saw, 0.5f, 0.002f, 0.15f);
        bell(b, 0, 0.3f, 600, 1.5f, 4.0f, 0.3f, 0.1f);
        // At that gain the peak comes to 0.84, still under full scale.
        peak = 0.42f; // played at 2
    } else if (name == "atk3") {
        b = buffer(0.25f);
        tone(b, 0, 0.15f, 180, 60, Wave::Square, 0.4f, 0.001f, 0.05f);
        noise(b, 0, 0.12f, 0.6f, 0.03f, 0.3f, 0.1f, 41);
    } else if (name == "atk4") {
        b = buffer(0.3f);
        tone(b, 0, 0.22f, 2400, 900, Wave::Triangle, 0.3f, 0.002f, 0.1f);
        noise(b, 0, 0.2f, 0.3f, 0.06f, 0.7f, 0.3f, 43, true);
        noise(b, 0.2f, 0.06f, 0.5f, 0.02f, 0.3f, 0.1f, 47);
    } else if (name == "atk7") {
        b = buffer(0.7f);
        noise(b, 0, 0.65f, 0.8f, 0.2f, 0.4f, 0.03f, 53);
        tone(b, 0, 0.4f, 90, 35, Wave::Sine, 0.6f, 0.002f, 0.15f);
    } else if (name == "dead0") {
        b = buffer(0.6f);
        tone(b, 0, 0.5f, 500, 60, Wave::Square, 0.35f, 0.002f, 0.2f);
        noise(b, 0, 0.5f, 0.5f, 0.15f, 0.5f, 0.05f, 59);
        peak = 0.95f; // played at 0.3
    } else if (name == "block") {
        b = buffer(0.35f);
        bell(b, 0, 0.3f, 820, 2.76f, 5.0f, 0.45f, 0.07f);
        bell(b, 0, 0.3f, 1230, 1.41f, 3.0f, 0.25f, 0.05f);
        noise(b, 0, 0.05f, 0.5f, 0.01f, 0.9f, 0.9f, 61, true);
    } else {
        // Names matched by no branch end here, so the result is never empty.
        b = buffer(0.1f);
        tone(b, 0, 0.08f, 880, 880, Wave::Square, 0.3f, 0.002f, 0.03f);
    }
    // The layers may add up beyond 1 before this point; this brings the sum back into range.
    normalise(b, peak);
    return b;
}

// ---- music ----

namespace {

// The plan makeMusic works from. A chord list of four entries serves both phrases, while one of
// eight gives phrase B its own chords.
struct Song {
    int bpm;
    int root; // MIDI note of the key's tonic (melody octave)
    bool minor;
    std::vector<int> chords; // scale degrees (0-based) of 4 chords, one per bar, repeated
    Wave lead, pad;
    int drumStyle; // 0 soft, 1 march, 2 driving, 3 intense
    // Must not be zero, or Rng would return zero each time.
    uint32_t seed;
    int bars;
};

int scaleNote(const Song& s, int degree) {
    static const int major[] = {0, 2, 4, 5, 7, 9, 11};
    static const int minor[] = {0, 2, 3, 5, 7, 8, 10};
    const int* sc = s.minor ? minor : major;
    // Rounds down for negative degrees, which plain division would not do. Degree -1 gives octave
    // -1 and step 6, so in major it is root - 12 + 11, one semitone below the root. Degree 9 gives
    // octave 1 and step 2, root + 16.
    int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int d = degree - oct * 7;
    return s.root + oct * 12 + sc[d];
}

Song songFor(const std::string& name) {
    // The bar count need not fill the four-phrase cycle: 20 bars add a fifth phrase that is A
    // again, and 18 bars stop two bars into it.
    if (name == "bgm") return {100, 72, false, {0, 4, 5, 3}, Wave::Pulse25, Wave::Triangle, 0, 101, 16};
    if (name == "bgm2") return {112, 77, false, {0, 3, 4, 0, 5, 3, 4, 4}, Wave::Square, Wave::Triangle, 1, 202, 16};
    if (name == "boss") return {150, 74, true, {0, 5, 6, 0, 0, 3, 4, 4}, Wave::Saw, Wave::Square, 3, 303, 20};
    if (name == "fight1") return {128, 69, true, {0, 5, 2, 6}, Wave::Pulse25, Wave::Triangle, 2, 404, 16};
    if (name == "fight2") return {136, 76, true, {0, 3, 6, 2}, Wave::Square, Wave::Triangle, 2, 505, 18};
    if (name == "fight3") return {120, 67, true, {0, 6, 5, 4}, Wave::Pulse12, Wave::Triangle, 1, 606, 16};
    return {120, 72, false, {0, 3, 4, 0}, Wave::Square, Wave::Triangle, 0, 1, 8};
}

struct Rng {
    uint32_t s;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // n must be above zero, as it is the divisor.
    int range(int n) { return int(next() % uint32_t(n)); }
};

// One bar of melody: list of (eighth offset, length in eighths, scale degree).
struct Note {
    int at, len, degree;
};

std::vector<Note> melodyBar(const Song&, int chord, Rng& r, bool cadence) {
    // Each row lists note starts in eighths and needs its closing -1, because the loop below stops
    // only there.
    static const int rhythms[][9] = {{0, 2, 4, 6, -1},       {0, 3, 4, 6, -1}, {0, 1, 2, 4, 6, -1},
                                     {0, 2, 3, 4, 6, 7, -1}, {0, 4, 6, -1},    {0, 1, 2, 3, 4, 6, -1}};
    const int* rh = rhythms[r.range(6)];
    // The rhythm is drawn even when it is replaced, so a cadence uses up the same first draw as
    // other bars. Row 4 is the sparse one, with notes at 0, 4 and 6.
    if (cadence) rh = rhythms[4];
    std::vector<Note> out;
    // Starts an octave above the chord's root, or two degrees to either side. Chord 4 can start on
    // 9, 11 or 13.
    int deg = chord + 7 + (r.range(3) - 1) * 2;
    for (int i = 0; rh[i] >= 0; ++i) {
        // A note lasts until the next one starts, or until the end of the bar at 8. Starts 0, 3,
        // 4, 6 give lengths 3, 1, 2, 2.
        int next = rh[i + 1] >= 0 ? rh[i + 1] : 8;
        bool strong = rh[i] % 4 == 0;
        if (strong) {
            // Land on a chord tone near the current pitch.
            int best = deg, bestD = 99;
            // The offsets are root, third and fifth in two octaves. For chord 0 and degree 6 the
            // nearest is 7. On a tie the lower tone stays, since only a strictly smaller distance
            // replaces it.
            for (int ct : {0, 2, 4, 7, 9, 11})
                if (std::abs(chord + ct - deg) < bestD) bestD = std::abs(chord + ct - deg), best = chord + ct;
            deg = best;
        } else {
            // Weak beats wander up to two degrees either way, so passing notes may lie outside the
            // chord.
            deg += r.range(5) - 2;
        }
        // Keeps the tune within a singable span; the random steps could otherwise drift away over
        // a bar.
        deg = std::clamp(deg, 2, 13);
        out.push_back({rh[i], next - rh[i], deg});
    }
    // Ends the phrase on the chord's root, whatever the walk reached.
    if (cadence) out.back().degree = chord + 7;
    return out;
}

void kick(std::vector<float>& b, float t, float amp) { tone(b, t, 0.18f, 150, 45, Wave::Sine, amp, 0.001f, 0.06f); }
void snare(std::vector<float>& b, float t, float amp) {
    // The seed comes from the hit time, so hits differ slightly yet repeat exactly on the next
    // run: a hit at 1.5 s uses 1507.
    noise(b, t, 0.15f, amp, 0.05f, 0.7f, 0.4f, uint32_t(t * 1000) + 7, true);
    tone(b, t, 0.06f, 220, 160, Wave::Triangle, amp * 0.5f, 0.001f, 0.03f);
}
void hat(std::vector<float>& b, float t, float amp) {
    noise(b, t, 0.04f, amp, 0.012f, 0.9f, 0.9f, uint32_t(t * 997) + 3, true);
}

} // namespace

std::vector<float> makeMusic(const std::string& name) {
    Song s = songFor(name);
    // At 100 bpm a beat is 0.6 s, an eighth 0.3 s and a bar 2.4 s, so 16 bars last 38.4 s.
    float beat = 60.0f / s.bpm, eighth = beat / 2, bar = beat * 4;
    float total = bar * s.bars;
    std::vector<float> b = buffer(total);
    // The loop length must be taken before the resize below, as it marks where the tails begin.
    size_t loopLen = b.size();
    b.resize(loopLen + size_t(kRate)); // room for tails; folded back to the start below
    Rng r{s.seed};
    int nChords = int(s.chords.size());
    // Two 4-bar phrases, A and B, arranged A A' B A (and so on for longer songs).
    std::vector<std::vector<Note>> phraseA, phraseB;
    // The melody calls share one generator, so their order is part of the tune: an extra or moved
    // draw changes all that follows.
    for (int i = 0; i < 4; ++i) phraseA.push_back(melodyBar(s, s.chords[i % nChords], r, i == 3));
    for (int i = 0; i < 4; ++i) phraseB.push_back(melodyBar(s, s.chords[(i + 4) % nChords], r, i == 3));
    // A second version of the fourth bar without the cadence, used to end A', so that phrase leads
    // on instead of closing.
    std::vector<Note> variation = melodyBar(s, s.chords[3 % nChords], r, false);
    for (int barI = 0; barI < s.bars; ++barI) {
        float t0 = barI * bar;
        // Bar 13 is phrase 3, bar 1 in it. Phrases 0, 1 and 3 use A and phrase 2 uses B.
        int phrase = (barI / 4) % 4, inBar = barI % 4;
        // Must pick the same chord the phrase was composed on above, or the backing would clash
        // with the melody.
        int chord = s.chords[(phrase == 2 ? inBar + 4 : inBar) % nChords];
        const std::vector<Note>& mel =
            phrase == 2 ? phraseB[inBar] : (phrase == 1 && inBar == 3 ? variation : phraseA[inBar]);
        // Unless the style is 3, the song opens gently: the first bar has no lead or drums, and
        // the second adds the lead.
        bool intro = barI < 2 && s.drumStyle != 3;
        // Lead.
        if (!intro || barI == 1)
            for (auto& n : mel) {
                float f = midiHz(float(scaleNote(s, n.degree)));
                // Notes sound for 92% of their length, so repeated pitches stay separate.
                tone(b, t0 + n.at * eighth, n.len * eighth * 0.92f, f, f, s.lead, 0.16f, 0.004f, n.len * eighth * 0.9f,
                     5.5f);
                // A quiet echo an eighth later gives the lead some space.
                tone(b, t0 + (n.at + 1) * eighth, n.len * eighth * 0.8f, f, f, s.lead, 0.05f, 0.004f,
                     n.len * eighth * 0.6f);
            }
        // Bass.
        int bassRoot = scaleNote(s, chord) - 24;
        // Styles 2 and 3 play all eight eighths; the softer ones play only the beats, with longer
        // notes to cover the gaps.
        for (int e = 0; e < 8; ++e) {
            bool play = s.drumStyle >= 2 ? true : (e % 2 == 0);
            if (!play) continue;
            // Driving styles jump up an octave on each off-beat.
            int note = bassRoot + ((s.drumStyle >= 2 && e % 2) ? 12 : 0);
            // In the march style the last beat moves to the chord's fifth, which leads into the
            // next bar.
            if (s.drumStyle == 1 && e == 6) note = scaleNote(s, chord + 4) - 24;
            float f = midiHz(float(note));
            tone(b, t0 + e * eighth, eighth * (s.drumStyle >= 2 ? 0.8f : 1.7f), f, f, Wave::Triangle, 0.32f, 0.003f,
                 0.25f);
        }
        // Arpeggio pad: chord tones in sixteenths, quiet.
        int arp[3] = {scaleNote(s, chord) - 12, scaleNote(s, chord + 2) - 12, scaleNote(s, chord + 4) - 12};
        // Sixteen steps over three tones do not divide evenly, so the accented tone shifts through
        // the bar; the pattern starts afresh with each bar.
        for (int k = 0; k < 16; ++k) {
            float f = midiHz(float(arp[k % 3]));
            tone(b, t0 + k * eighth / 2, eighth / 2 * 0.9f, f, f, s.pad, 0.045f, 0.002f, eighth / 3);
        }
        // Drums.
        if (!intro) {
            for (int e = 0; e < 8; ++e) {
                float t = t0 + e * eighth;
                switch (s.drumStyle) {
                case 0:
                    if (e == 0 || e == 5) kick(b, t, 0.35f);
                    if (e == 4) snare(b, t, 0.12f);
                    if (e % 2 == 0) hat(b, t, 0.05f);
                    break;
                case 1:
                    if (e % 4 == 0) kick(b, t, 0.4f);
                    if (e == 2 || e == 6) snare(b, t, 0.16f);
                    hat(b, t, 0.05f);
                    break;
                case 2:
                    if (e == 0 || e == 3 || e == 4) kick(b, t, 0.45f);
                    if (e == 2 || e == 6) snare(b, t, 0.2f);
                    // The second, softer hat falls a sixteenth later, doubling the pulse.
                    hat(b, t, 0.06f), hat(b, t + eighth / 2, 0.03f);
                    break;
                default:
                    // Style 3: a kick on each eighth, with the hats placed between them.
                    kick(b, t, 0.45f);
                    if (e == 2 || e == 6) snare(b, t, 0.24f);
                    hat(b, t + eighth / 2, 0.06f);
                }
            }
            // A fill on top of the usual hits closes each four-bar phrase: four sixteenths over
            // the last beat, rising from 0.10 to 0.19.
            if (barI % 4 == 3 && s.drumStyle > 0)
                for (int k = 0; k < 4; ++k) snare(b, t0 + bar - eighth * 2 + k * eighth / 2, 0.1f + k * 0.03f);
        }
    }
    // Fold the tails past the loop point onto the start so the loop is seamless.
    for (size_t i = loopLen; i < b.size(); ++i) b[i - loopLen] += b[i];
    // Cut only after the fold has read the tails. The fold also needs a loop longer than the
    // one-second tail, or its index would run past the loop.
    b.resize(loopLen);
    // Gentle low-pass to round off the square waves.
    float lp = 0;
    // The filter runs after the fold so the added tails are softened too, and before normalise
    // because it changes the peak.
    for (float& v : b) v = lp += 0.55f * (v - lp);
    normalise(b, 0.85f);
    return b;
}

bool encodeMp3(const std::vector<float>& pcm, int kbps, const std::string& path, std::string& err) {
    lame_global_flags* g = lame_init();
    if (!g) {
        err = "lame_init failed";
        return false;
    }
    lame_set_in_samplerate(g, kSampleRate);
    lame_set_out_samplerate(g, kSampleRate);
    // One channel, so the encoder reads a single stream even though the encode call takes a left
    // and a right pointer.
    lame_set_num_channels(g, 1);
    lame_set_mode(g, MONO);
    lame_set_brate(g, kbps);
    lame_set_quality(g, 5);
    // Leaves out the info frame, which would have to be filled in at the start of the file after
    // encoding.
    lame_set_bWriteVbrTag(g, 0);
    // Settings take effect here, so they must all come before this call. Each exit from here on
    // closes the encoder first.
    if (lame_init_params(g) < 0) {
        lame_close(g);
        err = "lame_init_params failed";
        return false;
    }
    // LAME's worst case is 1.25 bytes per sample plus 7200; the rest is room for what the flush
    // writes.
    std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200 + 16384);
    int n = lame_encode_buffer_ieee_float(g, pcm.data(), pcm.data(), int(pcm.size()), out.data(), int(out.size()));
    if (n < 0) {
        lame_close(g);
        err = "lame_encode failed (" + std::to_string(n) + ")";
        return false;
    }
    // LAME holds back the last frames until it is flushed. They go right after the n bytes already
    // written, so n must be known to be non-negative by now.
    int m = lame_encode_flush(g, out.data() + n, int(out.size()) - n);
    lame_close(g);
    if (m < 0) {
        err = "lame_encode_flush failed";
        return false;
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), n + m);
    // A failed open is caught here as well, since writing to a failed stream does nothing and
    // leaves it failed.
    if (!f) {
        err = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace ag
