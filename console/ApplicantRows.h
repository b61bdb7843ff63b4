// Applicant rows built from the row template that the console skin's list keeps
// as markup text.
#pragma once

#include <UIlib.h>

#include <string>

class CAppliedListItemUI;

// A new, unattached row made from the list's template (the caller owns it), or
// null without a list, with an empty template, or when the template builds
// something other than an applicant row.
CAppliedListItemUI* CreateApplicantRow(DuiLib::CListUI* list);

// The control made for the first element of a piece of layout markup, with the
// system's custom tags; unattached (the caller owns it). Null for empty markup
// or markup that builds nothing.
DuiLib::CControlUI* BuildControlFromMarkup(const wchar_t* markup);

// The layout document BuildControlFromMarkup hands to the builder: the markup
// unchanged inside a Window element.
std::wstring MarkupDocument(const wchar_t* markup);
