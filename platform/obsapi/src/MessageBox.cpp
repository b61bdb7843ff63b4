// Message boxes, or, when the host application or a test asks, a record of them
// instead: a test cannot click a box away.
#include "OBSApi.h"
#include "OBSApiControl.h"

#include "Lock.h"

namespace {

struct BoxState {
    CCriticalSection lock;
    bool record = false;
    int answer = IDOK;
    std::vector<OBSControl::RecordedMessageBox> boxes;
};

BoxState& State() {
    static BoxState* state = new BoxState;
    return *state;
}

}  // namespace

int OBSMessageBox(HWND owner, CTSTR text, CTSTR caption, UINT type) {
    BoxState& state = State();
    {
        CLockGuard guard(state.lock);
        if (state.record) {
            state.boxes.push_back({text ? text : L"", caption ? caption : L"", type});
            return state.answer;
        }
    }
    return MessageBoxW(owner, text ? text : L"", caption, type);
}

namespace OBSControl {

void RecordMessageBoxes(bool record, int answer) {
    BoxState& state = State();
    CLockGuard guard(state.lock);
    state.record = record;
    state.answer = answer;
}

std::vector<RecordedMessageBox> GetRecordedMessageBoxes() {
    BoxState& state = State();
    CLockGuard guard(state.lock);
    return state.boxes;
}

void ClearRecordedMessageBoxes() {
    BoxState& state = State();
    CLockGuard guard(state.lock);
    state.boxes.clear();
}

}  // namespace OBSControl
