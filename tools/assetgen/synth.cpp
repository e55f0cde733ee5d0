// VOLTRANE music generator: renders the game's looping background track and writes it
// as Ogg Vorbis.
//
//   synth OUT.ogg [OUT.wav]
//
// The track is 96 bars of 4/4 in A minor that last exactly 162 s (7 144 200 frames at
// 44.1 kHz, about 142 beats per minute). The game decodes it whole and loops it, so the
// whole render is built to be periodic: every note is written into a circular buffer
// (a release that runs past the last bar lands at the start), every modulation repeats
// a whole number of times per loop, and the delay, reverb, high-pass and DC filters are
// run over the loop twice so their second pass starts in the state the first one ended in.
// Noise comes from a fixed-seed generator, so every run writes the same samples.
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr long kFrames = 162L * kRate;
constexpr int kBars = 96;
constexpr double kBar = double(kFrames) / kBars; // 74418.75 frames
constexpr double kStep = kBar / 16;              // one sixteenth note
constexpr double kPi = 3.14159265358979323846;

struct Rng {
    uint32_t s = 0x5EED1234u;
    double next() { // uniform in [-1, 1)
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s * (2.0 / 4294967296.0) - 1.0;
    }
};
Rng rng;

double hz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

struct Stereo {
    std::vector<float> l = std::vector<float>(kFrames), r = std::vector<float>(kFrames);
    // Adds a sample pair at frame `base + i`, wrapping round the loop.
    void add(long base, long i, double a, double b) {
        long n = (base + i) % kFrames;
        l[n] += float(a);
        r[n] += float(b);
    }
};

// PolyBLEP correction: removes most of the aliasing of the naive saw and square steps.
double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

struct Osc {
    double phase = 0.0;
    void step(double dt) { phase = phase + dt >= 1.0 ? phase + dt - 1.0 : phase + dt; }
    double saw(double f) {
        double dt = f / kRate, v = 2.0 * phase - 1.0 - blep(phase, dt);
        step(dt);
        return v;
    }
    double square(double f) {
        double dt = f / kRate, half = phase < 0.5 ? phase + 0.5 : phase - 0.5;
        double v = (phase < 0.5 ? 1.0 : -1.0) + blep(phase, dt) - blep(half, dt);
        step(dt);
        return v;
    }
    double sine(double f) {
        double v = std::sin(2.0 * kPi * phase);
        step(f / kRate);
        return v;
    }
};

// Zero-delay-feedback state-variable filter; stays stable while the cutoff moves.
struct Svf {
    double ic1 = 0, ic2 = 0, low = 0, band = 0, high = 0;
    void run(double x, double f, double q) {
        double g = std::tan(kPi * std::clamp(f, 20.0, 0.45 * kRate) / kRate), k = 1.0 / q;
        double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        double v3 = x - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        low = v2;
        band = v1;
        high = x - k * v1 - v2;
    }
};

// Attack, exponential decay towards the sustain level while the gate is held, then a
// quadratic release that reaches exactly zero after `rel` seconds.
double env(double t, double gate, double att, double dec, double sus, double rel) {
    auto held = [&](double u) {
        return u < att ? u / att : sus + (1.0 - sus) * std::exp(-(u - att) / dec);
    };
    if (t < gate) return held(t);
    double u = (t - gate) / rel;
    return u >= 1.0 ? 0.0 : held(gate) * (1.0 - u) * (1.0 - u);
}

// Fades the last 10 ms of a one-shot sound to zero so that cutting it off never clicks.
double tail(double t, double len) {
    return std::min(1.0, (len - t) / 0.01);
}

void pan(double p, double& gl, double& gr) {
    gl = std::cos(p * kPi / 2);
    gr = std::sin(p * kPi / 2);
}

// ---------------------------------------------------------------- instruments

struct Mix {
    Stereo dry, pads, delaySend, reverbSend;
    std::vector<float> low = std::vector<float>(kFrames);  // kick and bass, mono, high-passed
    std::vector<float> duck = std::vector<float>(kFrames); // kick-driven pumping of the pads
};

// A sine swept down onto 50 Hz and driven into soft clipping: the odd harmonics are what
// small speakers play of it. Its body dies away fast enough not to pile up across beats.
void kick(Mix& m, double pos, double vel) {
    const double len = 0.45;
    Osc o;
    long base = std::lround(pos);
    for (long i = 0; i < long(len * kRate); ++i) {
        double t = double(i) / kRate;
        double f = 50.0 + 130.0 * std::exp(-t / 0.04) + 300.0 * std::exp(-t / 0.003);
        double a = std::min(1.0, t / 0.0008) * std::exp(-t / 0.16) * tail(t, len);
        double v = std::tanh(2.2 * o.sine(f)) * a * vel * 0.3;
        m.low[(base + i) % kFrames] += float(v);
        double d = std::min(1.0, t / 0.004) * std::exp(-t / 0.11) * vel;
        float& slot = m.duck[(base + i) % kFrames];
        slot = std::max(slot, float(d));
    }
}

void snare(Mix& m, double pos, double vel) {
    const double len = 0.4;
    Osc o;
    Svf bp, hp, lp;
    long base = std::lround(pos);
    for (long i = 0; i < long(len * kRate); ++i) {
        double t = double(i) / kRate, n = rng.next();
        bp.run(n, 2600, 0.8);
        hp.run(n, 5000, 0.7);
        lp.run(bp.band + 0.5 * hp.high, 10000, 0.7); // the snap, without a hiss on top
        double tone = o.sine(180.0 + 60.0 * std::exp(-t / 0.02)) * std::exp(-t / 0.05);
        double noise = lp.low * std::exp(-t / 0.12);
        double v = (0.6 * tone + 0.9 * noise) * std::min(1.0, t / 0.001) * tail(t, len) * vel;
        m.dry.add(base, i, v * 0.55, v * 0.48);
        m.reverbSend.add(base, i, v * 0.2, v * 0.2);
    }
}

// Hi-hat: noise band-limited to 7–11 kHz. Without the low-pass, the white noise's top
// octave made the band above 8 kHz as loud as the melody's and tired the ear over a loop.
void hat(Mix& m, double pos, double vel, bool open) {
    const double len = open ? 0.5 : 0.1, decay = open ? 0.16 : 0.022;
    Svf hp, lp;
    double gl, gr;
    pan(open ? 0.35 : 0.65, gl, gr);
    long base = std::lround(pos);
    for (long i = 0; i < long(len * kRate); ++i) {
        double t = double(i) / kRate;
        hp.run(rng.next(), 7000, 0.9);
        lp.run(hp.high, 11000, 0.7);
        double v = lp.low * std::exp(-t / decay) * tail(t, len) * vel * 0.3;
        m.dry.add(base, i, v * gl, v * gr);
    }
}

// Crash cymbal and the breakdown's riser: filtered noise, independent on each side. The
// crash is high-passed for its sizzle and low-passed so its top octave does not hiss.
void crash(Mix& m, double pos) {
    const double len = 3.5;
    Svf fl, fr, ll, lr;
    long base = std::lround(pos);
    for (long i = 0; i < long(len * kRate); ++i) {
        double t = double(i) / kRate;
        fl.run(rng.next(), 5200, 0.7);
        fr.run(rng.next(), 5600, 0.7);
        ll.run(fl.high, 11000, 0.7);
        lr.run(fr.high, 11500, 0.7);
        double a = std::min(1.0, t / 0.002) * std::exp(-t / 0.9) * tail(t, len) * 0.2;
        m.dry.add(base, i, ll.low * a, lr.low * a);
        m.reverbSend.add(base, i, ll.low * a * 0.5, lr.low * a * 0.5);
    }
}

void riser(Mix& m, double pos, double length) {
    Svf fl, fr;
    long base = std::lround(pos), n = std::lround(length);
    for (long i = 0; i < n; ++i) {
        double u = double(i) / n, f = 300.0 * std::pow(20.0, u);
        fl.run(rng.next(), f, 2.0);
        fr.run(rng.next(), f * 1.06, 2.0);
        double a = u * u * std::min(1.0, (n - i) / 400.0) * 0.18;
        m.dry.add(base, i, fl.band * a, fr.band * a);
        m.reverbSend.add(base, i, fl.band * a, fr.band * a);
    }
}

// The filtered saw carries the bass and gives it the harmonics small speakers can play;
// the sine at the same pitch adds weight but stays below the saw, and the soft clipping
// adds a little growl.
void bass(Mix& m, double pos, double midi, double gate, double vel, double cut, bool soft) {
    const double rel = soft ? 0.12 : 0.04, len = gate + rel;
    Osc a, b, sub;
    Svf lp;
    long base = std::lround(pos);
    double f = hz(midi);
    for (long i = 0; i < long(len * kRate); ++i) {
        double t = double(i) / kRate;
        double raw = a.saw(f) + 0.4 * b.square(f * 1.003);
        lp.run(raw, cut * (1.0 + (soft ? 0.3 : 2.5) * std::exp(-t / 0.07)), 1.3);
        double e = env(t, gate, soft ? 0.04 : 0.003, 0.2, 0.75, rel);
        double v = std::tanh(1.7 * (0.75 * lp.low + 0.45 * sub.sine(f))) * e * vel * 0.36;
        m.low[(base + i) % kFrames] += float(v);
    }
}

void arp(Mix& m, double pos, double midi, double gate, double vel, double cut, double p,
         double send) {
    const double rel = 0.08, len = gate + rel;
    Osc a, b;
    Svf lp;
    double gl, gr, f = hz(midi);
    pan(p, gl, gr);
    long base = std::lround(pos);
    for (long i = 0; i < long(len * kRate); ++i) {
        double t = double(i) / kRate;
        lp.run(0.6 * a.saw(f) + 0.4 * b.square(f * 1.004), cut * (1.0 + 2.0 * std::exp(-t / 0.04)),
               1.6);
        double v = lp.low * env(t, gate, 0.002, 0.14, 0.25, rel) * vel * 0.28;
        m.dry.add(base, i, v * gl, v * gr);
        m.delaySend.add(base, i, v * gl * send, v * gr * send);
    }
}

// The lead synth; `cut` sets how bright it sounds once the attack has passed.
void lead(Mix& m, double pos, double midi, double gate, double cut) {
    const double rel = 0.15, len = gate + rel;
    Osc a, b, c, lfo;
    Svf lp;
    long base = std::lround(pos);
    for (long i = 0; i < long(len * kRate); ++i) {
        double t = double(i) / kRate;
        double vib = 0.22 * std::clamp((t - 0.2) / 0.3, 0.0, 1.0) * lfo.sine(5.5);
        double f = hz(midi + vib);
        double raw = a.saw(f * 0.9965) + b.saw(f * 1.0035) + 0.5 * c.square(f * 0.5);
        lp.run(raw, cut + 2500.0 * std::exp(-t / 0.12), 1.1);
        double v = lp.low * env(t, gate, 0.01, 0.3, 0.7, rel) * 0.085;
        m.dry.add(base, i, v, v);
        m.delaySend.add(base, i, v * 0.35, v * 0.35);
        m.reverbSend.add(base, i, v * 0.3, v * 0.3);
    }
}

// A pad chord: three detuned saws per note and side, low-passed with a slow sweep that
// repeats 12 times per loop. The right side sounds 12 ms late, which widens the chord.
constexpr long kHaas = 529;
void pad(Mix& m, double pos, const int* notes, double gate, double gain) {
    const double rel = 1.6, len = gate + rel;
    const double detune[2][3] = {{-9.0, -2.0, 6.0}, {-6.0, 3.0, 9.0}}; // cents, per side
    long base = std::lround(pos);
    for (int k = 0; k < 4; ++k)
        for (int side = 0; side < 2; ++side) {
            Osc o[3];
            for (Osc& x : o)
                x.phase = 0.5 + 0.5 * rng.next();
            Svf lp;
            for (long i = 0; i < long(len * kRate); ++i) {
                double t = double(i) / kRate, raw = 0;
                for (int j = 0; j < 3; ++j)
                    raw += o[j].saw(hz(notes[k] + detune[side][j] / 100.0));
                double sweep = std::sin(2.0 * kPi * 12.0 * double(base + i) / kFrames + side);
                lp.run(raw, 1300.0 + 700.0 * sweep, 0.8);
                double v = lp.low * env(t, gate, 0.7, 1.0, 1.0, rel) * gain * 0.045;
                if (side == 0)
                    m.pads.add(base, i, v, 0.0);
                else
                    m.pads.add(base + kHaas, i, 0.0, v);
            }
        }
}

// ---------------------------------------------------------------- the song

struct Chord {
    int root;     // bass note
    int tones[4]; // pad voicing, rising
};
const Chord Am{33, {57, 60, 64, 71}}, F{29, {53, 57, 60, 64}}, C{36, {55, 60, 64, 67}},
    G{31, {55, 59, 62, 67}}, Dm{38, {53, 57, 60, 64}}, Am2{33, {57, 60, 64, 69}},
    Bb{34, {53, 58, 62, 69}}, E{28, {52, 56, 59, 64}}, Esus{28, {52, 57, 59, 64}};

// One chord per two bars. Intro, main, main with lead, variation, breakdown, main again
// with lead, winding down so the loop falls back into the intro.
const Chord* const kChords[kBars / 2] = {
    &Am, &F, &C,  &G,  &Am, &F, &C,    &G, &Am, &F,   &C,  &G, &Am, &F,   &C,  &G,
    &Am, &F, &C,  &G,  &Am, &F, &C,    &G, &Dm, &Am2, &Bb, &E, &Dm, &Am2, &Bb, &E,
    &F,  &G, &Am, &Am, &F,  &G, &Esus, &E, &Am, &F,   &C,  &G, &Am, &F,   &C,  &G};

// Per-bar patterns, one character per sixteenth. Drums: x hit, g ghost, o open hat.
// Bass: r root, o octave, f fifth, _ hold. Arpeggio: index into the chord tones.
struct BarPlan {
    const char *kick, *snare, *hat, *bass, *arp;
    double arpSend, padGain;
    bool lead;
};

BarPlan plan(int bar) {
    const char* none = "................";
    const char* four = "x...x...x...x...";
    const char* upArp = "0124012401240135";
    // Intro and outro: pads, arpeggio and long bass notes, no drums.
    BarPlan p{none, none, none, "r_______________", upArp, 0.5, 1.0, false};
    const bool full = (bar >= 16 && bar < 48) || (bar >= 80 && bar < 92);
    if (bar < 8) {
        if (bar >= 4) p.hat = "g...g...g...g.g.";
    } else if (bar < 16) { // the beat comes in
        p.kick = four;
        p.snare = bar == 15 ? "....x.......xgxx" : none;
        p.hat = "..x...x...x...x.";
        p.bass = "..r...r...r...r.";
        p.arpSend = 0.45;
        p.padGain = 0.9;
    } else if (full) { // main parts: full beat, rolling bass, the lead on top
        p.kick = four;
        p.snare = "....x.......x...";
        p.hat = bar % 2 ? "g.x.g.xgg.x.g.o." : "g.x.g.x.g.x.g.xg";
        p.bass = ".ror.ror.ror.rof";
        p.arpSend = 0.4;
        p.padGain = 0.75;
        p.lead = (bar >= 32 && bar < 48) || (bar >= 80 && bar < 88);
    } else if (bar < 64) { // variation: syncopated bass and arpeggio, busier hats, own melody
        p.kick = four;
        p.snare = bar == 63 ? "....x.......xxxx" : "....x.......x..g";
        p.hat = "gxxggxxggxxggxxo";
        p.bass = "r_.r._o.r_.r.o_f";
        p.arp = "0.24.42.1.35.53.";
        p.arpSend = 0.45;
        p.padGain = 0.75;
    } else if (bar < 76) { // breakdown: sparse arpeggio drowned in echoes
        p.hat = bar < 72 ? none : "..g...g...g...g.";
        p.arp = "4.2.1.0.4.2.3.1.";
        p.arpSend = 0.75;
        p.padGain = 1.15;
    } else if (bar < 80) { // build-up: snare roll, kick for the last two bars
        p.kick = bar < 78 ? none : four;
        p.snare = bar < 78 ? "x.x.x.x.x.x.x.x." : "xxxxxxxxxxxxxxxx";
        p.hat = "..x...x...x...x.";
        p.bass = "..r...r...r...r.";
    } else if (bar >= 92) {
        p.hat = "g...g...g...g...";
    }
    return p;
}

// Arpeggio brightness over the loop (bar, Hz), interpolated on a log scale. It ends
// where it starts, so the loop point does not jump.
double arpCutoff(double bar) {
    static const double keys[][2] = {{0, 700},   {8, 1600},  {16, 3800}, {48, 3800},
                                     {48, 2800}, {64, 5000}, {64, 1300}, {76, 1600},
                                     {80, 5000}, {88, 4200}, {96, 700}};
    for (size_t i = 1; i < std::size(keys); ++i)
        if (bar < keys[i][0]) {
            double u = (bar - keys[i - 1][0]) / (keys[i][0] - keys[i - 1][0]);
            return keys[i - 1][1] * std::pow(keys[i][1] / keys[i - 1][1], u);
        }
    return keys[0][1];
}

// The lead phrase over Am F C G, eight bars: {start step, length in steps, note}.
const int kLead[][3] = {{0, 6, 76},   {6, 2, 74},   {8, 4, 72},   {12, 2, 71},  {14, 2, 72},
                        {16, 12, 69}, {28, 2, 64},  {30, 2, 69},  {32, 6, 72},  {38, 2, 71},
                        {40, 4, 69},  {44, 2, 67},  {46, 2, 69},  {48, 8, 65},  {56, 4, 69},
                        {60, 4, 72},  {64, 6, 79},  {70, 2, 76},  {72, 4, 74},  {76, 4, 72},
                        {80, 8, 76},  {88, 4, 74},  {92, 4, 72},  {96, 6, 71},  {102, 2, 72},
                        {104, 8, 74}, {112, 4, 71}, {116, 4, 67}, {120, 2, 69}, {122, 2, 71},
                        {124, 2, 72}, {126, 2, 74}};

// The variation's own melody over Dm Am Bb E, played once through its sixteen bars: a
// phrase that falls to the leading tone, then its answer reaching up to B flat.
const int kVariationLead[][3] = {
    {0, 3, 74},   {3, 3, 76},   {6, 10, 77},   {16, 4, 76},  {20, 4, 74},   {24, 4, 69},
    {30, 2, 72},  {32, 10, 76}, {42, 2, 74},   {44, 4, 72},  {48, 8, 69},   {60, 4, 72},
    {64, 6, 74},  {70, 2, 77},  {72, 6, 81},   {78, 2, 79},  {80, 8, 77},   {88, 3, 74},
    {92, 4, 77},  {96, 12, 80}, {108, 4, 76},  {112, 6, 71}, {120, 3, 68},  {124, 4, 71},
    {128, 6, 81}, {134, 2, 79}, {136, 6, 77},  {142, 2, 76}, {144, 12, 74}, {156, 2, 72},
    {158, 2, 74}, {160, 6, 76}, {166, 2, 72},  {168, 6, 69}, {176, 4, 72},  {180, 4, 76},
    {184, 4, 79}, {188, 4, 76}, {192, 10, 77}, {202, 2, 74}, {204, 4, 77},  {208, 8, 82},
    {216, 4, 81}, {220, 4, 77}, {224, 16, 80}, {240, 8, 76}, {248, 6, 71}};

void compose(Mix& m) {
    for (int bar = 0; bar < kBars; ++bar) {
        const BarPlan p = plan(bar);
        const Chord& ch = *kChords[bar / 2];
        const double start = bar * kBar;
        if (bar % 2 == 0) pad(m, start, ch.tones, 2 * kBar / kRate, p.padGain);
        if (bar == 16 || bar == 32 || bar == 48 || bar == 80) crash(m, start);
        if (bar == 76) riser(m, start, 4 * kBar);
        if (p.lead && bar % 8 == 0)
            for (const auto& n : kLead)
                lead(m, start + n[0] * kStep, n[2], n[1] * kStep / kRate, 2200);
        if (bar == 48) // a little darker than the main lead, over the busier variation
            for (const auto& n : kVariationLead)
                lead(m, start + n[0] * kStep, n[2], n[1] * kStep / kRate, 1700);
        for (int s = 0; s < 16; ++s) {
            const double at = start + s * kStep;
            // the breakdown's snare roll swells over its four bars
            double roll = bar >= 76 && bar < 80 ? 0.25 + 0.75 * ((bar - 76) * 16 + s) / 63.0 : 1.0;
            if (p.kick[s] == 'x') kick(m, at, 1.0);
            if (p.snare[s] != '.') snare(m, at, (p.snare[s] == 'g' ? 0.35 : 1.0) * roll);
            if (p.hat[s] != '.') hat(m, at, p.hat[s] == 'g' ? 0.45 : 1.0, p.hat[s] == 'o');

            char b = p.bass[s];
            if (b != '.' && b != '_') {
                int len = 1;
                while (s + len < 16 && p.bass[s + len] == '_')
                    ++len;
                double note = ch.root + (b == 'o' ? 12 : b == 'f' ? 7 : 0);
                bool soft = len >= 8;
                double vel = soft ? 0.5 : s % 4 == 0 ? 1.0 : 0.85;
                bass(m, at, note, (len - (soft ? 0.0 : 0.35)) * kStep / kRate, vel,
                     soft ? 260 : 600, soft);
            }
            if (p.arp[s] != '.') {
                int k = p.arp[s] - '0';
                double note = ch.tones[k % 4] + 12 * (1 + k / 4);
                double swing = std::sin(2.0 * kPi * (bar * 16 + s) / 32.0); // auto-pan, 2 bars
                arp(m, at, note, 0.8 * kStep / kRate, s % 4 == 0 ? 1.0 : 0.8,
                    arpCutoff(bar + s / 16.0), 0.5 + 0.35 * swing, p.arpSend);
            }
        }
    }
}

// ---------------------------------------------------------------- effects and master

// Ping-pong echo, three sixteenths long, darkening and thinning with each repeat.
void delay(const Stereo& in, Stereo& out) {
    const long d = std::lround(3 * kStep);
    std::vector<float> bl(d), br(d);
    double lpL = 0, lpR = 0, hpL = 0, hpR = 0;
    long j = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (long n = 0; n < kFrames; ++n) {
            double oL = bl[j], oR = br[j];
            lpL += 0.35 * (oL - lpL);
            lpR += 0.35 * (oR - lpR);
            hpL += 0.04 * (lpL - hpL);
            hpR += 0.04 * (lpR - hpR);
            bl[j] = float(0.5 * (in.l[n] + in.r[n]) + 0.45 * (lpR - hpR));
            br[j] = float(0.45 * (lpL - hpL));
            j = (j + 1) % d;
            if (pass == 1) {
                out.l[n] += float(oL);
                out.r[n] += float(oR);
            }
        }
}

// A small Schroeder/Moorer reverb: eight damped combs and four allpasses per side.
void reverb(const Stereo& in, Stereo& out, double wet) {
    static const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int passes[4] = {556, 441, 341, 225};
    for (int side = 0; side < 2; ++side) {
        const int spread = side * 23;
        std::vector<std::vector<float>> cb, ab;
        std::vector<double> damp(8, 0.0);
        std::vector<size_t> ci(8, 0), ai(4, 0);
        for (int c : combs)
            cb.emplace_back(c + spread);
        for (int a : passes)
            ab.emplace_back(a + spread);
        std::vector<float>& dst = side ? out.r : out.l;
        for (int pass = 0; pass < 2; ++pass)
            for (long n = 0; n < kFrames; ++n) {
                double x = 0.015 * (in.l[n] + in.r[n]), acc = 0;
                for (int k = 0; k < 8; ++k) {
                    double o = cb[k][ci[k]];
                    damp[k] = o * 0.7 + damp[k] * 0.3;
                    cb[k][ci[k]] = float(x + damp[k] * 0.86);
                    ci[k] = (ci[k] + 1) % cb[k].size();
                    acc += o;
                }
                for (int k = 0; k < 4; ++k) {
                    double b = ab[k][ai[k]];
                    ab[k][ai[k]] = float(acc + b * 0.5);
                    ai[k] = (ai[k] + 1) % ab[k].size();
                    acc = b - acc;
                }
                if (pass == 1) dst[n] += float(acc * wet);
            }
    }
}

bool writeOgg(const char* path, const std::vector<float>& l, const std::vector<float>& r) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Managed bitrate: 128 kbit/s on average, held between 96 and 160 kbit/s.
    if (vorbis_encode_init(&vi, 2, kRate, 160000, 128000, 96000) != 0) return false;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", "VOLTRANE");
    vorbis_comment_add_tag(&vc, "COMMENT", "loops seamlessly; made by tools/assetgen/synth.cpp");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x564f4c54); // fixed serial number keeps the file reproducible
    ogg_packet hdr, com, code, op;
    vorbis_analysis_headerout(&vd, &vc, &hdr, &com, &code);
    ogg_stream_packetin(&os, &hdr);
    ogg_stream_packetin(&os, &com);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    auto put = [&] {
        std::fwrite(og.header, 1, og.header_len, f);
        std::fwrite(og.body, 1, og.body_len, f);
    };
    while (ogg_stream_flush(&os, &og))
        put();
    for (long pos = 0;;) {
        long n = std::min(4096L, kFrames - pos);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            std::memcpy(buf[0], &l[pos], n * sizeof(float));
            std::memcpy(buf[1], &r[pos], n * sizeof(float));
        }
        vorbis_analysis_wrote(&vd, int(n)); // 0 marks the end of the stream
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og))
                    put();
            }
        }
        if (n == 0) break;
        pos += n;
    }
    while (ogg_stream_flush(&os, &og))
        put();
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return std::fclose(f) == 0;
}

// The highest sample magnitude of an Ogg Vorbis file as a decoder hands it out, or -1 when it
// cannot be read. Lossy coding overshoots the peaks of the PCM it was given.
double decodedPeak(const char* path) {
    OggVorbis_File vf;
    if (ov_fopen(path, &vf) != 0) return -1;
    const int channels = ov_info(&vf, -1)->channels;
    double peak = 0;
    float** pcm;
    int section;
    for (long n; (n = ov_read_float(&vf, &pcm, 4096, &section)) > 0;)
        for (int c = 0; c < channels; ++c)
            for (long i = 0; i < n; ++i)
                peak = std::max(peak, double(std::fabs(pcm[c][i])));
    ov_clear(&vf);
    return peak;
}

bool writeWav(const char* path, const std::vector<float>& l, const std::vector<float>& r) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    u32(uint32_t(36 + kFrames * 4));
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16), u16(1), u16(2), u32(kRate), u32(kRate * 4), u16(4), u16(16);
    std::fwrite("data", 1, 4, f);
    u32(uint32_t(kFrames * 4));
    for (long n = 0; n < kFrames; ++n) {
        u16(uint16_t(int16_t(std::lround(l[n] * 32767.0))));
        u16(uint16_t(int16_t(std::lround(r[n] * 32767.0))));
    }
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.ogg [OUT.wav]\n", argv[0]);
        return 2;
    }
    Mix m;
    compose(m);
    Stereo wet;
    delay(m.delaySend, wet);
    for (long n = 0; n < kFrames; ++n) { // the pads also feed the reverb
        m.reverbSend.l[n] += 0.5f * m.pads.l[n] + 0.3f * wet.l[n];
        m.reverbSend.r[n] += 0.5f * m.pads.r[n] + 0.3f * wet.r[n];
    }
    reverb(m.reverbSend, wet, 1.0);

    // Kick and bass lose their rumble below 30 Hz (fourth-order Butterworth, run over the
    // loop twice like the effects) so that it no longer takes the headroom.
    {
        std::vector<float> low = m.low;
        Svf a, b;
        for (int pass = 0; pass < 2; ++pass)
            for (long n = 0; n < kFrames; ++n) {
                a.run(m.low[n], 30, 0.5412);
                b.run(a.high, 30, 1.3066);
                low[n] = float(b.high);
            }
        for (long n = 0; n < kFrames; ++n) {
            m.dry.l[n] += low[n];
            m.dry.r[n] += low[n];
        }
    }

    // Sum, pump the pads with the kick, remove DC (two passes, as for the effects).
    std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    for (int c = 0; c < 2; ++c) {
        const Stereo* parts[] = {&m.dry, &m.pads, &wet};
        double x1 = 0, y1 = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (long n = 0; n < kFrames; ++n) {
                double x = 0;
                for (int k = 0; k < 3; ++k) {
                    double v = c ? parts[k]->r[n] : parts[k]->l[n];
                    x += k == 1 ? v * (1.0 - 0.5 * m.duck[n]) : v;
                }
                y1 = x - x1 + 0.9995 * y1;
                x1 = x;
                out[c][n] = float(y1);
            }
    }

    // Gentle soft-knee limiting above 0.8 of the pre-limiter peak.
    double peak = 0;
    for (auto& ch : out)
        for (float v : ch)
            peak = std::max(peak, double(std::fabs(v)));
    const double knee = 0.8;
    for (auto& ch : out)
        for (float& v : ch) {
            double a = std::fabs(v) / peak;
            if (a > knee) a = knee + (1.0 - knee) * std::tanh((a - knee) / (1.0 - knee));
            v = float(std::copysign(a, v));
        }
    double peak2 = 0;
    for (auto& ch : out)
        for (float v : ch)
            peak2 = std::max(peak2, double(std::fabs(v)));

    // Peak at -1 dBFS, measured on what a decoder gets back: when the encoder's overshoot
    // crosses the ceiling, the gain comes down by the excess and the track is encoded again.
    const double ceiling = std::pow(10.0, -1.0 / 20.0);
    double gain = ceiling / peak2, decoded = 0;
    std::vector<float> scaled[2];
    for (int attempt = 0;; ++attempt) {
        for (int c = 0; c < 2; ++c) {
            scaled[c].resize(kFrames);
            for (long n = 0; n < kFrames; ++n)
                scaled[c][n] = float(out[c][n] * gain);
        }
        if (!writeOgg(argv[1], scaled[0], scaled[1])) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            return 1;
        }
        decoded = decodedPeak(argv[1]);
        if (decoded < 0) {
            std::fprintf(stderr, "cannot decode %s\n", argv[1]);
            return 1;
        }
        if (decoded < ceiling) break;
        if (attempt == 4) {
            std::fprintf(stderr, "%s: decoded peak stays above -1 dBFS\n", argv[1]);
            return 1;
        }
        gain *= 0.998 * ceiling / decoded;
    }
    if (argc > 2 && !writeWav(argv[2], scaled[0], scaled[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("wrote %s: %ld frames, %d Hz stereo, pre-limit peak %.3f, decoded peak %.2f dBFS\n",
                argv[1], kFrames, kRate, peak, 20.0 * std::log10(decoded));
    return 0;
}
