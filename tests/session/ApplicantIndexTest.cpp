// The id index beside the applicant list: lookups must survive removals in the
// middle of probe runs and growth.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ApplicantIndex.h"

TEST(ApplicantIndex, FindsEveryRecordThroughGrowthRemovalAndReinsertion) {
    // Large enough to make the index grow on the way. The records are owned by the vector; the
    // index hands back the same pointers, which is what the checks compare.
    const int count = 5000;
    std::vector<std::unique_ptr<ApplicantRecord>> records;
    CApplicantIndex index;
    for (int i = 0; i < count; ++i) {
        records.emplace_back(new ApplicantRecord);
        records.back()->tavrel_id = "id-" + std::to_string(i);
        index.Insert(records.back().get());
    }
    // Taking out every third id leaves gaps all over the table, which lookups of the remaining ids
    // have to get across.
    for (int i = 0; i < count; i += 3) EXPECT_EQ(index.Erase("id-" + std::to_string(i)), records[i].get());
    EXPECT_EQ(index.Erase("id-0"), nullptr) << "already gone";
    EXPECT_EQ(index.Erase("unknown"), nullptr);

    for (int i = 0; i < count; ++i) {
        const ApplicantRecord* expected = i % 3 == 0 ? nullptr : records[i].get();
        ASSERT_EQ(index.Find("id-" + std::to_string(i)), expected) << i;
    }
    // Ids 0, 3 up to 4998 are gone, (5000 + 2) / 3 = 1667 of them, so 3333 remain.
    EXPECT_EQ(index.Size(), static_cast<size_t>(count - (count + 2) / 3));

    // The removed ids go back in among the survivors, and then all 5000 must be found.
    for (int i = 0; i < count; i += 3) index.Insert(records[i].get());
    for (int i = 0; i < count; ++i) ASSERT_EQ(index.Find("id-" + std::to_string(i)), records[i].get()) << i;

    index.Clear();
    EXPECT_EQ(index.Find("id-1"), nullptr);
    EXPECT_EQ(index.Size(), 0u);
}
