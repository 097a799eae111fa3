/*
 * Checks kSubbandNorms three ways: against listed values, against energies of unit coefficients
 * synthesized through the reference transforms for levels 1 to 8, and against an autocorrelation
 * recurrence up to kSubbandNormLevels - 1. A two-dimensional basis function is the product of a
 * row and a column function, so its squared norm is the product of their energies. The table entry
 * is its square root: the low energy for LL, sqrt(low * high) for the mixed bands, and the high
 * energy for HH. The colour transform norms are checked as column norms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "separable_reference.h"
#include "signal/subband_norms.h"

namespace corvane {
namespace {

// First index of kSubbandNorms: 0 selects the 5/3 tables and 1 the 9/7 tables.
constexpr int kFilter53 = 0;
constexpr int kFilter97 = 1;

// The 5/3 synthesis without its roundings, which the norms are defined on.
void synthesize53Linear(std::vector<double>* y, int64_t i0) {
    if (y->size() == 1) {
        if (i0 & 1) (*y)[0] /= 2;
        return;
    }
    const int64_t n = static_cast<int64_t>(y->size()), i1 = i0 + n;
    const int64_t margin = 3;
    std::vector<double> x;
    for (int64_t i = i0 - margin; i < i1 + margin; ++i) x.push_back((*y)[reference::extendedIndex(i, i0, i1) - i0]);
    const int64_t first = i0 - margin, size = static_cast<int64_t>(x.size());
    for (int64_t k = 1; k + 1 < size; ++k) {
        // Divides exactly, without the +2 offset and the floor used by the integer synthesis.
        if (((first + k) & 1) == 0) x[k] -= (x[k - 1] + x[k + 1]) / 4;
    }
    for (int64_t k = 2; k + 2 < size; ++k) {
        if ((first + k) & 1) x[k] += (x[k - 1] + x[k + 1]) / 2;
    }
    for (int64_t k = 0; k < n; ++k) (*y)[k] = x[k + margin];
}

void synthesizeLine(int filter, std::vector<double>* y, int64_t i0) {
    if (filter == kFilter97) {
        reference::synthesize97(y, i0, reference::kExactLifting);
    } else {
        synthesize53Linear(y, i0);
    }
}

// Squared norm of the one-dimensional basis function of a coefficient at
// `level`, low-pass or high-pass at that level, found by synthesizing a unit
// coefficient through every level down to the samples.
double basisEnergy(int filter, uint32_t level, bool high) {
    const uint64_t spacing = uint64_t{1} << level;
    // 24 coefficients per level-`level` spacing. A low-pass unit sits at 12 * spacing. The
    // high-pass index 12 * spacing + spacing / 2 is position 25, which is odd, at stride spacing /
    // 2: at level 3, index 100 read at stride 4.
    std::vector<double> signal(24 * spacing, 0.0);
    signal[high ? 12 * spacing + spacing / 2 : 12 * spacing] = 1.0;
    // Coarsest level first. Each pass reads the entries at stride 2^s, synthesizes them from
    // position 0, and writes them back to the same places.
    for (uint32_t s = level; s-- > 0;) {
        std::vector<double> samples;
        for (uint64_t i = 0; i < signal.size(); i += uint64_t{1} << s) samples.push_back(signal[i]);
        synthesizeLine(filter, &samples, 0);
        for (uint64_t j = 0; j < samples.size(); ++j) signal[j << s] = samples[j];
    }
    double energy = 0;
    for (double v : signal) energy += v * v;
    return energy;
}

// The same energies for every level, from the autocorrelation of the
// one-level basis functions: synthesizing through one more level maps the
// autocorrelation a to sum_j r_low[m - 2j] a[j], and lags beyond the low-pass
// filter's reach never come back to lag 0.
std::vector<double> energiesByAutocorrelation(int filter, bool high) {
    // Autocorrelation for lags -reach to reach, stored at offset reach. Terms that fall outside f
    // add nothing.
    auto autocorrelation = [](const std::vector<double>& f, int reach) {
        std::vector<double> r(2 * reach + 1, 0.0);
        const int n = static_cast<int>(f.size());
        for (int m = -reach; m <= reach; ++m) {
            for (int i = 0; i < n; ++i) {
                if (i + m >= 0 && i + m < n) r[m + reach] += f[i] * f[i + m];
            }
        }
        return r;
    };
    // A unit at 16 or 17 of 32 samples gives the one-level low-pass or high-pass basis function.
    auto oneLevelBasis = [&](bool highPass) {
        std::vector<double> signal(32, 0.0);
        signal[highPass ? 17 : 16] = 1.0;
        synthesizeLine(filter, &signal, 0);
        return signal;
    };
    const int reach = 12;
    const std::vector<double> low = autocorrelation(oneLevelBasis(false), reach);
    std::vector<double> current = autocorrelation(oneLevelBasis(high), reach);
    // Entry 0 is a placeholder, so that energies[level] is the energy at that level. The energy is
    // the lag-0 autocorrelation.
    std::vector<double> energies = {0.0, current[reach]};
    for (uint32_t level = 2; level < kSubbandNormLevels; ++level) {
        std::vector<double> next(2 * reach + 1, 0.0);
        for (int m = -reach; m <= reach; ++m) {
            for (int j = -reach; j <= reach; ++j) {
                // Lag k of the low-pass autocorrelation meets lag j of the current one at m - 2j.
                // Pairs whose k falls beyond the low-pass reach contribute nothing.
                const int k = m - 2 * j;
                if (k >= -reach && k <= reach) next[m + reach] += low[k + reach] * current[j + reach];
            }
        }
        current = next;
        energies.push_back(current[reach]);
    }
    return energies;
}

// The 9/7 tables hold twice the norm for HL and LH and four times it for HH.
double highPassFactor(int filter, int kind) {
    if (filter == kFilter53) return 1;
    // For the 9/7 filter, mixed bands are doubled and HH quadrupled. The 5/3 tables are used as
    // they stand.
    return kind == kNormHighHigh ? 4 : (kind == kNormMixed ? 2 : 1);
}

double expectedNorm(int filter, int kind, double lowEnergy, double highEnergy) {
    const double norm = kind == kNormLowLow    ? lowEnergy
                        : kind == kNormMixed   ? std::sqrt(lowEnergy * highEnergy)
                                               : highEnergy;
    return norm * highPassFactor(filter, kind);
}

TEST(SubbandNorms, HoldTheListedValues) {
    struct Case {
        int filter, kind;
        float levels1to5[5];
    };
    const Case cases[] = {
        {kFilter53, kNormLowLow, {1.5f, 2.75f, 5.375f, 10.6875f, 21.34375f}},
        {kFilter53, kNormMixed, {1.03833f, 1.59222f, 2.91966f, 5.70278f, 11.3367f}},
        {kFilter53, kNormHighHigh, {0.71875f, 0.921875f, 1.58594f, 3.04297f, 6.02148f}},
        {kFilter97, kNormLowLow, {1.96591f, 4.12241f, 8.41674f, 16.9356f, 33.9249f}},
        {kFilter97, kNormMixed, {2.02257f, 3.99362f, 8.36674f, 17.0682f, 34.3335f}},
        {kFilter97, kNormHighHigh, {2.08087f, 3.86886f, 8.31702f, 17.2019f, 34.7469f}},
    };
    for (const Case& c : cases) {
        // Level 0 is the untransformed sample: 1 for LL and 0 for the other kinds.
        EXPECT_EQ(c.kind == kNormLowLow ? 1.0f : 0.0f, kSubbandNorms[c.filter][c.kind][0]);
        for (int level = 1; level <= 5; ++level) {
            const float listed = c.levels1to5[level - 1];
            // The listed values carry about six significant digits, so the tolerance is relative,
            // 5e-6 of the value.
            EXPECT_NEAR(listed, kSubbandNorms[c.filter][c.kind][level], listed * 5e-6)
                << "filter " << c.filter << ", kind " << c.kind << ", level " << level;
        }
    }
    EXPECT_NEAR(682.667f, kSubbandNorms[kFilter53][kNormLowLow][10], 0.001);
    // Spot checks beyond level 5. The 9/7 HH value at level 32 is large, so its tolerance is
    // absolute, 1e4.
    EXPECT_NEAR(4.67997e9f, kSubbandNorms[kFilter97][kNormHighHigh][32], 1e4);
}

TEST(SubbandNorms, EqualTheNormsOfSynthesizedUnitCoefficients) {
    for (int filter : {kFilter53, kFilter97}) {
        for (uint32_t level = 1; level <= 8; ++level) {
            const double low = basisEnergy(filter, level, false);
            const double high = basisEnergy(filter, level, true);
            for (int kind : {kNormLowLow, kNormMixed, kNormHighHigh}) {
                const double expected = expectedNorm(filter, kind, low, high);
                // Synthesis in double precision must match the table to 1e-7 relative for levels 1
                // to 8.
                EXPECT_NEAR(expected, kSubbandNorms[filter][kind][level], expected * 1e-7)
                    << "filter " << filter << ", kind " << kind << ", level " << level;
            }
        }
    }
}

TEST(SubbandNorms, FollowTheSameRuleUpToLevel32) {
    for (int filter : {kFilter53, kFilter97}) {
        const std::vector<double> low = energiesByAutocorrelation(filter, false);
        const std::vector<double> high = energiesByAutocorrelation(filter, true);
        // The recurrence reaches every level the tables hold, past where direct synthesis would
        // need very long signals.
        for (uint32_t level = 1; level < kSubbandNormLevels; ++level) {
            for (int kind : {kNormLowLow, kNormMixed, kNormHighHigh}) {
                const double expected = expectedNorm(filter, kind, low[level], high[level]);
                EXPECT_NEAR(expected, kSubbandNorms[filter][kind][level], expected * 1e-7)
                    << "filter " << filter << ", kind " << kind << ", level " << level;
            }
        }
    }
}

TEST(ColourTransformNorms, AreTheColumnNormsOfTheInverseTransformsToFourDecimals) {
    // Columns of Y, U and V in R, G and B, without the roundings.
    const double reversible[3][3] = {{1, 1, 1}, {-0.25, -0.25, 0.75}, {0.75, -0.25, -0.25}};
    const double irreversible[3][3] = {{1, 1, 1}, {-0.00001, -0.34413, 1.772}, {1.402, -0.71414, 0.00004}};
    for (int component = 0; component < 3; ++component) {
        for (int kind = 0; kind < 2; ++kind) {
            const double* column = kind == 0 ? reversible[component] : irreversible[component];
            // The column norm rounded to four decimals must equal the stored float. The reversible
            // U column gives sqrt(0.0625 + 0.0625 + 0.5625) = sqrt(0.6875), which rounds to
            // 0.8292, and Y gives sqrt(3), which rounds to 1.7321.
            const double norm = std::sqrt(column[0] * column[0] + column[1] * column[1] + column[2] * column[2]);
            EXPECT_FLOAT_EQ(static_cast<float>(std::round(norm * 1e4) / 1e4), kColourTransformNorms[kind][component])
                << "kind " << kind << ", component " << component;
        }
    }
}

}  // namespace
}  // namespace corvane
