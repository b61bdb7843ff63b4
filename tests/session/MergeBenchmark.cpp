// Times the merge of refreshed applicant lists of growing size into a session
// and prints how the cost grows. Not a test: run it by hand under Wine.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LinkSession.h"

// The session's merge, run on this thread (the worker is never started).
struct LinkSessionPasses {
    static void MergeApplicants(CLinkSession& s, const ApplicantList& fetched) { s.MergeApplicants(fetched); }
};

namespace {

class CNoSource : public ILinkSessionSource {
public:
    PlacementRecord Placement() override { return PlacementRecord(); }
};

ApplicantList MakeList(int count, int round) {
    ApplicantList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto r = std::make_unique<ApplicantRecord>();
        r->tavrel_id = "applicant-" + std::to_string(i);
        r->user_nickname = "viewer " + std::to_string(i);
        r->update_time = round * count + i;
        // First round: everyone applies. Second round: a quarter unchanged, a
        // quarter linked, a quarter gone (removed), a quarter rejected.
        r->status = round == 0 ? 0 : (i % 4 == 0 ? 0 : i % 4 == 1 ? 1 : i % 4 == 2 ? 6 : 2);
        list.push_back(std::move(r));
    }
    return list;
}

double Seconds(const LARGE_INTEGER& a, const LARGE_INTEGER& b, const LARGE_INTEGER& f) {
    return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

struct Timing {
    double best = 1e30;
    double firstShare = 0;
    size_t kept = 0;
};

// One run: a whole list of new applicants, then its changes.
void TimeMerges(int count, Timing& timing) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    CNoSource source;
    CLinkSession session(&source);
    ApplicantList first = MakeList(count, 0);
    ApplicantList second = MakeList(count, 1);
    LARGE_INTEGER t0, t1, t2;
    QueryPerformanceCounter(&t0);
    LinkSessionPasses::MergeApplicants(session, first);
    QueryPerformanceCounter(&t1);
    LinkSessionPasses::MergeApplicants(session, second);
    QueryPerformanceCounter(&t2);
    const double total = Seconds(t0, t2, frequency);
    if (total < timing.best) {
        timing.best = total;
        timing.firstShare = Seconds(t0, t1, frequency) / total;
    }
    timing.kept = session.CopyApplicants().size();
}

}  // namespace

int main() {
    const int sizes[] = {1000, 10000, 100000};
    Timing timings[3];
    // The sizes take turns, so that a busy moment of the machine does not
    // fall on one size only; the best run of each counts.
    for (int round = 0; round < 15; ++round)
        for (int i = 0; i < 3; ++i) TimeMerges(sizes[i], timings[i]);
    for (int i = 0; i < 3; ++i) {
        std::printf("%7d applicants: %9.3f ms (new list %2.0f%%, changes %2.0f%%; kept %zu)\n", sizes[i],
                    timings[i].best * 1000.0, timings[i].firstShare * 100.0, (1.0 - timings[i].firstShare) * 100.0,
                    timings[i].kept);
    }
    std::printf("ratio 1000 -> 10000:   %.2fx\n", timings[1].best / timings[0].best);
    std::printf("ratio 10000 -> 100000: %.2fx (linear: 10x, allowed: 12x)\n", timings[2].best / timings[1].best);
    return 0;
}
