// When the placement report is due and how it is made.
#include "LinkSession.h"

#include <OBSApi.h>

#include "ApiRequests.h"
#include "LinkPlacement.h"
#include "ModuleLog.h"
#include "Truncate.h"

int CLinkSession::MarkPlacementDirty() {
    if (!m_switch.IsOn()) return -1;
    bool expected = false;
    // Marks made while a report is due and not yet taken merge into that report.
    return m_placementDirty.compare_exchange_strong(expected, true) ? 0 : -1;
}

void CLinkSession::PlacementTask() {
    // Taken before the inputs are read: a mark made from here on is a change the
    // report below may not carry, so it stays for the next pass.
    if (!m_placementDirty.exchange(false)) return;

    const float scale = OBSEX_GetOutputScale();
    Vect2 output;
    OBSEX_GetOutputSize(output);

    PlacementRecord placement;
    {
        // Under the mutex: Stop lets the source go under it, and the source may
        // be destroyed right after. Without it there is no placement to report.
        CScopedLock hold(m_mutex);
        if (!m_source) return;
        placement = m_source->Placement();
    }

    LogLine(FormatPlacementLogLine(placement, scale));
    ChildVideoWindowInfo(ComputePlacementReport(placement, scale, TruncateToInt(output.x), TruncateToInt(output.y)));
}
