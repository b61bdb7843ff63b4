/*
 * Maps each registered source to its console window, or to null while it has none. Sources enter
 * and leave through AddSource and RemoveSource; windows are then attached to an existing entry and
 * looked up from either side. The registry only stores the pointers and deletes neither object.
 */
#include "SourceRegistry.h"

SourceRegistry& SourceRegistry::Instance() {
    static SourceRegistry registry;
    return registry;
}

// Adding a source again resets its window to null.
void SourceRegistry::AddSource(CVelaroSource* source) { m_entries[source] = nullptr; }

void SourceRegistry::RemoveSource(CVelaroSource* source) { m_entries.erase(source); }

CVelaroSource* SourceRegistry::AttachWindow(CConsoleWindow* window,
                                            const std::function<bool(CVelaroSource*)>& matches) {
    // The first match in the map's order wins, and its previous window is overwritten.
    for (auto& entry : m_entries) {
        if (entry.first && matches(entry.first)) {
            entry.second = window;
            return entry.first;
        }
    }
    return nullptr;
}

void SourceRegistry::DetachWindow(CConsoleWindow* window) {
    for (auto& entry : m_entries) {
        if (entry.second == window) {
            entry.second = nullptr;
            return;
        }
    }
}

CVelaroSource* SourceRegistry::FindSourceOf(CConsoleWindow* window) const {
    if (!window) return nullptr;
    for (const auto& entry : m_entries) {
        if (entry.second == window) return entry.first;
    }
    return nullptr;
}

CConsoleWindow* SourceRegistry::FindWindowOf(CVelaroSource* source) const {
    auto found = m_entries.find(source);
    return found == m_entries.end() ? nullptr : found->second;
}

void SourceRegistry::ForEachSource(const std::function<void(CVelaroSource*)>& visit) const {
    for (const auto& entry : m_entries) {
        // The visitor runs inside the iteration, so it must not remove the source it is given.
        if (entry.first) visit(entry.first);
    }
}
