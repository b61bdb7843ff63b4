#include "SourceConsole.h"

#include "ApiRequests.h"
#include "ConsoleCreation.h"
#include "LinkMessages.h"
#include "SourceRegistry.h"
#include "VelaroSource.h"

HWND CreateSourceConsole(XElement* element, HWND parent, int left, int top, int right, int bottom) {
    if (!element) return nullptr;
    CVelaroSource* source = nullptr;
    SourceRegistry::Instance().ForEachSource([&](CVelaroSource* candidate) {
        if (source) return;
        XElement* data = element->GetElement(L"data");
        // An item without settings belongs to no source, even one made without any.
        if (data && candidate->SettingsElement() == data) source = candidate;
    });
    if (!source) return nullptr;
    return CreateConsoleWindow(source->ConsoleLink(), parent, left, top, right, bottom);
}

// ------------------------------------------------------------ the source's side of the link

void CVelaroSource::ConsoleView::RequestStatusChange(LinkOperation operation, const std::string& applicantId) {
    m_owner->RequestStatusChange(operation, applicantId.c_str());
}

std::string CVelaroSource::ConsoleView::GuestPlayUrl() {
    return m_owner->Session() ? m_owner->Session()->GetPlayUrl() : std::string();
}

IRVPlayerCallback* CVelaroSource::ConsoleView::PlayerSink() { return m_owner->PlayerCallback(); }

HelpPageSettings CVelaroSource::ConsoleView::HelpPage() {
    HelpPageSettings settings;
    settings.address = GetHelpUrl();
    settings.host = GetPluginClassText("helpHost");
    return settings;
}

void CVelaroSource::ConsoleView::ConsoleOpened(CConsoleWindow* console) {
    const HWND hwnd = ConsoleWindowHandle(console);
    // The console this one replaces may be playing the guest into the source;
    // unpaired, it would keep that player (and the source as its callback) past
    // the source's end. It ends playback now, while it can still reach the source,
    // and gives no command from now on.
    const HWND previous = m_owner->ConsoleWindow();
    if (previous && previous != hwnd && IsWindow(previous)) SendMessageW(previous, WM_LINK_GUEST_STREAM, 0, 0);
    CConsoleWindow* previousConsole = SourceRegistry::Instance().FindWindowOf(m_owner);
    if (previousConsole && previousConsole != console) DetachConsoleLink(previousConsole);
    CVelaroSource* owner = m_owner;
    SourceRegistry::Instance().AttachWindow(console, [owner](CVelaroSource* entry) { return entry == owner; });
    m_owner->SetConsoleWindow(hwnd);
}

void CVelaroSource::ConsoleView::ConsoleClosed(CConsoleWindow* console) {
    SourceRegistry::Instance().DetachWindow(console);
    const HWND hwnd = ConsoleWindowHandle(console);
    // A handle that outlives its window could name another window one day: the
    // source and its session stop posting to it.
    if (hwnd && m_owner->ConsoleWindow() == hwnd) m_owner->SetConsoleWindow(nullptr);
}

void CVelaroSource::DetachConsole() {
    if (CConsoleWindow* console = SourceRegistry::Instance().FindWindowOf(this)) DetachConsoleLink(console);
}
