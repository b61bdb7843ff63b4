// The inside of a settings element, shared by the element and the file reader
// and writer.
#pragma once

#include "OBSApi.h"

#include "Lock.h"

#include <memory>
#include <string>
#include <vector>

struct XItem {
    std::wstring name;
    std::wstring value;
};

struct XElement::Data {
    std::wstring name;
    XElement* parent = nullptr;
    std::vector<XElement*> children;            // owned
    std::vector<std::unique_ptr<XItem>> items;  // in the order they were first set; each
                                                // value stays put while others are added
};

struct XElementAccess {
    typedef XElement::Data Data;

    static XElement* NewRoot() { return new XElement(nullptr, L""); }
    static void Delete(XElement* element) { delete element; }
    static Data& DataOf(XElement* element) { return *element->d; }
    static const Data& DataOf(const XElement* element) { return *element->d; }

    // One lock for every settings tree: the host, the plug-in's player threads and
    // its workers reach the same elements, and the calls are short.
    static CCriticalSection& TreeLock() {
        static CCriticalSection* lock = new CCriticalSection;
        return *lock;
    }
};
