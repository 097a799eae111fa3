/*
 * Tests the MQ arithmetic coder on three levels: the shared state table and the encoder's doubled
 * state list built from it, the context reset, and agreement between encoder and decoder. The
 * helpers encode a list of context-and-bit decisions into one segment from fresh contexts and
 * decode them back along the same context sequence. codeRandomRun also records, at random pass
 * boundaries, the bytes written plus estimateFlushLength, and a prefix of that length must decode
 * the decisions up to the boundary. Further tests cover byte stuffing after 0xFF, flush dropping
 * trailing 0xFF bytes, segments terminated in turn with contexts carried across, output overflow,
 * and reading raw bits.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "entropy/mq_decoder.h"
#include "entropy/mq_encoder.h"
#include "entropy/mq_encoder_states.h"
#include "entropy/mq_state_table.h"

namespace corvane {
namespace {

struct Decision {
    uint32_t context;
    uint32_t bit;
};

// Encodes one segment from a fresh coder into a roomy buffer and returns its bytes.
std::vector<uint8_t> encodeSegment(const std::vector<Decision>& decisions) {
    // Allows 16 bytes plus two per decision, so the encoder should not run out of room.
    std::vector<uint8_t> buffer(16 + decisions.size() * 2);
    MqEncoder encoder;
    setMqEncoderOutput(&encoder, buffer.data(), static_cast<uint32_t>(buffer.size()));
    resetContexts(&encoder);
    start(&encoder);
    for (const Decision& decision : decisions) encode(&encoder, decision.context, decision.bit);
    // With no decisions the coder stays fresh, is not flushed, and the segment comes back empty.
    if (!isFresh(&encoder)) flush(&encoder);
    buffer.resize(written(&encoder));
    return buffer;
}

// The decoder must see the contexts in the same order as the encoder for the bits to come back.
std::vector<uint32_t> decodeSegment(const std::vector<uint8_t>& bytes, const std::vector<Decision>& decisions) {
    MqDecoder decoder;
    resetContexts(&decoder);
    startSegment(&decoder, bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::vector<uint32_t> bits;
    for (const Decision& decision : decisions) bits.push_back(decode(&decoder, decision.context));
    return bits;
}

std::vector<uint32_t> bitsOf(const std::vector<Decision>& decisions) {
    std::vector<uint32_t> bits;
    for (const Decision& decision : decisions) bits.push_back(decision.bit);
    return bits;
}

TEST(MqStateTable, EntriesHaveTheirStoredBytes) {
    struct Case {
        int index;
        uint8_t bytes[4];
    };
    // Compares the first four bytes of each entry as laid out in memory against fixed values, so
    // both the field layout and the contents are pinned.
    const Case cases[] = {{0, {0x01, 0xD6, 0x01, 0x01}}, {1, {0x01, 0x34, 0x05, 0x01}}, {46, {0x01, 0x56, 0x00, 0x00}}};
    for (const Case& c : cases) {
        uint8_t stored[4];
        std::memcpy(stored, &kMqStateTable[c.index], 4);
        EXPECT_EQ(0, std::memcmp(stored, c.bytes, 4)) << "entry " << c.index;
    }
}

TEST(MqStateTable, TransitionsStayInTheTableAndOnlyTheHalfStatesSwitch) {
    // Both moves must keep the successor inside the table, and the switch bit may be set only in
    // entries 0, 6 and 14.
    for (int index = 0; index < kMqStateCount; ++index) {
        const MqStateEntry& entry = kMqStateTable[index];
        EXPECT_GE(index + entry.lpsMove, 0);
        EXPECT_LT(index + entry.lpsMove, kMqStateCount);
        EXPECT_GE(index + entry.mpsMove, 0);
        EXPECT_LT(index + entry.mpsMove, kMqStateCount);
        const bool switches = (entry.qeAndSwitch >> kMqSwitchShift) != 0;
        EXPECT_EQ(switches, index == 0 || index == 6 || index == 14) << "entry " << index;
    }
}

TEST(MqContexts, ResetGivesTheInitialStates) {
    MqContexts contexts;
    resetContexts(&contexts);
    for (int context = 0; context < kMqContextCount; ++context) {
        const int expected = context == 0 ? 3 : context == 1 ? 4 : context == 18 ? 46 : 0;
        EXPECT_EQ(&kMqStateTable[expected], contexts.state[context]) << "context " << context;
        EXPECT_EQ(0u, contexts.mps[context]);
    }
}

// The encoder's states are the shared table's, each twice: every transition
// must land on the shared table's successor with the MPS it leaves behind.
TEST(MqEncoderStates, FollowTheSharedTableForBothSenses) {
    for (int index = 0; index < kMqStateCount; ++index) {
        const MqStateEntry& shared = kMqStateTable[index];
        const uint32_t switches = shared.qeAndSwitch >> kMqSwitchShift;
        for (uint32_t mps = 0; mps < 2; ++mps) {
            // The encoder state for shared entry i with MPS m sits at slot 2 * i + m.
            const MqEncoderState& state = kMqEncoderStates[2 * index + mps];
            EXPECT_EQ(shared.qeAndSwitch & kMqQeMask, state.qe) << "state " << index << " MPS " << mps;
            EXPECT_EQ(mps, state.mps);
            EXPECT_EQ(&kMqEncoderStates[2 * (index + shared.mpsMove) + mps], state.afterMps)
                << "state " << index << " MPS " << mps;
            // After an LPS the MPS flips only when the shared entry's switch bit is set, so from
            // entry 6 with MPS 0 the successor has MPS 1.
            EXPECT_EQ(&kMqEncoderStates[2 * (index + shared.lpsMove) + (mps ^ switches)], state.afterLps)
                << "state " << index << " MPS " << mps;
        }
    }
}

TEST(MqEncoder, ResetGivesTheInitialStatesWithMpsZero) {
    MqEncoder encoder;
    resetContexts(&encoder);
    for (int context = 0; context < kMqContextCount; ++context) {
        const int expected = context == 0 ? 3 : context == 1 ? 4 : context == 18 ? 46 : 0;
        // Each context must point at an even slot, which is its state with MPS 0.
        EXPECT_EQ(&kMqEncoderStates[2 * expected], encoder.contexts[context]) << "context " << context;
    }
}

TEST(MqCoder, SingleDecisionsGiveTheirKnownBytes) {
    struct Case {
        Decision decision;
        uint8_t byte;
    };
    const Case cases[] = {{{0, 0}, 0x15}, {{18, 1}, 0xAC}};
    for (const Case& c : cases) {
        const std::vector<Decision> decisions{c.decision};
        const std::vector<uint8_t> bytes = encodeSegment(decisions);
        EXPECT_EQ(std::vector<uint8_t>{c.byte}, bytes) << "context " << c.decision.context;
        // The single byte must also decode back to the one decision.
        EXPECT_EQ(bitsOf(decisions), decodeSegment(bytes, decisions));
    }
}

TEST(MqCoder, FreshCoderFlushedAtOnceStoresNothing) {
    uint8_t buffer[8] = {};
    MqEncoder encoder;
    setMqEncoderOutput(&encoder, buffer, sizeof buffer);
    resetContexts(&encoder);
    start(&encoder);
    EXPECT_TRUE(isFresh(&encoder));
    flush(&encoder);
    EXPECT_EQ(0u, written(&encoder));
}

TEST(MqDecoder, EmptySegmentReadsOnes) {
    MqDecoder decoder;
    startSegment(&decoder, nullptr, 0);
    // With no bytes the decoder reads ones: c holds 0xFFFF00 shifted left by 7, one bit is
    // counted, and remaining goes negative.
    EXPECT_EQ(0xFFFF00u << 7, decoder.c);
    EXPECT_EQ(1, decoder.ct);
    EXPECT_LT(decoder.remaining, 0);
}

// A run of decisions cut into passes, with the truncation length that the
// encoder gives each pass boundary.
struct PassedRun {
    std::vector<Decision> decisions;
    std::vector<size_t> passEnds;        // decisions coded when each pass ended
    std::vector<uint32_t> passLengths;   // written + estimateFlushLength() there
    std::vector<uint8_t> bytes;
};

PassedRun codeRandomRun(uint32_t seed, size_t count, double lpsChance) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<uint32_t> context(0, kMqContextCount - 1);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // Passes span 1 to 300 decisions.
    std::uniform_int_distribution<size_t> passSize(1, 300);
    PassedRun run;
    std::vector<uint8_t> buffer(16 + count * 2);
    MqEncoder encoder;
    setMqEncoderOutput(&encoder, buffer.data(), static_cast<uint32_t>(buffer.size()));
    resetContexts(&encoder);
    start(&encoder);
    size_t nextEnd = passSize(random);
    for (size_t i = 0; i < count; ++i) {
        Decision decision{context(random), 0};
        // Mostly the context's MPS, so that states adapt and long MPS runs occur.
        decision.bit = encoder.contexts[decision.context]->mps ^ (chance(random) < lpsChance ? 1u : 0u);
        encode(&encoder, decision.context, decision.bit);
        run.decisions.push_back(decision);
        if (i + 1 == nextEnd) {
            run.passEnds.push_back(i + 1);
            // Recorded before any later decision is coded, so the length covers exactly the
            // decisions up to this boundary.
            run.passLengths.push_back(written(&encoder) + estimateFlushLength(&encoder));
            nextEnd += passSize(random);
        }
    }
    flush(&encoder);
    EXPECT_FALSE(encoder.overflowed);
    buffer.resize(written(&encoder));
    run.bytes = buffer;
    return run;
}

TEST(MqCoder, EveryPassDecodesFromItsTruncationLength) {
    struct Case {
        uint32_t seed;
        double lpsChance;
    };
    // LPS chances fall from even odds to 0.002, so the last cases code long MPS runs.
    const Case cases[] = {{1, 0.5}, {2, 0.2}, {3, 0.05}, {4, 0.01}, {5, 0.002}};
    for (const Case& c : cases) {
        const PassedRun run = codeRandomRun(c.seed, 20000, c.lpsChance);
        EXPECT_EQ(bitsOf(run.decisions), decodeSegment(run.bytes, run.decisions)) << "seed " << c.seed;
        for (size_t pass = 0; pass < run.passEnds.size(); ++pass) {
            // The estimate can exceed what the finished segment stores, so it is clipped to the
            // byte count.
            const size_t length = std::min<size_t>(run.passLengths[pass], run.bytes.size());
            const std::vector<uint8_t> prefix(run.bytes.begin(), run.bytes.begin() + length);
            const std::vector<Decision> covered(run.decisions.begin(), run.decisions.begin() + run.passEnds[pass]);
            ASSERT_EQ(bitsOf(covered), decodeSegment(prefix, covered)) << "seed " << c.seed << " pass " << pass;
        }
    }
}

TEST(MqCoder, NeverStoresAMarkerOrATrailingFF) {
    size_t stuffedBytes = 0;
    for (uint32_t seed = 10; seed < 40; ++seed) {
        const PassedRun run = codeRandomRun(seed, 4000, 0.3);
        ASSERT_FALSE(run.bytes.empty());
        // A finished segment never ends in 0xFF.
        EXPECT_NE(0xFF, run.bytes.back());
        for (size_t i = 0; i + 1 < run.bytes.size(); ++i) {
            if (run.bytes[i] != 0xFF) continue;
            ++stuffedBytes;
            // After each 0xFF the next byte stays at or below 0x8F, so the pair never falls in the
            // marker range from 0xFF90 up.
            EXPECT_LE(run.bytes[i + 1], 0x8F) << "seed " << seed << " byte " << i;
        }
    }
    // Requires at least one 0xFF across the seeds, so the stuffing check is not vacuous.
    EXPECT_GT(stuffedBytes, 0u) << "the runs should exercise bit stuffing";
}

TEST(MqCoder, TrailingFFRemovedByFlushStillDecodes) {
    // Search short runs for one whose termination ended in 0xFF bytes; flush
    // leaves them behind the cursor in the buffer.
    int shortened = 0;
    for (uint32_t seed = 0; seed < 3000 && shortened < 5; ++seed) {
        std::mt19937 random(seed);
        std::vector<Decision> decisions;
        for (int i = 0; i < 40; ++i) decisions.push_back({static_cast<uint32_t>(random() % kMqContextCount), static_cast<uint32_t>(random() & 1u)});
        // Zeroed, so a 0xFF found just past the written length can only have come from the
        // encoder.
        std::vector<uint8_t> buffer(128, 0);
        MqEncoder encoder;
        setMqEncoderOutput(&encoder, buffer.data(), static_cast<uint32_t>(buffer.size()));
        resetContexts(&encoder);
        start(&encoder);
        for (const Decision& decision : decisions) encode(&encoder, decision.context, decision.bit);
        flush(&encoder);
        const uint32_t length = written(&encoder);
        // A 0xFF right after the written length means flush stored it and then cut it off.
        if (buffer[length] != 0xFF) continue;
        ++shortened;
        // After cutting, the kept bytes must not end in 0xFF either.
        ASSERT_TRUE(length == 0 || buffer[length - 1] != 0xFF);
        const std::vector<uint8_t> bytes(buffer.begin(), buffer.begin() + length);
        // Decoding must still work, because the ones the decoder reads past the end replace the
        // dropped bytes.
        EXPECT_EQ(bitsOf(decisions), decodeSegment(bytes, decisions)) << "seed " << seed;
    }
    // Exactly five such runs must turn up within the 3000 seeds.
    EXPECT_EQ(5, shortened);
}

TEST(MqCoder, TerminatedSegmentsDecodeOneByOne) {
    std::mt19937 random(77);
    std::vector<std::vector<Decision>> segments(30);
    std::vector<uint8_t> buffer(64 * 1024);
    MqEncoder encoder;
    setMqEncoderOutput(&encoder, buffer.data(), static_cast<uint32_t>(buffer.size()));
    resetContexts(&encoder);
    std::vector<uint32_t> ends;
    for (std::vector<Decision>& segment : segments) {
        // Each segment restarts the coder while the contexts, reset once above, carry over.
        start(&encoder);
        // A count of 0 gives an empty segment, which is left unflushed and adds no bytes.
        const size_t count = random() % 200;
        for (size_t i = 0; i < count; ++i) {
            // One bit in four is 1.
            Decision decision{static_cast<uint32_t>(random() % kMqContextCount), (random() % 4) == 0 ? 1u : 0u};
            encode(&encoder, decision.context, decision.bit);
            segment.push_back(decision);
        }
        if (!isFresh(&encoder)) flush(&encoder);
        ends.push_back(written(&encoder));
    }
    // Contexts carry over from segment to segment, as on the encoding side.
    MqDecoder decoder;
    resetContexts(&decoder);
    uint32_t begin = 0;
    for (size_t s = 0; s < segments.size(); ++s) {
        // Each segment is decoded from its own byte range, between the previous end and its own.
        startSegment(&decoder, buffer.data() + begin, ends[s] - begin);
        for (const Decision& decision : segments[s]) {
            ASSERT_EQ(decision.bit, decode(&decoder, decision.context)) << "segment " << s;
        }
        begin = ends[s];
    }
}

TEST(MqEncoder, ReportsAFullOutputWithoutWritingPastIt) {
    std::vector<uint8_t> buffer(40, 0xEE);
    MqEncoder encoder;
    // Only the first 32 of the 40 bytes are offered, and the last 8 show whether anything was
    // written past the limit.
    setMqEncoderOutput(&encoder, buffer.data(), 32);
    resetContexts(&encoder);
    start(&encoder);
    std::mt19937 random(5);
    // Random bits barely compress, so 2000 of them need far more than 32 bytes.
    for (int i = 0; i < 2000; ++i) {
        encode(&encoder, static_cast<uint32_t>(random() % kMqContextCount), static_cast<uint32_t>(random() & 1u));
    }
    flush(&encoder);
    EXPECT_TRUE(encoder.overflowed);
    EXPECT_LE(written(&encoder), 32u);
    for (size_t i = 32; i < buffer.size(); ++i) EXPECT_EQ(0xEE, buffer[i]);
}

TEST(MqDecoder, RawSegmentSkipsTheStuffedBitAfterFF) {
    // 0xA5, then 0xFF, then 0x55 whose top bit is the stuffed zero; past the
    // end 0xFF is supplied (no stuffing after 0x55, so eight ones).
    const uint8_t bytes[] = {0xA5, 0xFF, 0x55};
    const uint32_t expected[] = {1, 0, 1, 0, 0, 1, 0, 1,  // 0xA5
                                 1, 1, 1, 1, 1, 1, 1, 1,  // 0xFF
                                 1, 0, 1, 0, 1, 0, 1,     // 0x55 without its top bit
                                 1, 1, 1, 1, 1, 1, 1, 1,  // supplied 0xFF
                                 1, 1, 1, 1, 1, 1, 1};    // supplied 0xFF after 0xFF: seven bits
    MqDecoder decoder;
    startRawSegment(&decoder, bytes, sizeof bytes);
    // 38 bits in all: after each 0xFF, stored or supplied, the next byte yields only seven bits.
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        EXPECT_EQ(expected[i], decodeRaw(&decoder)) << "bit " << i;
    }
}

}  // namespace
}  // namespace corvane
