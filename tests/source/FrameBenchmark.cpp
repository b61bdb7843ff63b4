// Prints what a guest picture costs on its way into the source: the whole
// OnVideoFrame (copy into the frame buffer and the host's upload) beside one
// memcpy of the same bytes into a reused buffer, and the allocations made per
// picture once the size is known. A benchmark, not a test: run it by hand.
#include <OBSApiControl.h>

#include "ModulePackage.h"
#include "VelaroSource.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {
std::atomic<long long> g_newCalls{0};
}

void* operator new(size_t size) {
    g_newCalls.fetch_add(1);
    if (void* block = malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }

namespace {

const int kWidth = 1920, kHeight = 1080, kPictures = 200;

template <typename F>
double MillisecondsPerCall(F call) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPictures; ++i) call(i);
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kPictures;
}

}  // namespace

int main() {
    OBSControl::InstallSoftwareGraphics(1920, 1080);
    OBSControl::InstallCountingAllocator();
    OBSControl::RecordMessageBoxes(true);
    OpenModulePackage(nullptr);

    XConfig scene;
    XElement* data = scene.GetRootElement()->CreateElement(L"item")->CreateElement(L"data");
    data->SetInt(L"width", kWidth);
    data->SetInt(L"height", kHeight);
    CVelaroSource* source = new CVelaroSource(data);

    const size_t bytes = size_t(kWidth) * kHeight * 4;
    // Two pictures in turn, so no call sees the bytes it copied last time.
    std::vector<std::vector<unsigned char>> pictures(2, std::vector<unsigned char>(bytes));
    for (size_t i = 0; i < bytes; ++i) {
        pictures[0][i] = static_cast<unsigned char>(i * 7);
        pictures[1][i] = static_cast<unsigned char>(i * 13 + 1);
    }
    std::vector<unsigned char> reused(bytes);

    // Warm up: caches, the texture's first upload.
    for (int i = 0; i < 10; ++i) {
        source->OnVideoFrame(pictures[i & 1].data(), static_cast<int>(bytes));
        memcpy(reused.data(), pictures[i & 1].data(), bytes);
    }

    const double copy = MillisecondsPerCall([&](int i) { memcpy(reused.data(), pictures[i & 1].data(), bytes); });
    const long long newBefore = g_newCalls.load();
    const long long blocksBefore = OBSControl::GetLiveBlockCount();
    const double whole = MillisecondsPerCall(
        [&](int i) { source->OnVideoFrame(pictures[i & 1].data(), static_cast<int>(bytes)); });
    const long long newCalls = g_newCalls.load() - newBefore;
    const long long blocks = OBSControl::GetLiveBlockCount() - blocksBefore;
    // The host's upload on its own, into a texture like the source's: what the
    // whole call costs beyond it is the copy into the frame buffer.
    Texture* texture = GS->NewTexture(kWidth, kHeight, GS_RGBA, nullptr, FALSE, FALSE);
    const double upload = MillisecondsPerCall(
        [&](int i) { texture->UploadImage(pictures[i & 1].data(), GS_IMAGEFORMAT_RGBA, kWidth * 4); });
    SdkDestroy(texture);
    const double copyAgain = MillisecondsPerCall([&](int i) { memcpy(reused.data(), pictures[i & 1].data(), bytes); });

    printf("%d pictures of %d x %d (%zu bytes each)\n", kPictures, kWidth, kHeight, bytes);
    printf("memcpy into a reused buffer : %.3f ms per picture (again after: %.3f)\n", copy, copyAgain);
    printf("whole OnVideoFrame          : %.3f ms per picture, %.2f x memcpy\n", whole, whole / copy);
    printf("host upload alone           : %.3f ms per picture\n", upload);
    printf("copy into the frame buffer  : %.3f ms per picture (whole minus upload), %.2f x memcpy\n", whole - upload,
           (whole - upload) / copy);
    printf("allocations per picture     : %lld operator new, %lld host blocks left over\n", newCalls / kPictures,
           blocks);

    SdkDestroy(source);
    return 0;
}
