// Settings elements. Every value is kept as text, as it is in the file; the
// typed getters read that text and fall back to the default when it does not
// hold a value of their type.
#include "OBSApi.h"

#include "XElementData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace {

typedef XElementAccess Access;

const XItem* FindItem(const Access::Data& data, CTSTR name) {
    if (!name) return nullptr;
    for (const auto& item : data.items)
        if (item->name == name) return item.get();
    return nullptr;
}

bool OnlySpaceFrom(const wchar_t* p) {
    while (*p && iswspace(*p)) ++p;
    return *p == 0;
}

bool ParseDouble(const std::wstring& text, double& value) {
    const wchar_t* start = text.c_str();
    while (iswspace(*start)) ++start;
    if (_wcsicmp(start, L"inf") == 0 || _wcsicmp(start, L"+inf") == 0) {
        value = INFINITY;
        return true;
    }
    if (_wcsicmp(start, L"-inf") == 0) {
        value = -INFINITY;
        return true;
    }
    if (_wcsicmp(start, L"nan") == 0) {
        value = NAN;
        return true;
    }
    wchar_t* end = nullptr;
    value = wcstod(start, &end);
    return end != start && OnlySpaceFrom(end);
}

bool ParseInt(const std::wstring& text, int& value) {
    const wchar_t* start = text.c_str();
    wchar_t* end = nullptr;
    long long whole = wcstoll(start, &end, 10);
    if (end != start && OnlySpaceFrom(end)) {
        if (whole < INT_MIN || whole > INT_MAX) return false;
        value = static_cast<int>(whole);
        return true;
    }
    // A number written as a float ("12.0") still reads as an integer.
    double real = 0;
    if (!ParseDouble(text, real) || !(real >= INT_MIN && real <= INT_MAX)) return false;
    value = static_cast<int>(real);
    return true;
}

std::wstring FloatText(float value) {
    if (std::isnan(value)) return L"nan";
    if (std::isinf(value)) return value > 0 ? L"inf" : L"-inf";
    wchar_t text[64];
    // Nine significant digits bring every float back exactly.
    swprintf(text, 64, L"%.9g", static_cast<double>(value));
    return text;
}

void Store(Access::Data& data, CTSTR name, std::wstring value) {
    if (!name) return;
    for (auto& item : data.items) {
        if (item->name == name) {
            item->value = std::move(value);
            return;
        }
    }
    data.items.push_back(std::unique_ptr<XItem>(new XItem{name, std::move(value)}));
}

}  // namespace

XElement::XElement(XElement* parent, CTSTR name) : d(new Data) {
    d->name = name ? name : L"";
    d->parent = parent;
}

XElement::~XElement() {
    for (XElement* child : d->children) delete child;
    delete d;
}

CTSTR XElement::GetName() const { return d->name.c_str(); }

XElement* XElement::GetParent() const { return d->parent; }

XElement* XElement::GetElement(CTSTR name) {
    if (!name) return nullptr;
    CLockGuard guard(Access::TreeLock());
    for (XElement* child : d->children)
        if (child->d->name == name) return child;
    return nullptr;
}

XElement* XElement::CreateElement(CTSTR name) {
    if (!name) return nullptr;
    CLockGuard guard(Access::TreeLock());
    XElement* child = new XElement(this, name);
    d->children.push_back(child);
    return child;
}

unsigned XElement::NumElements() const {
    CLockGuard guard(Access::TreeLock());
    return static_cast<unsigned>(d->children.size());
}

XElement* XElement::GetElementByID(unsigned index) {
    CLockGuard guard(Access::TreeLock());
    return index < d->children.size() ? d->children[index] : nullptr;
}

bool XElement::RemoveElement(XElement* child) {
    CLockGuard guard(Access::TreeLock());
    auto found = std::find(d->children.begin(), d->children.end(), child);
    if (found == d->children.end()) return false;
    d->children.erase(found);
    delete child;
    return true;
}

bool XElement::HasItem(CTSTR name) const {
    CLockGuard guard(Access::TreeLock());
    return FindItem(*d, name) != nullptr;
}

int XElement::GetInt(CTSTR name, int def) const {
    CLockGuard guard(Access::TreeLock());
    const XItem* item = FindItem(*d, name);
    int value = 0;
    return item && ParseInt(item->value, value) ? value : def;
}

float XElement::GetFloat(CTSTR name, float def) const {
    CLockGuard guard(Access::TreeLock());
    const XItem* item = FindItem(*d, name);
    double value = 0;
    return item && ParseDouble(item->value, value) ? static_cast<float>(value) : def;
}

CTSTR XElement::GetString(CTSTR name, CTSTR def) const {
    CLockGuard guard(Access::TreeLock());
    const XItem* item = FindItem(*d, name);
    return item ? item->value.c_str() : def;
}

void XElement::SetInt(CTSTR name, int value) {
    CLockGuard guard(Access::TreeLock());
    Store(*d, name, std::to_wstring(value));
}

void XElement::SetFloat(CTSTR name, float value) {
    CLockGuard guard(Access::TreeLock());
    Store(*d, name, FloatText(value));
}

void XElement::SetString(CTSTR name, CTSTR value) {
    CLockGuard guard(Access::TreeLock());
    Store(*d, name, value ? value : L"");
}

void XElement::RemoveItem(CTSTR name) {
    if (!name) return;
    CLockGuard guard(Access::TreeLock());
    auto& items = d->items;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [name](const std::unique_ptr<XItem>& item) { return item->name == name; }),
                items.end());
}
