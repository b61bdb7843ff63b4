// The portable skin reader over the archive the build packs, and over damaged
// copies of it: every failure is clean (false, null, 0, nothing allocated).
#include "SkinPackage.h"
#include "SkinFiles.h"
#include "ZipLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

using skinfiles::Bytes;

namespace {

// What the reader asked of the allocator since the last reset. `largest` is the biggest single
// request, not a sum.
struct Counts {
    int allocations = 0;
    int releases = 0;
    size_t largest = 0;
};
// Global because the allocator is a pair of plain functions with no argument to carry a context.
Counts g_counts;

void* CountedAllocate(size_t size) {
    ++g_counts.allocations;
    if (size > g_counts.largest) g_counts.largest = size;
    return std::malloc(size);
}
void CountedRelease(void* block) {
    // Releasing null is allowed but not counted, so it can't hide a block that was never given
    // back.
    if (block) ++g_counts.releases;
    std::free(block);
}
const SkinEntryAllocator kCounted = {CountedAllocate, CountedRelease};

// A read whose buffer goes straight back to the allocator.
struct ReadResult {
    bool ok = false;
    bool outsCleared = false;  // on failure: data null and size 0
    Bytes bytes;
};

ReadResult Read(CSkinPackage& package, const char* name) {
    // Rubbish on purpose: `outsCleared` can only become true if ReadEntry itself wrote both the
    // null and the 0.
    unsigned char* data = reinterpret_cast<unsigned char*>(1);
    size_t size = 12345;
    ReadResult r;
    r.ok = package.ReadEntry(name, kCounted, &data, &size);
    if (r.ok) {
        // The bytes are copied before the block goes back. A successful read thus ends with the
        // counts level, and any imbalance left over is the reader's.
        r.bytes.assign(data, data + size);
        CountedRelease(data);
    } else {
        r.outsCleared = data == nullptr && size == 0;
    }
    return r;
}

class SkinPackageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(skinfiles::ReadFile(skinfiles::ArchivePath(), &s_archive))
            << "cannot read " << skinfiles::ArchivePath();
        // The layout comes from ziplayout, not from the reader under test. It gives the tests the
        // offsets at which to cut and damage the archive.
        ASSERT_TRUE(ziplayout::Parse(s_archive, &s_layout));
        for (const std::string& name : skinfiles::EntryNames()) {
            ASSERT_TRUE(skinfiles::ReadFile(skinfiles::SourcePath(name), &s_sources[name])) << name;
        }
    }

    // Each test starts from zero, so the balance checked in TearDown covers that test alone, or
    // what followed its last own reset.
    void SetUp() override { g_counts = Counts(); }
    void TearDown() override { EXPECT_EQ(g_counts.allocations, g_counts.releases) << "entry buffers left allocated"; }

    // Every entry either fails cleanly or gives exactly its packed bytes.
    static void ExpectEveryEntryCleanOrExact(CSkinPackage& package, const std::string& label) {
        for (const std::string& name : skinfiles::EntryNames()) {
            ReadResult r = Read(package, name.c_str());
            if (r.ok) {
                EXPECT_EQ(r.bytes, s_sources[name]) << label << ": " << name;
            } else {
                EXPECT_TRUE(r.outsCleared) << label << ": " << name;
            }
        }
    }

    // Filled once for the suite and shared by its tests, so treat them as read-only: damage goes
    // into a copy of the archive.
    static Bytes s_archive;
    static ziplayout::Layout s_layout;
    static std::map<std::string, Bytes> s_sources;
};
Bytes SkinPackageTest::s_archive;
ziplayout::Layout SkinPackageTest::s_layout;
std::map<std::string, Bytes> SkinPackageTest::s_sources;

TEST_F(SkinPackageTest, PackHoldsEveryEntryWithTheShadowStoredAndTheRestDeflated) {
    // With equal counts, finding each listed name below also shows that the archive holds nothing
    // else.
    ASSERT_EQ(s_layout.entries.size(), skinfiles::EntryNames().size());
    for (const std::string& name : skinfiles::EntryNames()) {
        const ziplayout::Entry* entry = s_layout.Find(name);
        ASSERT_NE(entry, nullptr) << name;
        // In a ZIP header method 0 is stored and 8 is deflated. DamagedEntriesFailCleanly relies
        // on this split, taking shadow_bk.png as its stored sample and add_normal.png as its
        // deflated one.
        EXPECT_EQ(entry->method, name == "default/shadow_bk.png" ? 0u : 8u) << name;
    }
}

TEST_F(SkinPackageTest, EveryEntryReadsAsTheFileItWasPackedFrom) {
    CSkinPackage package;
    // A package that was never opened lists no names.
    EXPECT_TRUE(package.EntryNames().empty());
    ASSERT_TRUE(package.Open(s_archive.data(), s_archive.size()));
    std::vector<std::string> listed = package.EntryNames(), packed = skinfiles::EntryNames();
    // Both lists are sorted because the order of entries in the archive is not part of what is
    // tested.
    std::sort(listed.begin(), listed.end());
    std::sort(packed.begin(), packed.end());
    EXPECT_EQ(listed, packed);
    for (const std::string& name : skinfiles::EntryNames()) {
        ReadResult r = Read(package, name.c_str());
        ASSERT_TRUE(r.ok) << name;
        EXPECT_EQ(r.bytes, s_sources[name]) << name;
        if (name != "WinConsole.xml") {
            EXPECT_TRUE(skinfiles::IsPng(r.bytes.data(), r.bytes.size())) << name;
        }
    }
    // The stored entry comes out whole, not just its first block.
    ReadResult shadow = Read(package, "default\\shadow_bk.png");
    ASSERT_TRUE(shadow.ok);
    EXPECT_EQ(shadow.bytes.size(), s_layout.Find("default/shadow_bk.png")->uncompressedSize);
    size_t largest = 0;
    for (const auto& source : s_sources) largest = std::max(largest, source.second.size());
    // Only the peak is compared: had the reader asked for even one spare byte for the biggest
    // entry, `largest` would come out one too high.
    EXPECT_EQ(g_counts.largest, largest) << "buffers are exactly the entry's size";
}

TEST_F(SkinPackageTest, SeparatorAndCaseVariantsNameTheSameEntry) {
    CSkinPackage package;
    ASSERT_TRUE(package.Open(s_archive.data(), s_archive.size()));
    const Bytes& expected = s_sources["default/add_normal.png"];
    for (const char* name :
         {"default\\add_normal.png", "default/add_normal.png", "DEFAULT\\ADD_NORMAL.PNG", "Default/Add_Normal.Png"}) {
        ReadResult r = Read(package, name);
        ASSERT_TRUE(r.ok) << name;
        EXPECT_EQ(r.bytes, expected) << name;
        EXPECT_TRUE(skinfiles::IsPng(r.bytes.data(), r.bytes.size())) << name;
    }
    // This entry has no folder, so letter case alone is at work here.
    ReadResult xml = Read(package, "winconsole.XML");
    ASSERT_TRUE(xml.ok);
    EXPECT_EQ(xml.bytes, s_sources["WinConsole.xml"]);
}

TEST_F(SkinPackageTest, NamesThatAreNoEntryFailWithoutAllocating) {
    CSkinPackage package;
    ASSERT_TRUE(package.Open(s_archive.data(), s_archive.size()));
    // Near misses, to show that the whole name must match: a folder alone, a file name without its
    // folder, one character too few, a suffix too many, a leading or doubled separator. Only slash
    // direction and letter case are forgiven.
    for (const char* name : {"default\\missing.png", "default", "default/", "default\\", "", "add_normal.png",
                             "default/add_normal.png.bak", "/default/add_normal.png", "default//add_normal.png",
                             "default\\add_normal.pn"}) {
        ReadResult r = Read(package, name);
        EXPECT_FALSE(r.ok) << name;
        EXPECT_TRUE(r.outsCleared) << name;
    }
    ReadResult none = Read(package, nullptr);
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.outsCleared);
    // Covers the null name and all the names above: the look-up has to fail before a buffer is
    // asked for.
    EXPECT_EQ(g_counts.allocations, 0);

    // Missing out-parameters or allocator halves are refused, not dereferenced.
    unsigned char* data = nullptr;
    // Not 0, so the check after the call shows that the size is cleared even when the data pointer
    // is the one missing.
    size_t size = 7;
    EXPECT_FALSE(package.ReadEntry("default/add_normal.png", kCounted, nullptr, &size));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(package.ReadEntry("default/add_normal.png", kCounted, &data, nullptr));
    EXPECT_EQ(data, nullptr);
    EXPECT_FALSE(
        package.ReadEntry("default/add_normal.png", SkinEntryAllocator{nullptr, CountedRelease}, &data, &size));
    EXPECT_EQ(g_counts.allocations, 0);

    // A failed look-up leaves the package usable.
    EXPECT_TRUE(Read(package, "default/tab_icon.png").ok);
}

TEST_F(SkinPackageTest, OpenRefusesWhatIsNoArchiveAndCloseEndsReading) {
    CSkinPackage package;
    EXPECT_FALSE(package.IsOpen());
    EXPECT_FALSE(Read(package, "default/add_normal.png").ok);

    const Bytes garbage(4096, 0x5A);
    Bytes emptyArchive = {0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(package.Open(nullptr, 100));
    EXPECT_FALSE(package.Open(s_archive.data(), 0));
    EXPECT_FALSE(package.Open(garbage.data(), garbage.size()));
    EXPECT_FALSE(package.IsOpen());
    // A well-formed archive with no entries opens, and has nothing to read.
    if (package.Open(emptyArchive.data(), emptyArchive.size())) {
        // Either answer from Open is accepted; what must not happen is an entry read out of an
        // archive that has none.
        EXPECT_FALSE(Read(package, "default/add_normal.png").ok);
    }

    // The refused opens above must not keep the same object from opening a good archive.
    ASSERT_TRUE(package.Open(s_archive.data(), s_archive.size()));
    EXPECT_TRUE(Read(package, "default/add_normal.png").ok);
    // Opening garbage over an open archive leaves it closed, not half-open.
    EXPECT_FALSE(package.Open(garbage.data(), garbage.size()));
    EXPECT_FALSE(Read(package, "default/add_normal.png").ok);

    // Opened again first, because the refused garbage left it closed and Close would have had
    // nothing to end.
    ASSERT_TRUE(package.Open(s_archive.data(), s_archive.size()));
    package.Close();
    EXPECT_FALSE(package.IsOpen());
    ReadResult r = Read(package, "default/add_normal.png");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.outsCleared);
}

TEST_F(SkinPackageTest, TruncatedArchivesDoNotOpen) {
    // A ZIP end record is at least 22 bytes long, so 21 can't hold one and 22 just could. The
    // others fall in the entries, at and inside the directory, and at and inside the end record.
    // As that record is at the tail, even the last cut, one byte short, damages it.
    const size_t cuts[] = {1,
                           21,
                           22,
                           s_archive.size() / 3,
                           s_layout.centralDirectory,
                           s_layout.centralDirectory + 50,
                           s_layout.endRecord,
                           s_layout.endRecord + 10,
                           s_archive.size() - 1};
    for (size_t cut : cuts) {
        // A copy of just the kept bytes, so a read past the cut leaves the buffer instead of
        // finding the rest of the archive there.
        Bytes truncated(s_archive.begin(), s_archive.begin() + cut);
        CSkinPackage package;
        EXPECT_FALSE(package.Open(truncated.data(), truncated.size())) << "cut at " << cut;
        ExpectEveryEntryCleanOrExact(package, "cut at " + std::to_string(cut));
    }
}

// One damaged field of one entry: reading that entry must fail cleanly, the
// others keep working or fail cleanly, and nothing stays allocated.
struct Damage {
    const char* label;
    const char* entry;
    // Gets a fresh copy of the archive and the entry's offsets in the good one. It must change
    // bytes in place, as a shift would make those offsets wrong.
    std::function<void(Bytes&, const ziplayout::Entry&)> apply;
    // True is a permission, not a demand: the loop checks the count only where this is false, and
    // then it must be 0.
    bool allocates;  // whether the reader may allocate before it notices
};

TEST_F(SkinPackageTest, DamagedEntriesFailCleanly) {
    using namespace ziplayout;
    const char* deflated = "default/add_normal.png";
    const char* stored = "default/shadow_bk.png";
    // Cases marked false have to be caught from the headers alone. Where both headers get the same
    // wrong value they agree with each other, so comparing them is not enough and the data has to
    // give the fault away.
    const Damage damages[] = {
        {"central size smaller than the local one", deflated,
         [](Bytes& z, const Entry& e) { Write32(z, e.centralHeader + central::kUncompressed, e.uncompressedSize - 1); },
         false},
        {"both sizes one byte short", deflated,
         [](Bytes& z, const Entry& e) {
             // The data now inflates to one byte more than the headers claim.
             SetBoth(z, e, central::kUncompressed, local::kUncompressed, e.uncompressedSize - 1);
         },
         true},
        {"both sizes 100 bytes long", deflated,
         [](Bytes& z, const Entry& e) {
             // The opposite case: the data runs out 100 bytes before the claimed size is reached.
             SetBoth(z, e, central::kUncompressed, local::kUncompressed, e.uncompressedSize + 100);
         },
         true},
        {"stored: uncompressed size 100 bytes long", stored,
         [](Bytes& z, const Entry& e) {
             // A stored entry's two sizes must be equal; here only one of them grows.
             SetBoth(z, e, central::kUncompressed, local::kUncompressed, e.uncompressedSize + 100);
         },
         true},
        {"stored: both sizes take 100 bytes of the next entry", stored,
         [](Bytes& z, const Entry& e) {
             // Now the two sizes agree again, so that comparison finds nothing, and the extra 100
             // bytes are really there to be read. The CRC over the longer data no longer matches.
             SetBoth(z, e, central::kUncompressed, local::kUncompressed, e.uncompressedSize + 100);
             SetBoth(z, e, central::kCompressed, local::kCompressed, e.compressedSize + 100);
         },
         true},
        {"stored: both sizes one byte short", stored,
         [](Bytes& z, const Entry& e) {
             SetBoth(z, e, central::kUncompressed, local::kUncompressed, e.uncompressedSize - 1);
             SetBoth(z, e, central::kCompressed, local::kCompressed, e.compressedSize - 1);
         },
         true},
        {"bad CRC byte in both headers", deflated,
         [](Bytes& z, const Entry& e) {
             z[e.centralHeader + central::kCrc + 1] ^= 0x01;
             z[e.localHeader + local::kCrc + 1] ^= 0x01;
         },
         true},
        {"bad CRC byte in the central header only", deflated,
         [](Bytes& z, const Entry& e) { z[e.centralHeader + central::kCrc] ^= 0x80; }, false},
        {"stored: bad CRC byte", stored,
         [](Bytes& z, const Entry& e) {
             // Byte 3 is the last of the four CRC bytes, so a comparison that covered only the
             // lower ones would miss it.
             z[e.centralHeader + central::kCrc + 3] ^= 0x10;
             z[e.localHeader + local::kCrc + 3] ^= 0x10;
         },
         true},
        {"a damaged byte of deflated data", deflated,
         [](Bytes& z, const Entry& e) { z[e.dataOffset + e.compressedSize / 2] ^= 0xFF; }, true},
        {"stored: a damaged byte of data", stored,
         [](Bytes& z, const Entry& e) { z[e.dataOffset + e.compressedSize / 2] ^= 0x04; }, true},
        {"huge claimed size", deflated,
         [](Bytes& z, const Entry& e) { SetBoth(z, e, central::kUncompressed, local::kUncompressed, 0xFFFFFFF0u); },
         false},
        {"claimed size just over the limit", deflated,
         [](Bytes& z, const Entry& e) {
             // One byte past kMaxEntrySize has to be refused before a buffer is asked for. The
             // next case claims 32u << 20, that is 33,554,432 bytes: a buffer is allowed there,
             // and the read must fail on the data.
             SetBoth(z, e, central::kUncompressed, local::kUncompressed,
                     static_cast<uint32_t>(CSkinPackage::kMaxEntrySize + 1));
         },
         false},
        {"claimed size under the limit but far beyond the data", deflated,
         [](Bytes& z, const Entry& e) { SetBoth(z, e, central::kUncompressed, local::kUncompressed, 32u << 20); },
         true},
        {"zero claimed size", deflated,
         [](Bytes& z, const Entry& e) { SetBoth(z, e, central::kUncompressed, local::kUncompressed, 0); }, false},
        {"local header offset past the end", deflated,
         [](Bytes& z, const Entry& e) { Write32(z, e.centralHeader + central::kLocalOffset, 0x7FFFFFF0u); }, true},
        {"local header offset at the central directory", deflated,
         [](Bytes& z, const Entry& e) {
             // This offset lies inside the archive, so a range check passes it. What it points to
             // is a central header, whose signature differs from a local one's.
             Write32(z, e.centralHeader + central::kLocalOffset, static_cast<uint32_t>(e.centralHeader));
         },
         true},
        {"unknown compression method", deflated,
         [](Bytes& z, const Entry& e) {
             // Only the low byte of the two-byte field is written. The high one is already 0 for
             // method 8, so the field reads 99.
             z[e.centralHeader + central::kMethod] = 99;
             z[e.localHeader + local::kMethod] = 99;
         },
         true},
        {"marked as encrypted", deflated,
         [](Bytes& z, const Entry& e) {
             // The flags are 8 bytes into a central header and 6 into a local one, and their bit 0
             // marks an encrypted entry.
             z[e.centralHeader + 8] |= 1;
             z[e.localHeader + 6] |= 1;
         },
         false},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.label);
        const ziplayout::Entry* entry = s_layout.Find(damage.entry);
        ASSERT_NE(entry, nullptr);
        Bytes zip = s_archive;
        damage.apply(zip, *entry);

        CSkinPackage package;
        // Damage to one entry must not keep the archive from opening, or the other entries could
        // not be read either.
        ASSERT_TRUE(package.Open(zip.data(), zip.size()));
        // Drops the counts of the previous round, so the checks below see the damaged entry's read
        // alone.
        g_counts = Counts();
        ReadResult r = Read(package, damage.entry);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.outsCleared);
        EXPECT_EQ(g_counts.allocations, g_counts.releases);
        if (!damage.allocates) {
            EXPECT_EQ(g_counts.allocations, 0);
        }
        // Goes over the whole package, the damaged entry included, to show that one failed read
        // does not spoil the next.
        ExpectEveryEntryCleanOrExact(package, damage.label);
        EXPECT_EQ(g_counts.allocations, g_counts.releases);
    }
}

// Any single damaged byte, in any header or in the data: never a crash, a
// leak or wrong bytes handed out as an entry.
TEST_F(SkinPackageTest, NoSingleDamagedByteYieldsWrongBytes) {
    // Marks the bytes to be tried one by one: each local header up to its data, then everything
    // from the central directory to the end of the archive.
    std::vector<bool> header(s_archive.size(), false);
    for (const ziplayout::Entry& e : s_layout.entries) {
        for (size_t i = e.localHeader; i < e.dataOffset; ++i) header[i] = true;
    }
    for (size_t i = s_layout.centralDirectory; i < s_archive.size(); ++i) header[i] = true;

    size_t tried = 0;
    for (size_t at = 0; at < s_archive.size(); ++at) {
        // Entry data is only sampled, at multiples of 53, to keep the run short: 106 is tried
        // wherever it falls, 107 only if it is a header byte.
        if (!header[at] && at % 53 != 0) continue;
        Bytes zip = s_archive;
        // Inverting all eight bits makes sure that the byte really changes, whatever it was.
        zip[at] ^= 0xFF;
        CSkinPackage package;
        package.Open(zip.data(), zip.size());
        // Open may accept or refuse the copy; the entries are read in either case, and a refused
        // package must fail on each of them cleanly.
        ExpectEveryEntryCleanOrExact(package, "byte " + std::to_string(at));
        // Stops at the first bad position, as one fault in the reader could otherwise be reported
        // for thousands of bytes.
        if (HasFailure()) break;
        ++tried;
    }
    // Guards against a loop that skipped nearly everything and so passed without testing much.
    EXPECT_GT(tried, 1000u);
}

}  // namespace
