// How the platform headers describe the binary interface of the host, its
// helper and its player, which are built with the platform's own compiler and
// so speak the MSVC C++ ABI. The same headers compile under that compiler (or
// clang in MSVC mode) and under mingw-w64 GCC, which builds the plug-in and our
// layers; under GCC they spell out the few MSVC rules that GCC does not follow.
//
// Names: GCC links its own decorated names; the import libraries map each of
// them to the MSVC name the real library exports (platform/abi/README.md).
//
// Destructors: MSVC gives a virtual destructor one table slot, the "scalar
// deleting destructor" void* (unsigned int flags), bit 0 set = free the memory
// too, answering `this`. GCC would make two slots of it and shift every slot
// after it. So under GCC an interface declares that slot as a pure virtual
// (SDK_DESTRUCTOR_SLOT), its non-virtual destructor is protected (nobody can
// `delete` through the interface by mistake), concrete classes implement the
// slot (SDK_DELETING_DESTRUCTOR) and callers destroy through it (SdkDestroy).
//
// Returned classes: MSVC returns a class from a member function through a
// hidden pointer passed right after `this` and answers that pointer; GCC would
// pass it before `this`. Such an operation is declared under GCC with the
// pointer as an explicit first parameter, which gives the same registers and
// stack on x86 and x64.
#pragma once

#if defined(_MSC_VER)
#define SDK_ABI_MSVC 1
#else
#define SDK_ABI_MSVC 0
#endif

// The calling convention of a member function, for a free function or a
// function pointer that stands in for one (a table entry called by slot, a
// member exported as a C function): on x86 `this` travels in ECX under both
// compilers; x64 has one convention.
#if defined(__i386__) || defined(_M_IX86)
#define SDK_MEMBER_CALL __attribute__((thiscall))
#else
#define SDK_MEMBER_CALL
#endif

#if SDK_ABI_MSVC

#define SDK_DESTRUCTOR_SLOT(Class) \
public:                            \
    virtual ~Class()
#define SDK_DELETING_DESTRUCTOR(Class)

template <class T>
inline void SdkDestroy(T* object) {
    delete object;
}

#else

#define SDK_DESTRUCTOR_SLOT(Class)                                  \
public:                                                             \
    virtual void* ScalarDeletingDestructor(unsigned int flags) = 0; \
                                                                    \
protected:                                                          \
    ~Class()

// In the concrete class that implements an interface with a destructor slot:
// destroys, and with bit 0 frees through the class's own operator delete if it
// has one (as MSVC's deleting destructor does), answering `this`.
#define SDK_DELETING_DESTRUCTOR(Class)                                                                  \
    void* ScalarDeletingDestructor(unsigned int flags) override {                                       \
        _Pragma("GCC diagnostic push")                                                                  \
            _Pragma("GCC diagnostic ignored \"-Wdelete-non-virtual-dtor\"") if (flags & 1) delete this; \
        else this->~Class(); _Pragma("GCC diagnostic pop") return this;                                 \
    }

// Destroys an object through its destructor slot and frees it, as `delete` does
// under MSVC: the memory goes back to the module that implements the object.
template <class T>
inline void SdkDestroy(T* object) {
    if (object) object->ScalarDeletingDestructor(1);
}

#endif

// A deleter for owning pointers (std::unique_ptr<Texture, SdkDestroyer>).
struct SdkDestroyer {
    template <class T>
    void operator()(T* object) const {
        SdkDestroy(object);
    }
};
