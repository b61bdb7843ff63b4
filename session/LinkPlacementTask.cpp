// When the placement report is due and how it is made.
#include "LinkSession.h"

#include <OBSApi.h>

#include "ApiRequests.h"
#include "LinkPlacement.h"
#include "TextCodec.h"

int CLinkSession::MarkPlacementDirty() {
    if (!m_childVideoOn.load()) return -1;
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

    LinkPlacementInputs inputs;
    // Under the mutex: Stop lets the source go under it, and the source may be
    // destroyed right after.
    Lock();
    if (m_source) m_source->GetPlacementInputs(inputs);
    Unlock();
    m_reportBase[0] = static_cast<float>(static_cast<unsigned>(inputs.width));
    m_reportBase[1] = static_cast<float>(static_cast<unsigned>(inputs.height));
    m_reportPos[0] = inputs.x;
    m_reportPos[1] = inputs.y;
    m_reportSize[0] = inputs.cx;
    m_reportSize[1] = inputs.cy;
    m_reportCrop[0] = inputs.cropLeft;
    m_reportCrop[1] = inputs.cropTop;
    m_reportCrop[2] = inputs.cropRight;
    m_reportCrop[3] = inputs.cropBottom;

    PlacementBlocks blocks;
    blocks.baseWidth = m_reportBase[0];
    blocks.baseHeight = m_reportBase[1];
    blocks.x = m_reportPos[0];
    blocks.y = m_reportPos[1];
    blocks.cx = m_reportSize[0];
    blocks.cy = m_reportSize[1];
    blocks.left = m_reportCrop[0];
    blocks.top = m_reportCrop[1];
    blocks.right = m_reportCrop[2];
    blocks.bottom = m_reportCrop[3];

    const PlacementReport r = ComputePlacementReport(blocks, scale, TruncateToInt(output.x),
                                                     TruncateToInt(output.y));
    LogLine(FormatPlacementLogLine(blocks, scale));
    ChildVideoWindowInfo(r.locationX, r.locationY, r.windowWidth, r.windowHeight, r.shearX,
                         r.shearY, r.shearWidth, r.shearHeight, r.baseWidth, r.baseHeight);
}
