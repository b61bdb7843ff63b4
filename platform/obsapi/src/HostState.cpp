// The host's extension queries, answered from state the host application sets
// through OBSApiControl.h. Any thread may ask while the host changes it.
#include "OBSApi.h"
#include "OBSApiControl.h"

#include <atomic>

namespace {

std::atomic<bool> g_pushing{false};
std::atomic<int> g_platform{ePlatform_Velaro};
std::atomic<float> g_outputWidth{1920.0f};
std::atomic<float> g_outputHeight{1080.0f};
std::atomic<float> g_outputScale{1.0f};

}  // namespace

bool OBSEX_GetRuvoPushing() { return g_pushing.load(); }

ePlatformType OBSEX_GetStreamPlatform() { return static_cast<ePlatformType>(g_platform.load()); }

void OBSEX_GetOutputSize(Vect2& size) {
    size.x = g_outputWidth.load();
    size.y = g_outputHeight.load();
}

float OBSEX_GetOutputScale() { return g_outputScale.load(); }

namespace OBSControl {

void SetPushing(bool pushing) { g_pushing.store(pushing); }

void SetStreamPlatform(ePlatformType platform) { g_platform.store(platform); }

void SetOutputSize(float width, float height) {
    g_outputWidth.store(width);
    g_outputHeight.store(height);
}

void SetOutputScale(float scale) { g_outputScale.store(scale); }

}  // namespace OBSControl
