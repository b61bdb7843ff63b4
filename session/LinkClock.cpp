#include "LinkClock.h"

namespace {

class CSystemLinkClock : public ILinkClock {
public:
    DWORD Tick() override { return GetTickCount(); }
    void Sleep(DWORD milliseconds) override { ::Sleep(milliseconds); }
};

}  // namespace

ILinkClock* SystemLinkClock() {
    // Trivially destructible state: a plain static is enough and outlives every session.
    static CSystemLinkClock clock;
    return &clock;
}
