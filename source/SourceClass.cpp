/*
 * Hands the host two callbacks for its source class and keeps one marker object to record that
 * this was done. The host builds sources through the first callback, which enters each in the
 * registry, and prepares an item's settings through the second. Capture changes reach the sources'
 * sessions through that same registry.
 */
#include "SourceClass.h"

#include "ModuleState.h"
#include "PluginNames.h"
#include "SourceRegistry.h"
#include "VelaroSource.h"

namespace {

// An object without data: while it exists the class counts as registered for
// this load of the module.
struct SourceClassRegistration {};

SourceClassRegistration* g_registration = nullptr;

}  // namespace

ImageSource* STDCALL CreateSource(XElement* data) {
    CVelaroSource* source = new CVelaroSource(data);
    SourceRegistry::Instance().AddSource(source);
    return source;
}

bool STDCALL ConfigureSource(XElement* element, bool) {
    if (!element) return false;
    XElement* data = element->GetElement(L"data");
    const bool isNew = data == nullptr;
    if (isNew) data = element->CreateElement(L"data");
    SourceConfig config;
    config.Bind(data);
    config.Load();
    // A fresh element has no size keys, so Load has just read 0 x 0; the defaults must replace
    // that before Save writes it.
    if (isNew) config.SetNewItemDefaults();
    config.Save();
    element->SetInt(L"cx", config.width);
    element->SetInt(L"cy", config.height);
    return true;
}

bool RegisterSourceClass() {
    if (!PlayerLibraryAvailable()) return false;
    // A repeated call reports success without adding the class again.
    if (!g_registration) {
        g_registration = new SourceClassRegistration;
        if (API) API->AddSourceClass(kSourceClassName, kSourceDisplayName, CreateSource, ConfigureSource);
    }
    return true;
}

void EndSourceClassRegistration() {
    delete g_registration;
    g_registration = nullptr;
}

bool IsSourceClassRegistered() { return g_registration != nullptr; }

void ApplyCaptureTypeChange(int type, bool flag) {
    SourceRegistry::Instance().ForEachSource([type, flag](CVelaroSource* source) {
        CLinkSession* session = source->Session();
        if (!session) return;
        if (type == 1) session->RequestSwitch(true);
        else if (type == 0 && !flag) session->RequestSwitch(false);
    });
}
