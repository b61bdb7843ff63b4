// The player interface classes as the module exports them. A module built with
// the platform's compiler that declares IRVPlayer and IRVPlayerCallback
// exported gets, for each, a default constructor, a copy constructor, a copy
// assignment and a virtual table whose entries are all pure; the host may look
// for them. These are the same in the MSVC shape: the constructors set the
// object's table and answer the object, one assignment answers the object for
// both classes, and every table entry reports a pure call. Nothing in the
// system calls them. The .def generated from IRVPlayer.h gives them their MSVC
// names.
#include "VelaroPlugin_layout.h"

#include <OBSApi.h>

#include "ModuleLog.h"

#include <stdlib.h>

namespace {

// What a pure entry of a table does when called: an MSVC program would stop in
// _purecall; so does this one, leaving a line in the host's log first.
[[noreturn]] void PureVirtualCalled() {
    LogError(std::wstring(L"pure virtual function called"));
    abort();
}

using Entry = void (*)();

template <int N>
struct PureTable {
    Entry entries[N];
    constexpr PureTable() : entries() {
        for (int i = 0; i < N; ++i) entries[i] = &PureVirtualCalled;
    }
};

}  // namespace

extern "C" {

extern const PureTable<kIRVPlayerTableEntries> IRVPlayer_VirtualTable;
extern const PureTable<kIRVPlayerCallbackTableEntries> IRVPlayerCallback_VirtualTable;
constexpr PureTable<kIRVPlayerTableEntries> IRVPlayer_VirtualTable{};
constexpr PureTable<kIRVPlayerCallbackTableEntries> IRVPlayerCallback_VirtualTable{};

void* SDK_MEMBER_CALL IRVPlayer_DefaultConstruct(void* self) {
    *static_cast<const void**>(self) = &IRVPlayer_VirtualTable;
    return self;
}

void* SDK_MEMBER_CALL IRVPlayer_CopyConstruct(void* self, const void*) {
    *static_cast<const void**>(self) = &IRVPlayer_VirtualTable;
    return self;
}

void* SDK_MEMBER_CALL IRVPlayerCallback_DefaultConstruct(void* self) {
    *static_cast<const void**>(self) = &IRVPlayerCallback_VirtualTable;
    return self;
}

void* SDK_MEMBER_CALL IRVPlayerCallback_CopyConstruct(void* self, const void*) {
    *static_cast<const void**>(self) = &IRVPlayerCallback_VirtualTable;
    return self;
}

// The classes have no data, so assigning copies nothing; the table stays.
void* SDK_MEMBER_CALL InterfaceCopyAssign(void* self, const void*) { return self; }

}  // extern "C"
