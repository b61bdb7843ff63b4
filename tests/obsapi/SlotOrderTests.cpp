// The virtual tables must match the host's, slot for slot: a plug-in built
// against this header calls the host's own library by slot number.
#include "OBSApi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// The Itanium C++ ABI (g++ on mingw) stores a pointer to a virtual member as
// 1 + the byte offset of its entry in the table. The interfaces declare no
// virtual destructor for g++ (which would take two entries); the host's one
// slot is ScalarDeletingDestructor, so entries and slots are the same.
template <class C, class F>
int SlotOf(F C::*member) {
    struct Representation {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    };
    static_assert(sizeof(member) == sizeof(Representation), "Itanium member pointer");
    Representation rep;
    std::memcpy(&rep, &member, sizeof(rep));
    if ((rep.pointer & 1) == 0) return -1;  // not virtual
    return static_cast<int>((rep.pointer - 1) / sizeof(void*));
}

// One operation past the end of each interface shows its table has no more slots.
struct TextureProbe : Texture {
    virtual void Next();
};
struct GraphicsProbe : GraphicsSystem {
    virtual void Next();
};
struct APIProbe : APIInterface {
    virtual void Next();
};
struct AllocProbe : Alloc {
    virtual void Next();
};
struct SourceProbe : ImageSource {
    virtual void Next();
};
struct WndCallbackProbe : PluginWndCallback {
    virtual void Next();
};

struct SlotCase {
    const char* name;
    int slot;
    int expected;
};

#define SLOT(cls, member, expected) \
    { #cls "::" #member, SlotOf(&cls::member), expected }

TEST(SlotOrder, EveryInterfaceMatchesTheHostTable) {
    const SlotCase cases[] = {
        SLOT(Texture, ScalarDeletingDestructor, 0),
        SLOT(Texture, GetWidth, 1),
        SLOT(Texture, GetHeight, 2),
        SLOT(Texture, HasAlpha, 3),
        SLOT(Texture, UploadImage, 4),
        SLOT(Texture, MapPixels, 5),
        SLOT(Texture, UnmapPixels, 6),
        SLOT(TextureProbe, Next, 7),

        SLOT(GraphicsSystem, ScalarDeletingDestructor, 0),
        SLOT(GraphicsSystem, BeginScene, 1),
        SLOT(GraphicsSystem, IsSoftware, 5),
        SLOT(GraphicsSystem, NewTexture, 6),
        SLOT(GraphicsSystem, ReservedSlot7, 7),
        SLOT(GraphicsSystem, ReservedSlot19, 19),
        SLOT(GraphicsSystem, DrawSprite, 20),
        SLOT(GraphicsSystem, ReservedSlot21, 21),
        SLOT(GraphicsSystem, ReservedSlot30, 30),
        SLOT(GraphicsSystem, SetDrawCrop, 31),
        SLOT(GraphicsProbe, Next, 32),

        SLOT(APIInterface, ScalarDeletingDestructor, 0),
        SLOT(APIInterface, GetMainWindow, 1),
        SLOT(APIInterface, AddSourceClass, 5),
        SLOT(APIProbe, Next, 6),

        SLOT(Alloc, ScalarDeletingDestructor, 0),
        SLOT(Alloc, Allocate, 1),
        SLOT(Alloc, ReAllocate, 2),
        SLOT(Alloc, Free, 3),
        SLOT(Alloc, ErrorTermination, 4),
        SLOT(AllocProbe, Next, 5),

        SLOT(ImageSource, ScalarDeletingDestructor, 0),
        SLOT(ImageSource, Preprocess, 1),
        SLOT(ImageSource, Tick, 2),
        SLOT(ImageSource, Draw, 3),
        SLOT(ImageSource, GetSourceSize, 4),
        SLOT(ImageSource, ReloadSettings, 5),
        SLOT(ImageSource, BeginScene, 6),
        SLOT(ImageSource, GlobalSourceEnterScene, 9),
        SLOT(ImageSource, SetFloat, 10),
        SLOT(ImageSource, SetMatrix, 16),
        SLOT(ImageSource, GetFloat, 17),
        SLOT(ImageSource, GetMatrix, 23),
        SLOT(ImageSource, GetSourceImg, 24),
        SLOT(ImageSource, StopCaputer, 25),
        SLOT(ImageSource, StartCaputer, 26),
        SLOT(ImageSource, IsCaptureWindowSource, 27),
        SLOT(SourceProbe, Next, 28),

        SLOT(PluginWndCallback, SetCaption, 0),
        SLOT(PluginWndCallback, RemoveCaptionButton, 1),
        SLOT(PluginWndCallback, AddCaptionButton, 2),
        SLOT(PluginWndCallback, ShowConsole, 3),
        SLOT(PluginWndCallback, OnSourceSizeChanged, 4),
        SLOT(WndCallbackProbe, Next, 5),
    };
    for (const SlotCase& c : cases) EXPECT_EQ(c.slot, c.expected) << c.name;

    // A g++ virtual destructor anywhere would shift every later slot by one.
    EXPECT_FALSE(std::has_virtual_destructor<Texture>::value);
    EXPECT_FALSE(std::has_virtual_destructor<GraphicsSystem>::value);
    EXPECT_FALSE(std::has_virtual_destructor<APIInterface>::value);
    EXPECT_FALSE(std::has_virtual_destructor<Alloc>::value);
    EXPECT_FALSE(std::has_virtual_destructor<ImageSource>::value);
    EXPECT_FALSE(std::has_virtual_destructor<PluginWndCallback>::value);
}

}  // namespace
