// The requests to the platform's web service. Each goes through the host's
// helper library (gm_RuvoNTHelp), blocks its calling thread for as long as the
// exchange lasts, keeps no state and may be called from several threads at once.
// Each answers an ApiResult: done, or what failed (ApiResult.h; Code() gives
// the plain 0 or -1), writes its out-parameters only when done, and logs a
// failure once, naming its endpoint. None of them throws.
#pragma once

#include <string>

#include "ApiResult.h"
#include "ApplicantRecord.h"
#include "ApplyListCursor.h"

// Switches the live video's child-video feature on or off ("switch" 1 or 2).
// result: non-zero when the service applied the change. switchState: 1 on,
// anything else off.
ApiResult ChildVideoControl(bool on, int& result, int& switchState);

// Fetches the applicants that changed since the cursor (0 on the first poll).
// Appends one new record per entry, in the answer's order, at most
// kMaxApplicantEntries of them (the rest follow on the next polls); the caller
// passes `list` empty and owns what is added. On success the cursor moves on
// to where the next poll starts (ApplyListCursor.h says how); any failure
// leaves the list empty and the cursor as it was; the result tells it from an
// answer without changes.
ApiResult RefreshApplyList(ApplyListCursor& cursor, ApplicantList& list);
// One poll from a bare stamp (the cursor's updateTime), for callers that keep
// no cursor of their own.
ApiResult RefreshApplyList(int lastRequestUpdateTime, ApplicantList& list);

// Connects (operation 1) or disconnects (operation 3) an applicant. result:
// non-zero when the service made the change; tokenOut: the token the service
// returned. Logs the body with the token masked.
ApiResult ModifyApplyStatus(int operation, int& result, std::string& tokenOut, std::string applyTavrelId,
                            std::string token);

// The live video's second stream: childVideo 2 when a guest's stream is live,
// its play address and the guest's tavrel_id (both UTF-8 as sent).
ApiResult GetVideoInfo(std::string& childVideoUrl, int& childVideo, std::string& childOwner);

// The ten values of the guest picture's placement report, in pixels of the
// host's output frame, in the order the body sends them.
struct PlacementReport {
    int locationX = 0;     // location_in_parent_x: left edge of the picture in the output
    int locationY = 0;     // location_in_parent_y
    int windowWidth = 0;   // window_width, even
    int windowHeight = 0;  // window_height, even
    int shearX = 0;        // shear_origin_x: the visible (cropped) part, from the picture's top-left
    int shearY = 0;        // shear_origin_y
    int shearWidth = 0;    // shear_width: all four shear values 0 when nothing is cropped
    int shearHeight = 0;   // shear_height
    int baseWidth = 0;     // base_width: the output frame
    int baseHeight = 0;    // base_height
};

// Reports the guest picture's placement and crop.
// Logs the body; logs "error 设置窗口位置错误" when the service did not take it.
ApiResult ChildVideoWindowInfo(const PlacementReport& report);

// One text of the helper's "videoPluginClass" configuration, e.g. "helpUrl";
// empty when none is configured or it cannot be read. Never fails.
std::string GetPluginClassText(const char* name);

// The help page address: the configuration's "helpUrl".
std::string GetHelpUrl();

// Cuts short the requests under way on the thread `threadId`, so that a
// thread that is being stopped need not wait for a late or silent service:
// each fails as a broken exchange does. Returns false when the helper offers
// no way to do that (then the requests end only by the helper's time-outs).
bool CancelRequestsOfThread(unsigned long threadId);
