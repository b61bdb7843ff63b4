/*
 * Matches the tag by exact, case-sensitive comparison; a null tag is turned away first because
 * wcscmp cannot take one.
 */
#include "DialogBuilderCallbackEx.h"

#include "AppliedListItemUI.h"
#include "RvAnimalLayoutUI.h"

#include <cwchar>

DuiLib::CControlUI* CDialogBuilderCallbackEx::CreateControl(LPCTSTR pstrClass) {
    if (!pstrClass) return nullptr;
    if (std::wcscmp(pstrClass, L"AppliedListItem") == 0) return new CAppliedListItemUI;
    if (std::wcscmp(pstrClass, L"RvAnimalLayout") == 0) return new CRvAnimalLayoutUI;
    return nullptr;
}
