// Builds a control tree from layout markup (XML): from a file of the skin
// (package or resource folder) or from markup text.
#pragma once

#include "UIDefine.h"

#include <memory>

namespace DuiLib {

class CControlUI;
class CPaintManagerUI;

// Makes the controls of tags the toolkit does not know, or replaces its own.
class IDialogBuilderCallback {
public:
    // A new control for the tag, or nullptr to let the toolkit make its own.
    // The tree that receives the control owns it.
    virtual CControlUI* CreateControl(LPCTSTR pstrClass) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

// The layout language: a root <Window> (attributes "size", "linkfontcolor",
// "linkhoverfontcolor"; <Font name size bold underline italic default> children
// fill the manager's font table) holding one control element, whose tag names
// the control: Control, Container, VerticalLayout, HorizontalLayout, TabLayout,
// Label, Text, Button, List, ListHeader, ListContainerElement. Attributes go to
// SetAttribute in document order. A <ListContainerTemplate> inside a List is not
// built: its inner markup is kept by the list as text. Unknown tags without a
// control from the callback are skipped with their children.
class CDialogBuilder {
public:
    CDialogBuilder();
    ~CDialogBuilder();

    // xml is markup when it starts with "<" (after white space), else the name of
    // a skin file (package entry or file under the resource folder). The Window
    // attributes and fonts go to pManager when one is given. With pParent (a
    // container) every top-level control is added to it; without, only the first
    // is built. Answers the first top-level control, unattached unless a parent
    // was given, or nullptr when nothing could be built.
    CControlUI* Create(LPCTSTR xml, LPCTSTR type = nullptr, IDialogBuilderCallback* pCallback = nullptr,
                       CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);

    // Why the last Create gave nothing (empty when it did not fail).
    const CDuiString& GetLastError() const { return m_sError; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    CDuiString m_sError;
};

}  // namespace DuiLib
