#include "UIlib.h"

#include <string>

namespace DuiLib {
namespace {
HINSTANCE g_instance = nullptr;
std::wstring& ResourcePath() {
    static std::wstring path;
    return path;
}
}  // namespace

void CPaintManagerUI::SetInstance(HINSTANCE instance) { g_instance = instance; }
HINSTANCE CPaintManagerUI::GetInstance() { return g_instance; }
void CPaintManagerUI::SetResourcePath(LPCWSTR path) { ResourcePath() = path ? path : L""; }
LPCWSTR CPaintManagerUI::GetResourcePath() { return ResourcePath().c_str(); }

}  // namespace DuiLib
