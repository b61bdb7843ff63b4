// The host library, built the way the platform builds it: every declaration of
// OBSApi.h is exported by attribute, so the names are the compiler's own MSVC
// decorations. Only what the plug-in and the host program use is implemented.
#define BASE_EXPORT __declspec(dllexport)
// Defined before MsvcHostControl.h is included: that header falls back to dllimport for a macro
// nobody has set, and the functions below must be exported.
#define MSVCHOST_OBSAPI __declspec(dllexport)
#include <OBSApi.h>

#include "Freestanding.h"
#include "MsvcHostControl.h"

// The three globals start null, and nothing in this file assigns them.
APIInterface* API;
GraphicsSystem* GS;
Alloc* MainAllocator;

// ---------------------------------------------------------------- settings

namespace {

// Counts the terminator, so a stored name has at most 31 characters.
const int kNameLength = 32;
// Room per element. Once 24 different names are stored, setting a further name does nothing, while
// the stored ones can still be overwritten.
const int kItems = 24;

// One setting. isFloat tells which of the two value fields was written last; the other may hold an
// old value and must not be read directly.
struct Item {
    wchar_t name[kNameLength];
    bool isFloat;
    int intValue;
    float floatValue;
};

// Cuts a long name and always terminates the copy; a null name becomes the empty one.
void CopyName(wchar_t* to, CTSTR from) { lstrcpynW(to, from ? from : L"", kNameLength); }

}  // namespace

// The state behind an XElement. Children form a singly linked list through nextSibling in order of
// creation, and items sit inside the block, so a pointer from Find stays valid as long as the
// element does.
struct XElement::Data {
    XElement* parent;
    wchar_t name[kNameLength];
    Item items[kItems];
    int itemCount;
    XElement* firstChild;
    XElement* nextSibling;

    // Linear search with a case-sensitive comparison; null means the name was never set.
    Item* Find(CTSTR key) {
        for (int i = 0; i < itemCount; ++i)
            if (lstrcmpW(items[i].name, key) == 0) return &items[i];
        return nullptr;
    }
    Item* FindOrAdd(CTSTR key) {
        if (Item* item = Find(key)) return item;
        if (itemCount == kItems) return nullptr;
        CopyName(items[itemCount].name, key);
        // The new entry has only its name. The caller must set isFloat and the matching value.
        return &items[itemCount++];
    }
};

struct XElementAccess {
    static XElement* NewRoot(CTSTR name) { return new XElement(nullptr, name); }
    // Only a root may be freed this way: the destructor does not take an element out of its
    // parent's list, so a freed child would leave a dangling link there.
    static void Free(XElement* root) { delete root; }
};

// Sets only the parent and the name. The item count and the child and sibling links start at zero
// because operator new in Freestanding.cpp hands out zeroed memory; another allocator would need
// them cleared here.
XElement::XElement(XElement* parent, CTSTR name) : d(new Data) {
    d->parent = parent;
    CopyName(d->name, name);
}

XElement::~XElement() {
    for (XElement* child = d->firstChild; child;) {
        // Read before the delete, which frees the child's Data and the link in it.
        XElement* next = child->d->nextSibling;
        delete child;
        child = next;
    }
    delete d;
}

CTSTR XElement::GetName() const { return d->name; }
XElement* XElement::GetParent() const { return d->parent; }

// Looks at direct children only. When several share a name, the one created first is found.
XElement* XElement::GetElement(CTSTR name) {
    for (XElement* child = d->firstChild; child; child = child->d->nextSibling)
        if (lstrcmpW(child->d->name, name) == 0) return child;
    return nullptr;
}

// Adds a child even if one of that name exists. The parent owns it and deletes it in its
// destructor.
XElement* XElement::CreateElement(CTSTR name) {
    XElement* child = new XElement(this, name);
    // Walks the links themselves rather than the elements, so an empty list and the end of a long
    // one are handled by the same store.
    XElement** link = &d->firstChild;
    while (*link) link = &(*link)->d->nextSibling;
    *link = child;
    return child;
}

bool XElement::HasItem(CTSTR name) const { return d->Find(name) != nullptr; }

int XElement::GetInt(CTSTR name, int def) const {
    const Item* item = d->Find(name);
    if (!item) return def;
    // A float setting is truncated toward zero: 2.75 reads as 2. The default is for missing names
    // only, not for a differing type.
    return item->isFloat ? static_cast<int>(item->floatValue) : item->intValue;
}

float XElement::GetFloat(CTSTR name, float def) const {
    const Item* item = d->Find(name);
    if (!item) return def;
    return item->isFloat ? item->floatValue : static_cast<float>(item->intValue);
}

// Overwrites an existing setting of either type, so a name never has an int and a float side by
// side.
void XElement::SetInt(CTSTR name, int value) {
    if (Item* item = d->FindOrAdd(name)) {
        item->isFloat = false;
        item->intValue = value;
    }
}

void XElement::SetFloat(CTSTR name, float value) {
    if (Item* item = d->FindOrAdd(name)) {
        item->isFloat = true;
        item->floatValue = value;
    }
}

// ---------------------------------------------------------------- interfaces

// The interfaces' destructors, for the host program's implementations.
Alloc::~Alloc() {}
Texture::~Texture() {}
GraphicsSystem::~GraphicsSystem() {}
APIInterface::~APIInterface() {}

namespace {
volatile LONG g_reservedGraphicsCalls;
}

// Each stub only counts its call. Slots 7 to 30 get one, except 20, which is absent from the list
// below.
#define MSVCHOST_RESERVED(n) \
    void GraphicsSystem::ReservedSlot##n() { InterlockedIncrement(&g_reservedGraphicsCalls); }
// clang-format off
MSVCHOST_RESERVED(7) MSVCHOST_RESERVED(8) MSVCHOST_RESERVED(9) MSVCHOST_RESERVED(10)
MSVCHOST_RESERVED(11) MSVCHOST_RESERVED(12) MSVCHOST_RESERVED(13) MSVCHOST_RESERVED(14)
MSVCHOST_RESERVED(15) MSVCHOST_RESERVED(16) MSVCHOST_RESERVED(17) MSVCHOST_RESERVED(18)
MSVCHOST_RESERVED(19) MSVCHOST_RESERVED(21) MSVCHOST_RESERVED(22) MSVCHOST_RESERVED(23)
MSVCHOST_RESERVED(24) MSVCHOST_RESERVED(25) MSVCHOST_RESERVED(26) MSVCHOST_RESERVED(27)
MSVCHOST_RESERVED(28) MSVCHOST_RESERVED(29) MSVCHOST_RESERVED(30)
    // clang-format on

    // The inherited operations of every source do nothing and answer nothing.
    ImageSource::ImageSource() {}
ImageSource::~ImageSource() {}
void ImageSource::Preprocess() {}
void ImageSource::ReloadSettings() {}
void ImageSource::BeginScene() {}
void ImageSource::EndScene() {}
void ImageSource::GlobalSourceLeaveScene() {}
void ImageSource::GlobalSourceEnterScene() {}
void ImageSource::SetFloat(CTSTR, float) {}
void ImageSource::SetInt(CTSTR, int) {}
void ImageSource::SetString(CTSTR, CTSTR) {}
void ImageSource::SetVector(CTSTR, const Vect&) {}
void ImageSource::SetVector2(CTSTR, const Vect2&) {}
void ImageSource::SetVector4(CTSTR, const Vect4&) {}
void ImageSource::SetMatrix(CTSTR, const Matrix&) {}
bool ImageSource::GetFloat(CTSTR, float&) const { return false; }
bool ImageSource::GetInt(CTSTR, int&) const { return false; }
bool ImageSource::GetString(CTSTR, CTSTR&) const { return false; }
bool ImageSource::GetVector(CTSTR, Vect&) const { return false; }
bool ImageSource::GetVector2(CTSTR, Vect2&) const { return false; }
bool ImageSource::GetVector4(CTSTR, Vect4&) const { return false; }
bool ImageSource::GetMatrix(CTSTR, Matrix&) const { return false; }
Texture* ImageSource::GetSourceImg() { return nullptr; }
void ImageSource::StopCaputer() {}
void ImageSource::StartCaputer() {}

// ---------------------------------------------------------------- functions

namespace {

const int kLogLines = 256;
const int kLogLineLength = 600;
// A ring of the latest 256 lines, guarded by g_logLock.
wchar_t g_log[kLogLines][kLogLineLength];
LONG g_logCount;
CRITICAL_SECTION g_logLock;
volatile LONG g_messageBoxes;
volatile LONG g_pushing;

void KeepLine(const wchar_t* line) {
    EnterCriticalSection(&g_logLock);
    lstrcpynW(g_log[g_logCount % kLogLines], line, kLogLineLength);
    ++g_logCount;
    LeaveCriticalSection(&g_logLock);
}

}  // namespace

#ifdef MSVCHOST_WRONG_EXPORT_NAME
// A library whose Log takes narrow text exports another decorated name, so a
// module that imports the wide one cannot be loaded against it.
BASE_EXPORT void __cdecl Log(const char* format, ...);
void __cdecl Log(const char* format, ...) {
    wchar_t line[kLogLineLength];
    MultiByteToWideChar(CP_ACP, 0, format, -1, line, kLogLineLength);
    KeepLine(line);
}
#else
void __cdecl Log(CTSTR format, ...) {
    wchar_t line[1100];  // wvsprintfW writes at most 1024 characters
    va_list args;
    va_start(args, format);
    wvsprintfW(line, format, args);
    va_end(args);
    KeepLine(line);
}
#endif

// Shows nothing and returns at once, so a run never waits for a click. The text joins the log
// lines, where the host can read it.
int OBSMessageBox(HWND, CTSTR text, CTSTR, UINT) {
    InterlockedIncrement(&g_messageBoxes);
    KeepLine(text ? text : L"");
    return IDOK;
}

HANDLE OSCreateThread(XTHREAD procedure, LPVOID parameter) {
    return CreateThread(nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(procedure), parameter, 0, nullptr);
}

// Ends the use of the handle in every case: it is closed whether the thread finished or was
// killed, and must not be used again. TRUE means the thread ended by itself within the time.
BOOL OSTerminateThread(HANDLE thread, DWORD milliseconds) {
    if (!thread) return FALSE;
    const BOOL ended = WaitForSingleObject(thread, milliseconds) == WAIT_OBJECT_0;
    if (!ended) TerminateThread(thread, 1);
    CloseHandle(thread);
    return ended;
}

// The handle is really a pointer to a critical section on the heap. It works only with the
// OS...Mutex functions here, never with CloseHandle or a Win32 wait, and its owner may enter it
// again.
HANDLE OSCreateMutex() {
    CRITICAL_SECTION* section = new CRITICAL_SECTION;
    InitializeCriticalSection(section);
    return section;
}
void OSEnterMutex(HANDLE mutex) { EnterCriticalSection(static_cast<CRITICAL_SECTION*>(mutex)); }
BOOL OSTryEnterMutex(HANDLE mutex) { return TryEnterCriticalSection(static_cast<CRITICAL_SECTION*>(mutex)); }
void OSLeaveMutex(HANDLE mutex) { LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(mutex)); }
void OSCloseMutex(HANDLE mutex) {
    if (!mutex) return;
    DeleteCriticalSection(static_cast<CRITICAL_SECTION*>(mutex));
    delete static_cast<CRITICAL_SECTION*>(mutex);
}

bool OBSEX_GetRuvoPushing() { return g_pushing != 0; }
ePlatformType OBSEX_GetStreamPlatform() { return ePlatform_Velaro; }
void OBSEX_GetOutputSize(Vect2& size) { size = Vect2(1280.0f, 720.0f); }
float OBSEX_GetOutputScale() { return 1.0f; }

// ---------------------------------------------------------------- for the host program

extern "C" {

XElement* MsvcHostNewRootElement(const wchar_t* name) { return XElementAccess::NewRoot(name); }
void MsvcHostFreeRootElement(XElement* root) { XElementAccess::Free(root); }
void MsvcHostSetPushing(BOOL pushing) { InterlockedExchange(&g_pushing, pushing ? 1 : 0); }
// Counts overwritten lines too, so the newest line has this number minus one as its index.
int MsvcHostLogLineCount() { return g_logCount; }

BOOL MsvcHostLogLine(int index, char* out, int capacity) {
    EnterCriticalSection(&g_logLock);
    // After 300 lines, indexes 44 to 299 can still be read: 300 - 256 = 44. For others the answer
    // is FALSE and the buffer is left untouched.
    const BOOL kept = index >= 0 && index < g_logCount && index >= g_logCount - kLogLines;
    if (kept) msvchost::ToUtf8(g_log[index % kLogLines], out, capacity);
    LeaveCriticalSection(&g_logLock);
    return kept;
}

int MsvcHostMessageBoxCount() { return g_messageBoxes; }
int MsvcHostReservedGraphicsCalls() { return g_reservedGraphicsCalls; }

BOOL WINAPI MsvcHostObsApiEntry(HINSTANCE, DWORD reason, LPVOID) {
    // KeepLine enters this lock without checking it, so it has to exist before the first line is
    // logged.
    if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&g_logLock);
    return TRUE;
}

}  // extern "C"
