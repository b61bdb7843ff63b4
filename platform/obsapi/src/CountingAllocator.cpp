// The allocator the host application and tests install as MainAllocator: runtime
// blocks, so they mix safely with OSAllocateRuntime ones, plus a live count that
// shows whether everything allocated was freed.
#include "OBSApi.h"
#include "OBSApiControl.h"

#include <atomic>
#include <malloc.h>

namespace {

class CCountingAllocator : public Alloc {
public:
    SDK_DELETING_DESTRUCTOR(CCountingAllocator)
    void* Allocate(size_t size) override {
        void* block = OSAllocateRuntime(size);
        if (block) ++m_live;
        return block;
    }

    void* ReAllocate(void* block, size_t size) override {
        if (!block) return Allocate(size);
        if (size == 0) {
            Free(block);
            return nullptr;
        }
        // A failed resize leaves the old block live and counted.
        return _aligned_realloc(block, size, 16);
    }

    void Free(void* block) override {
        if (!block) return;
        OSFreeRuntime(block);
        --m_live;
    }

    void ErrorTermination() override { OSAllocationFailed(L"allocation", L"obsapi\\CountingAllocator", 0); }

    long long Live() const { return m_live.load(); }

private:
    std::atomic<long long> m_live{0};
};

// Never destroyed: blocks may be freed through it while the process ends.
CCountingAllocator& Instance() {
    static CCountingAllocator* allocator = new CCountingAllocator;
    return *allocator;
}

}  // namespace

namespace OBSControl {

void InstallCountingAllocator() { MainAllocator = &Instance(); }

void UninstallCountingAllocator() {
    if (MainAllocator == &Instance()) MainAllocator = nullptr;
}

long long GetLiveBlockCount() { return Instance().Live(); }

}  // namespace OBSControl
