/*
 * Synthesises the game's sounds from sine partials, filtered noise and pitch-swept bubbles, and
 * packs float samples into a WAV file. Synths maps a sound name to a builder without parameters;
 * the builder allocates a silent mono buffer, lets Tone, NoiseBurst and Bubble add into it, and
 * scales the mix to its peak as the last step. Encoding is a separate call, so the samples stay
 * floats until then. Random values come from local Rng objects with constant seeds, so builders
 * share no generator and can run in any order.
 */
#include "audio.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "raster.h"  // Rng

namespace baker {
namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kSr = static_cast<float>(kSampleRate);

using Buf = std::vector<float>;
using Partials = std::vector<std::pair<float, float>>;

// Timbres: (frequency multiple, amplitude) pairs.
const Partials kSine = {{1, 1}};
// Multiples that are not whole numbers give a struck, bell-like sound; whole ones, as in kSoft and
// kBrass, fuse into one pitch. Tone reads at most eight pairs of a list.
const Partials kClickT = {{1, 1}, {2.7f, 0.3f}};
const Partials kKa = {{1, 1}, {2.2f, 0.4f}};
const Partials kBell = {{1, 1}, {2.01f, 0.5f}, {3.02f, 0.25f}, {4.2f, 0.12f}};
const Partials kSoft = {{1, 1}, {2, 0.3f}, {3, 0.12f}};
const Partials kFailT = {{1, 1}, {2, 0.35f}, {3, 0.2f}};
const Partials kChime = {{1, 1}, {2.76f, 0.35f}, {5.4f, 0.15f}};
const Partials kBrass = {{1, 1}, {2, 0.6f}, {3, 0.45f}, {4, 0.3f}, {5, 0.2f}, {6, 0.12f}};
const Partials kSquare = {{1, 1}, {3, 0.3f}, {5, 0.15f}};
const Partials kPing = {{1, 1}, {2.01f, 0.2f}};

// The length is cut to whole samples: 0.25 s gives 11025. Tones and bursts that run past this
// length are cut, not appended.
Buf Make(float seconds) {
    return Buf(static_cast<size_t>(seconds * kSr), 0.0f);
}
float T(size_t i) {
    return static_cast<float>(i) / kSr;
}

// Twelve semitones double the frequency: 3 gives about 523 Hz, -12 gives 220 Hz.
float NoteHz(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f);
}

// Adds a tone starting at `start` seconds: `partials` are (frequency multiple, amplitude) pairs, the
// envelope has a short attack and an exponential decay.
void Tone(Buf& b, float start, float dur, float hz, float amp, float decay, float attack = 0.004f,
          const Partials& partials = kSine, float glideTo = 0) {
    size_t s0 = static_cast<size_t>(start * kSr);
    size_t n = static_cast<size_t>(dur * kSr);
    float phase[8] = {0}, mul[8] = {0}, pamp[8] = {0};
    size_t np = 0;
    for (const auto& [m, a] : partials) {
        // The per-partial state lives in fixed arrays of eight, so further pairs are ignored.
        if (np == 8) break;
        mul[np] = m;
        pamp[np] = a;
        ++np;
    }
    for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
        float t = T(i);
        // The glide is exponential, so equal times cover equal musical intervals: from 200 to 100
        // Hz, the halfway point is about 141 Hz.
        float f = glideTo > 0 ? hz * std::pow(glideTo / hz, t / dur) : hz;
        // The attack is a straight rise and must be above zero. The decay is a rate per second: at
        // 6, the level drops to about 37% after a sixth of a second.
        float env = std::min(1.0f, t / attack) * std::exp(-t * decay);
        float tail = std::min(1.0f, (dur - t) / 0.01f);  // no click at the end
        float v = 0;
        for (size_t k = 0; k < np; ++k) {
            // The phase is summed step by step instead of computed from t, so it stays continuous
            // while the frequency glides.
            phase[k] += kTwoPi * f * mul[k] / kSr;
            v += std::sin(phase[k]) * pamp[k];
        }
        b[s0 + i] += v * amp * env * tail;
    }
}

// A short burst of filtered noise.
void NoiseBurst(Buf& b, float start, float dur, float amp, float decay, float lowpass, uint64_t seed) {
    Rng rng(seed);
    size_t s0 = static_cast<size_t>(start * kSr);
    size_t n = static_cast<size_t>(dur * kSr);
    // Factor of a one-pole low-pass filter; the lower the cutoff, the nearer it is to 1 and the
    // smoother the noise. A cutoff of 6000 Hz gives about 0.43, 500 Hz about 0.93.
    float a = std::exp(-kTwoPi * lowpass / kSr), y = 0;
    for (size_t i = 0; i < n && s0 + i < b.size(); ++i) {
        float x = rng.Range(-1, 1);
        y = (1 - a) * x + a * y;
        // The second factor fades out the last 3 ms so the burst does not end in a click.
        float env = std::exp(-T(i) * decay) * std::min(1.0f, (static_cast<float>(n - i)) / (0.003f * kSr));
        // The gain rises with the cutoff: 2.25 at 3000 Hz, 3.0 at 6000 Hz.
        b[s0 + i] += y * amp * env * (1.5f + lowpass / 4000.0f);
    }
}

// A rising sine chirp with a fast decay: one bubble. Written with wrap-around when `wrap` is set.
void Bubble(Buf& b, size_t at, float dur, float f0, float f1, float amp, bool wrap) {
    size_t n = static_cast<size_t>(dur * kSr);
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = T(i);
        float f = f0 * std::pow(f1 / f0, t / dur);
        phase += kTwoPi * f / kSr;
        // The decay is relative to the duration, so a bubble of any length has dropped to under 1%
        // at its end.
        float env = std::min(1.0f, t / 0.002f) * std::exp(-t * 5.0f / dur);
        size_t j = at + i;
        if (j >= b.size()) {
            if (!wrap) break;
            // The part past the end continues at the start of the buffer, which a looping sound
            // needs to have no gap at its seam.
            j %= b.size();
        }
        b[j] += std::sin(phase) * amp * env;
    }
}

// Scales by peak over the current maximum, so a maximum of 1.6 and a peak of 0.8 halve the
// samples. A silent buffer is left alone, which avoids a division by zero. Each builder calls this
// last, because fades and further tones would change the peak.
void Normalise(Buf& b, float peak) {
    float m = 0;
    for (float v : b) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : b) v *= peak / m;
}

// The very first and very last sample become 0. A time of 0 skips that side.
void Fades(Buf& b, float in, float out) {
    size_t ni = static_cast<size_t>(in * kSr), no = static_cast<size_t>(out * kSr);
    for (size_t i = 0; i < ni && i < b.size(); ++i) b[i] *= static_cast<float>(i) / static_cast<float>(ni);
    for (size_t i = 0; i < no && i < b.size(); ++i)
        b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(no);
}

Buf Click() {
    Buf b = Make(0.06f);
    Tone(b, 0, 0.06f, 2400, 0.8f, 110, 0.0005f, kClickT);
    NoiseBurst(b, 0, 0.012f, 0.5f, 400, 6000, 1);
    Fades(b, 0.0005f, 0.005f);
    Normalise(b, 0.8f);
    return b;
}

Buf Squeeze() {
    // Loopable: bubbles wrap around the end and the noise bed is cross-faded into its own start.
    const float len = 0.8f;
    Buf b = Make(len);
    Rng rng(2);
    for (int k = 0; k < 26; ++k) {
        size_t at = static_cast<size_t>(rng.Range(0, len) * kSr);
        float f0 = rng.Range(260, 520);
        Bubble(b, at, rng.Range(0.025f, 0.06f), f0, f0 * rng.Range(1.8f, 2.8f), rng.Range(0.25f, 0.5f), true);
    }
    size_t n = b.size(), fade = static_cast<size_t>(0.08f * kSr);
    // The bed is longer than the sound by the fade length; the surplus is what follows the last
    // sample and is blended into the start below.
    Buf bed(n + fade, 0.0f);
    float a = std::exp(-kTwoPi * 700 / kSr), y = 0;
    for (float& v : bed) {
        y = (1 - a) * rng.Range(-1, 1) + a * y;
        v = y * 0.5f;
    }
    for (size_t i = 0; i < n; ++i) {
        float v = bed[i];
        if (i < fade) {
            float w = static_cast<float>(i) / static_cast<float>(fade);
            // At i = 0 the value is purely bed[n], the natural successor of bed[n - 1], so the
            // jump from the end back to the start is smooth. By the end of the fade, the bed's own
            // start has taken over.
            v = bed[i] * w + bed[n + i] * (1 - w);
        }
        b[i] += v;
    }
    Normalise(b, 0.7f);
    return b;
}

Buf Pour() {
    Buf b = Make(0.9f);
    Rng rng(3);
    float a = std::exp(-kTwoPi * 500 / kSr), y = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        float t = T(i);
        y = (1 - a) * rng.Range(-1, 1) + a * y;
        // The volume swings between 0.1 and 1.0 about 7.5 times a second. The slower inner sine
        // shifts the phase so that the gurgle is not regular.
        float lfo = 0.55f + 0.45f * std::sin(kTwoPi * 7.5f * t + 1.3f * std::sin(kTwoPi * 2.1f * t));
        b[i] = y * 1.6f * lfo;
    }
    for (int k = 0; k < 14; ++k) {
        float f0 = rng.Range(140, 320);
        // A bubble can start at up to 0.82 s and last up to 0.09 s, so a late one may be cut at
        // 0.9 s; wrap is off because this sound has fades at both ends.
        Bubble(b, static_cast<size_t>(rng.Range(0, 0.82f) * kSr), rng.Range(0.04f, 0.09f), f0,
               f0 * rng.Range(1.6f, 2.4f), rng.Range(0.4f, 0.8f), false);
    }
    Fades(b, 0.03f, 0.12f);
    Normalise(b, 0.75f);
    return b;
}

Buf Buy() {
    Buf b = Make(0.7f);
    NoiseBurst(b, 0, 0.05f, 0.7f, 70, 5000, 4);
    Tone(b, 0, 0.07f, 520, 0.5f, 60, 0.001f, kKa);
    Tone(b, 0.09f, 0.6f, NoteHz(19), 0.5f, 6, 0.002f, kBell);    // E6
    Tone(b, 0.16f, 0.54f, NoteHz(26), 0.45f, 6, 0.002f, kBell);  // B6
    Fades(b, 0.001f, 0.01f);
    Normalise(b, 0.8f);
    return b;
}

Buf Win() {
    Buf b = Make(1.0f);
    const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) {
        float st = 0.11f * static_cast<float>(i);
        // The notes start 0.11 s apart. The last one starts at 0.33 s and is held to the end; the
        // two tones after the loop join it there to form a chord.
        float dur = i == 3 ? 1.0f - st : 0.3f;
        Tone(b, st, dur, NoteHz(notes[i]), 0.5f, i == 3 ? 3.5f : 9.0f, 0.005f, kSoft);
    }
    Tone(b, 0.33f, 0.67f, NoteHz(10), 0.25f, 3.5f, 0.01f, kSoft);
    Tone(b, 0.33f, 0.67f, NoteHz(7), 0.2f, 3.5f, 0.01f, kSoft);
    Normalise(b, 0.8f);
    return b;
}

Buf Fail() {
    Buf b = Make(1.0f);
    Tone(b, 0.0f, 0.26f, NoteHz(-2), 0.5f, 5, 0.006f, kFailT);                // G4
    Tone(b, 0.24f, 0.26f, NoteHz(-5), 0.5f, 5, 0.006f, kFailT);               // E4
    Tone(b, 0.48f, 0.52f, NoteHz(-9), 0.5f, 3, 0.006f, kFailT, NoteHz(-12));  // C4 sliding down
    Normalise(b, 0.75f);
    return b;
}

Buf Complete() {
    Buf b = Make(1.1f);
    Tone(b, 0.0f, 1.1f, NoteHz(19), 0.5f, 3.2f, 0.002f, kChime);
    Tone(b, 0.08f, 1.02f, NoteHz(23), 0.4f, 3.2f, 0.002f, kChime);
    Tone(b, 0.16f, 0.94f, NoteHz(26), 0.35f, 3.2f, 0.002f, kChime);
    Normalise(b, 0.8f);
    return b;
}

Buf RouletteWin() {
    Buf b = Make(1.2f);
    const int run[] = {3, 7, 10};
    for (int i = 0; i < 3; ++i)
        Tone(b, 0.1f * static_cast<float>(i), 0.12f, NoteHz(run[i]), 0.35f, 6, 0.01f, kBrass);
    for (int n : {3, 7, 10, 15}) Tone(b, 0.32f, 0.88f, NoteHz(n), 0.22f, 1.8f, 0.02f, kBrass);
    NoiseBurst(b, 0.32f, 0.3f, 0.15f, 12, 7000, 5);
    Fades(b, 0.001f, 0.08f);
    Normalise(b, 0.8f);
    return b;
}

Buf RouletteTick() {
    Buf b = Make(0.05f);
    NoiseBurst(b, 0, 0.03f, 0.8f, 220, 3000, 6);
    Tone(b, 0, 0.05f, 1800, 0.5f, 150, 0.0005f);
    Fades(b, 0.0005f, 0.005f);
    Normalise(b, 0.7f);
    return b;
}

Buf CoinBlip() {
    Buf b = Make(0.3f);
    Tone(b, 0, 0.08f, NoteHz(14), 0.5f, 8, 0.002f, kSquare);       // B5
    Tone(b, 0.07f, 0.23f, NoteHz(19), 0.5f, 12, 0.002f, kSquare);  // E6
    Normalise(b, 0.75f);
    return b;
}

Buf Unlock() {
    Buf b = Make(0.8f);
    Rng rng(7);
    for (int i = 0; i < 12; ++i) {
        float st = 0.045f * static_cast<float>(i);
        // The steps (i * 5) % 17 run 0, 5, 10, 15, 3, 8, 13, 1 and so on, so the pings jump about
        // instead of climbing a scale. The factor detunes each by up to half a percent.
        float hz = NoteHz(15 + (i * 5) % 17) * rng.Range(0.995f, 1.005f);
        Tone(b, st, 0.8f - st, hz, 0.3f, 9, 0.002f, kPing);
    }
    Normalise(b, 0.75f);
    return b;
}

Buf AllDrops() {
    Buf b = Make(0.25f);
    Bubble(b, 0, 0.14f, 180, 620, 0.9f, false);
    Tone(b, 0.0f, 0.25f, 140, 0.3f, 25, 0.003f);
    Fades(b, 0.001f, 0.03f);
    Normalise(b, 0.7f);
    return b;
}

using SynthFn = Buf (*)();
// The table is built on first use and then shared. KnownSound and SynthSound both read it, so a
// name accepted by the first has a builder in the second.
const std::map<std::string, SynthFn>& Synths() {
    static const std::map<std::string, SynthFn> m = {
        {"click", Click},
        {"squeeze", Squeeze},
        {"pour", Pour},
        {"buy", Buy},
        {"win", Win},
        {"fail", Fail},
        {"complete", Complete},
        {"roulette_win", RouletteWin},
        {"roulette_tick", RouletteTick},
        {"coin", CoinBlip},
        {"unlock", Unlock},
        {"all_drops", AllDrops},
    };
    return m;
}

void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x & 0xFF));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>((x >> (8 * i)) & 0xFF));
}
void PutTag(std::vector<uint8_t>& v, const char* tag) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

bool KnownSound(const std::string& name) {
    return Synths().count(name) > 0;
}

// Runs the builder anew on each call; nothing is cached.
std::vector<float> SynthSound(const std::string& name) {
    auto it = Synths().find(name);
    return it == Synths().end() ? std::vector<float>{} : it->second();
}

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> v;
    v.reserve(44 + dataBytes);
    PutTag(v, "RIFF");
    // The RIFF length counts everything after its own field: "WAVE" 4, fmt chunk 24, data header
    // 8, then the samples.
    Put32(v, 36 + dataBytes);
    PutTag(v, "WAVE");
    PutTag(v, "fmt ");
    Put32(v, 16);
    Put16(v, 1);  // PCM
    Put16(v, 1);  // mono
    Put32(v, kSampleRate);
    // Bytes per second, 88200; the next value is the 2 bytes of one mono sample.
    Put32(v, kSampleRate * 2);
    Put16(v, 2);
    Put16(v, 16);
    PutTag(v, "data");
    Put32(v, dataBytes);
    for (float s : samples) {
        // Clamping comes before the scaling, because a sample above 1 would otherwise wrap to the
        // opposite sign in 16 bits. 0.8 becomes 26214, and -1 becomes -32767.
        long q = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        Put16(v, static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    return v;
}

}  // namespace baker
