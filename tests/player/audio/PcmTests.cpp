// The PCM handling under the output, without a device: scaling each sample
// layout by a gain, and the queue's ring with the stream times of its runs.
#include "audio/PcmQueue.h"
#include "audio/VolumeCurve.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

CAudioFormat Format(int bits, bool isFloat, int channels = 1, int rate = 48000) {
    CAudioFormat format;
    format.sampleRate = rate;
    format.channels = channels;
    format.bitsPerSample = bits;
    format.frameBytes = channels * bits / 8;
    format.isFloat = isFloat;
    return format;
}

// One sample below zero and one above in each layout, scaled by a quarter.
struct GainCase {
    const char* name;
    CAudioFormat format;
    std::vector<BYTE> samples;
    std::vector<BYTE> quarter;
    std::vector<BYTE> silence;
};

std::vector<BYTE> Floats(float a, float b) {
    std::vector<BYTE> bytes(8);
    memcpy(&bytes[0], &a, 4);
    memcpy(&bytes[4], &b, 4);
    return bytes;
}

class GainTest : public ::testing::TestWithParam<GainCase> {};

TEST_P(GainTest, ScalesBothSignsAndSilences) {
    const GainCase& c = GetParam();
    std::vector<BYTE> data = c.samples;
    ApplyGain(data.data(), 2, c.format, 1.0f);
    EXPECT_EQ(data, c.samples);
    ApplyGain(data.data(), 2, c.format, 0.25f);
    EXPECT_EQ(data, c.quarter);
    data = c.samples;
    ApplyGain(data.data(), 2, c.format, 0.0f);
    EXPECT_EQ(data, c.silence);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, GainTest,
    ::testing::Values(
        GainCase{"Unsigned8", Format(8, false), {0x00, 0xC0}, {0x60, 0x90}, {0x80, 0x80}},
        GainCase{"Int16", Format(16, false), {0x00, 0x80, 0x00, 0x40}, {0x00, 0xE0, 0x00, 0x10}, {0, 0, 0, 0}},
        GainCase{"Int24",
                 Format(24, false),
                 {0x00, 0x00, 0x80, 0x00, 0x00, 0x40},
                 {0x00, 0x00, 0xE0, 0x00, 0x00, 0x10},
                 {0, 0, 0, 0, 0, 0}},
        GainCase{"Int32",
                 Format(32, false),
                 {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40},
                 {0x00, 0x00, 0x00, 0xE0, 0x00, 0x00, 0x00, 0x10},
                 std::vector<BYTE>(8, 0)},
        GainCase{"Float", Format(32, true), Floats(-1.0f, 0.5f), Floats(-0.25f, 0.125f), Floats(0.0f, 0.0f)}),
    [](const ::testing::TestParamInfo<GainCase>& info) { return info.param.name; });

TEST(VolumeCurveTest, SquareLawClampedToTheRange) {
    EXPECT_FLOAT_EQ(VolumeGain(100), 1.0f);
    EXPECT_FLOAT_EQ(VolumeGain(50), 0.25f);
    EXPECT_FLOAT_EQ(VolumeGain(0), 0.0f);
    EXPECT_FLOAT_EQ(VolumeGain(150), 1.0f);
    EXPECT_FLOAT_EQ(VolumeGain(-5), 0.0f);
}

// Frames go round the ring in order, and each run taken out carries the stream
// time of its first frame, also when a write is taken out in pieces.
TEST(PcmQueueTest, KeepsOrderAndTimesAcrossTheWrap) {
    CPcmQueue queue;
    const CAudioFormat format = Format(16, false, 1, 1000);  // a millisecond a frame
    ASSERT_TRUE(queue.Reset(format, 10));
    std::vector<INT16> in(8);
    for (int i = 0; i < 8; ++i) in[i] = static_cast<INT16>(i);
    EXPECT_EQ(queue.Push(reinterpret_cast<BYTE*>(in.data()), 6, 100000), 6u);
    std::vector<INT16> out(10);
    std::vector<CPcmQueue::Run> runs;
    EXPECT_EQ(queue.Pop(reinterpret_cast<BYTE*>(out.data()), 4, &runs), 4u);
    // Crosses the end of the ring; only 8 of 10 fit with 2 still queued.
    for (int i = 0; i < 8; ++i) in[i] = static_cast<INT16>(10 + i);
    EXPECT_EQ(queue.Push(reinterpret_cast<BYTE*>(in.data()), 8, 200000), 8u);
    EXPECT_EQ(queue.Push(reinterpret_cast<BYTE*>(in.data()), 1, 300000), 0u);
    EXPECT_EQ(queue.Queued(), 10u);
    EXPECT_EQ(queue.Pop(reinterpret_cast<BYTE*>(out.data()), 10, &runs), 10u);
    EXPECT_EQ(out, (std::vector<INT16>{4, 5, 10, 11, 12, 13, 14, 15, 16, 17}));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].frames, 4u);
    EXPECT_EQ(runs[0].streamUs, 100000);
    EXPECT_EQ(runs[1].frames, 2u);
    EXPECT_EQ(runs[1].streamUs, 104000);
    EXPECT_EQ(runs[2].frames, 8u);
    EXPECT_EQ(runs[2].streamUs, 200000);
    EXPECT_EQ(queue.Pop(reinterpret_cast<BYTE*>(out.data()), 1, &runs), 0u);
}

}  // namespace
