// The host's scene kept in a settings file: one "scene" element holding an
// "item" element per scene item, with the item's "class" and "name" and, once
// its source class prepared it, the source's settings in the child "data".
// Items of classes this run does not know stay in the file untouched.
#pragma once

#include <OBSApi.h>

#include "Placement.h"

#include <string>
#include <vector>

class CHostScene {
public:
    CHostScene() = default;
    // Reads the file (a missing one gives an empty scene). False, with the
    // reason, when the file exists but could not be read.
    bool Open(const std::wstring& path, std::wstring& error);
    bool Save();
    const std::wstring& Path() const { return m_path; }

    std::vector<XElement*> ItemsOfClass(const std::wstring& className);
    // A new item at the end of the scene; the scene owns it.
    XElement* AddItem(const std::wstring& className, const std::wstring& name);

    CHostScene(const CHostScene&) = delete;
    CHostScene& operator=(const CHostScene&) = delete;

private:
    XElement* SceneElement();

    XConfig m_config;
    std::wstring m_path;
};

// The placement of an item, read from its "data" element with the defaults a
// source uses for absent keys; "width" and "height" give the native size.
ItemPlacement ReadPlacement(XElement* data);
// Writes the host's keys: position, box size and the four crop margins. The
// native size belongs to the source and is left alone.
void WritePlacement(XElement* data, const ItemPlacement& placement);
