// Pairs every live source with the console window that lists its applicants.
// A source knows its window by handle only; the console knows its source only
// through the link it was made with, and the source's side of that link keeps
// the pairing here (SourceConsole.cpp).
//
// One process-wide map, ordered by source address. It owns its entries only,
// never the sources or windows they point to. No lock: every caller runs on the
// host's user-interface thread.
#pragma once

#include <functional>
#include <map>

class CVelaroSource;
class CConsoleWindow;

class SourceRegistry {
public:
    static SourceRegistry& Instance();

    // Creates the entry of a new source (if absent) with no window.
    void AddSource(CVelaroSource* source);
    // Erases every entry of the source; called when it is destroyed.
    void RemoveSource(CVelaroSource* source);

    // Gives the first entry (in key order) whose source matches the new window;
    // answers that source, or null when none matched.
    CVelaroSource* AttachWindow(CConsoleWindow* window, const std::function<bool(CVelaroSource*)>& matches);
    // The first entry that names the window gets no window; the entry stays.
    void DetachWindow(CConsoleWindow* window);
    // The source whose entry names the window, or null.
    CVelaroSource* FindSourceOf(CConsoleWindow* window) const;
    CConsoleWindow* FindWindowOf(CVelaroSource* source) const;

    // Every source in key order; entries without a source are skipped.
    void ForEachSource(const std::function<void(CVelaroSource*)>& visit) const;

    size_t Size() const { return m_entries.size(); }

private:
    SourceRegistry() = default;
    std::map<CVelaroSource*, CConsoleWindow*> m_entries;
};
