// The authored juice colours tell the ingredients apart: CIEDE2000 distances (sRGB, D65) from the
// shipped asset. Any two ingredients can stand in one goal (every bought ingredient of an open tab
// is a candidate, and a goal only keeps neighbouring layers apart), so every pair is held to 10;
// two of one tab, which sit side by side in the carousel, to 12. The figures under simulated
// colour-vision deficiencies (Machado et al. 2009, severity 1) are printed beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/IngredientSettings.h"
#include "platform/engine/Assets.h"
#include "support/BuildPaths.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double GOAL_FLOOR = 10.0;
constexpr double TAB_FLOOR = 12.0;

using Lab = std::array<double, 3>;
using Rgb = std::array<double, 3>;  // linear sRGB, 0..1

// Undoes the sRGB transfer curve, since the matrices below work on linear light. A channel byte of
// 128 is 0.502 and becomes about 0.216.
double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Goes through XYZ, with x and z divided by the D65 white point. White, with all channels 1, makes
// x, y and z equal 1 and so gives L = 100 with a and b at 0.
Lab LabOf(const Rgb& l) {
    const double x = (0.4124564 * l[0] + 0.3575761 * l[1] + 0.1804375 * l[2]) / 0.95047;
    const double y = 0.2126729 * l[0] + 0.7151522 * l[1] + 0.0721750 * l[2];
    const double z = (0.0193339 * l[0] + 0.1191920 * l[1] + 0.9503041 * l[2]) / 1.08883;
    // A cube root with a straight line near black. Both parts give 24 / 116 at the threshold 216 /
    // 24389, so there is no jump, and t = 0 gives 16 / 116, which makes L exactly 0.
    auto f = [](double t) {
        return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
    };
    return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

// CIEDE2000 with kL = kC = kH = 1 (Sharma, Wu and Dalal 2005).
double DeltaE2000(const Lab& p, const Lab& q) {
    auto deg = [](double r) { return r * 180.0 / PI; };
    auto rad = [](double d) { return d * PI / 180.0; };
    const double c1 = std::hypot(p[1], p[2]), c2 = std::hypot(q[1], q[2]);
    const double cMean7 = std::pow((c1 + c2) / 2.0, 7.0);
    // Close to 0.5 for greyish pairs and close to 0 for vivid ones, so the a axis is stretched by
    // up to half where chroma is small.
    const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * p[1], a2 = (1.0 + g) * q[1];
    const double c1p = std::hypot(a1, p[2]), c2p = std::hypot(a2, q[2]);
    // Hue angle in degrees, from 0 up to 360. A pure grey has no hue and gets 0; the tests on c1p
    // * c2p keep that 0 from being used as a real angle.
    auto hue = [&](double a, double b) {
        if (a == 0.0 && b == 0.0) return 0.0;
        const double h = deg(std::atan2(b, a));
        return h < 0.0 ? h + 360.0 : h;
    };
    const double h1 = hue(a1, p[2]), h2 = hue(a2, q[2]);
    double dh = 0.0;
    if (c1p * c2p != 0.0) {
        dh = h2 - h1;
        // Takes the short way round the circle: hues 350 and 10 differ by -340, which becomes 20.
        if (dh > 180.0) dh -= 360.0;
        if (dh < -180.0) dh += 360.0;
    }
    const double dL = q[0] - p[0], dC = c2p - c1p;
    const double dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(rad(dh) / 2.0);
    const double lMean = (p[0] + q[0]) / 2.0, cMean = (c1p + c2p) / 2.0;
    // With a grey in the pair the plain sum stays, and since the grey's hue is 0, the sum is the
    // hue of the other colour.
    double hMean = h1 + h2;
    if (c1p * c2p != 0.0) {
        // Hues more than 180 apart are averaged across the 0 mark. For 350 and 10 the sum is 360,
        // so the mean is (360 - 360) / 2 = 0, where a plain average would give 180, the opposite
        // hue.
        if (std::abs(h1 - h2) <= 180.0)
            hMean = (h1 + h2) / 2.0;
        else
            hMean = h1 + h2 < 360.0 ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos(rad(hMean - 30.0)) + 0.24 * std::cos(rad(2.0 * hMean)) +
                     0.32 * std::cos(rad(3.0 * hMean + 6.0)) - 0.20 * std::cos(rad(4.0 * hMean - 63.0));
    // Peaks at 30 for a mean hue of 275 and fades quickly on both sides, so the cross term rt
    // between chroma and hue matters only for blues.
    const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
    const double cMeanP7 = std::pow(cMean, 7.0);
    const double rc = 2.0 * std::sqrt(cMeanP7 / (cMeanP7 + std::pow(25.0, 7.0)));
    const double sl =
        1.0 + 0.015 * std::pow(lMean - 50.0, 2.0) / std::sqrt(20.0 + std::pow(lMean - 50.0, 2.0));
    const double sc = 1.0 + 0.045 * cMean, sh = 1.0 + 0.015 * cMean * t;
    const double rt = -std::sin(rad(2.0 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2.0) + std::pow(dC / sc, 2.0) + std::pow(dH / sh, 2.0) +
                     rt * (dC / sc) * (dH / sh));
}

// Machado, Oliveira and Fernandes (2009), severity 1, applied to linear sRGB.
using Matrix = std::array<std::array<double, 3>, 3>;
struct Deficiency {
    const char* name;
    Matrix m;
};
const Deficiency DEFICIENCIES[] = {
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

// Row i of the matrix gives output channel i. The clamp is needed because some results leave 0..1:
// pure green under protanopia gives a red of 1.05.
Rgb Simulated(const Matrix& m, const Rgb& c) {
    Rgb out{};
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(m[i][0] * c[0] + m[i][1] * c[1] + m[i][2] * c[2], 0.0, 1.0);
    return out;
}

TEST(Palette, DeltaE2000MatchesThePublishedPairs) {
    // The pairs also reach the special branches; the second holds a colour with a = b = 0, which
    // takes the path without a hue.
    struct Pair {
        Lab a, b;
        double expected;
    };
    // Rows 1, 7, 17, 25 and 34 of the published test data.
    const Pair pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    };
    for (const Pair& p : pairs) {
        // The published distances have four decimals, hence the tolerance.
        EXPECT_NEAR(DeltaE2000(p.a, p.b), p.expected, 1e-4);
        EXPECT_NEAR(DeltaE2000(p.b, p.a), p.expected, 1e-4) << "the distance is symmetric";
    }
}

struct Juice {
    std::string name;
    int tab;
    Rgb linear;
};

std::vector<Juice> ShippedJuices() {
    Engine::Assets assets(BLENDORA_TEST_ASSETS);
    const auto settings = Data::IngredientSettings::Load(assets);
    std::vector<Juice> juices;
    // The order sets the tab numbers 0, 1 and 2. The pointers refer to groups inside settings,
    // which has to stay alive through the loop.
    const std::vector<Data::IngredientPtr>* groups[] = {
        &settings->FruitIngredientGroup(), &settings->VegetablesGroup(), &settings->BerriesGroup()};
    for (int tab = 0; tab < 3; ++tab)
        for (const auto& entry : *groups[tab]) {
            // The colour as the screen shows it: the asset's bytes.
            const Engine::Color32 c = entry->IngredientImage().JuiceColor().ToColor32();
            // The name is copied into a std::string, so the returned list does not depend on
            // settings, which goes away with this function.
            juices.push_back({std::string(Data::IngredientName(entry->IngredientType())),
                              tab,
                              {Linear(c.r / 255.0), Linear(c.g / 255.0), Linear(c.b / 255.0)}});
        }
    return juices;
}

TEST(Palette, AnyTwoJuicesAreApartByTheFloorOfTheirPair) {
    const auto juices = ShippedJuices();
    // Without this an empty or shortened list would pass, as there would be few pairs or none to
    // compare. An intended change in the number of ingredients has to change it too.
    ASSERT_EQ(juices.size(), 36u);
    double closestGoal = 1e9, closestTab = 1e9;
    // Starting j at i + 1 visits each pair once and never a colour with itself: 36 * 35 / 2 = 630
    // pairs.
    for (size_t i = 0; i < juices.size(); ++i)
        for (size_t j = i + 1; j < juices.size(); ++j) {
            const bool sameTab = juices[i].tab == juices[j].tab;
            const double d = DeltaE2000(LabOf(juices[i].linear), LabOf(juices[j].linear));
            EXPECT_GE(d, sameTab ? TAB_FLOOR : GOAL_FLOOR) << juices[i].name << " / " << juices[j].name;
            (sameTab ? closestTab : closestGoal) = std::min(sameTab ? closestTab : closestGoal, d);
        }
    std::printf("closest pair of one tab: %.1f (floor %.0f); of two tabs: %.1f (floor %.0f)\n", closestTab,
                TAB_FLOOR, closestGoal, GOAL_FLOOR);
    // These distances are only printed. No expectation is set on them, so a colour change that
    // lowers them does not fail the test.
    for (const Deficiency& cvd : DEFICIENCIES) {
        double closest = 1e9;
        std::string pair;
        for (size_t i = 0; i < juices.size(); ++i)
            for (size_t j = i + 1; j < juices.size(); ++j) {
                const double d = DeltaE2000(LabOf(Simulated(cvd.m, juices[i].linear)),
                                            LabOf(Simulated(cvd.m, juices[j].linear)));
                // The comma joins two assignments under one if, so the distance and the names
                // always belong to the same pair.
                if (d < closest) closest = d, pair = juices[i].name + " / " + juices[j].name;
            }
        std::printf("%s: closest pair %s %.1f\n", cvd.name, pair.c_str(), closest);
    }
}

}  // namespace
