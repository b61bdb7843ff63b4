#include "ApplicantRows.h"

#include "AppliedListItemUI.h"
#include "DialogBuilderCallbackEx.h"

std::wstring MarkupDocument(const wchar_t* markup) {
    // Joined, not formatted: the markup is outside text and may hold anything.
    std::wstring document = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    document += L"<Window>\r\n";
    if (markup) document += markup;
    document += L"</Window>";
    return document;
}

DuiLib::CControlUI* BuildControlFromMarkup(const wchar_t* markup) {
    if (!markup || !*markup) return nullptr;
    const std::wstring document = MarkupDocument(markup);
    CDialogBuilderCallbackEx callback;
    DuiLib::CDialogBuilder builder;
    return builder.Create(document.c_str(), nullptr, &callback, nullptr, nullptr);
}

CAppliedListItemUI* CreateApplicantRow(DuiLib::CListUI* list) {
    if (!list) return nullptr;
    DuiLib::CControlUI* built = BuildControlFromMarkup(list->GetListContainerTemplate());
    if (!built) return nullptr;
    CAppliedListItemUI* row = CAppliedListItemUI::Of(built);
    if (!row) delete built;
    return row;
}
