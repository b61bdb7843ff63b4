/*
 * Turns layout markup, given directly or as the name of a resource file, into a tree of controls.
 * Create loads and parses the text, applies the settings of a Window root and passes elements to
 * State::Build, which creates a control, sets its attributes and calls itself for the children.
 * The parsed document lives in m_state for the length of one Create call. When Create returns
 * null, m_sError holds the reason.
 */
#include "UIDlgBuilder.h"

#include "UIContainer.h"
#include "UILabel.h"
#include "UIList.h"
#include "UIManager.h"
#include "UIUtil.h"
#include "win32/Utf.h"

#include <pugixml.hpp>

#include <cstring>
#include <cwchar>
#include <sstream>

namespace DuiLib {
namespace {

std::wstring Wide(const char* utf8) { return win32::Utf8ToWide(utf8, utf8 ? std::strlen(utf8) : 0); }

// Tags must match exactly, including case. The caller owns the new control, and an unknown tag
// gives null.
CControlUI* MakeBuiltin(const std::wstring& tag) {
    if (tag == L"Control") return new CControlUI;
    if (tag == L"Container") return new CContainerUI;
    if (tag == L"VerticalLayout") return new CVerticalLayoutUI;
    if (tag == L"HorizontalLayout") return new CHorizontalLayoutUI;
    if (tag == L"TabLayout") return new CTabLayoutUI;
    if (tag == L"Label") return new CLabelUI;
    if (tag == L"Text") return new CTextUI;
    if (tag == L"Button") return new CButtonUI;
    if (tag == L"List") return new CListUI;
    if (tag == L"ListHeader") return new CListHeaderUI;
    if (tag == L"ListContainerElement") return new CListContainerElementUI;
    return nullptr;
}

// The template's children as markup text, without formatting of its own.
std::wstring InnerMarkup(const pugi::xml_node& node) {
    // Several children are printed one after the other into a single string. UTF-8 carries
    // non-ASCII text through the narrow stream until it is widened.
    std::ostringstream out;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        child.print(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    }
    std::string text = out.str();
    return win32::Utf8ToWide(text);
}

void ApplyWindow(const pugi::xml_node& window, CPaintManagerUI* manager) {
    for (pugi::xml_attribute attribute = window.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        std::wstring name = Wide(attribute.name()), value = Wide(attribute.value());
        if (name == L"size") {
            SIZE size = ui::ParseSize(value.c_str());
            manager->SetInitSize(size.cx, size.cy);
        } else if (name == L"linkfontcolor") {
            manager->SetDefaultLinkFontColor(ui::ParseColor(value.c_str()));
        } else if (name == L"linkhoverfontcolor") {
            manager->SetDefaultLinkHoverFontColor(ui::ParseColor(value.c_str()));
        } else if (name == L"defaultfontcolor") {
            manager->SetDefaultFontColor(ui::ParseColor(value.c_str()));
        }
    }
    for (pugi::xml_node font = window.child("Font"); font; font = font.next_sibling("Font")) {
        // Missing attributes fall back to size 12 and to false for the four flags.
        manager->AddFont(Wide(font.attribute("name").value()).c_str(), font.attribute("size").as_int(12),
                         font.attribute("bold").as_bool(), font.attribute("underline").as_bool(),
                         font.attribute("italic").as_bool(), font.attribute("default").as_bool());
    }
}

// Children of a Window root with these tags are not built as controls.
bool IsWindowSetting(const char* tag) {
    return std::strcmp(tag, "Font") == 0 || std::strcmp(tag, "Default") == 0 || std::strcmp(tag, "Image") == 0;
}

}  // namespace

struct CDialogBuilder::State {
    pugi::xml_document document;
    IDialogBuilderCallback* callback = nullptr;

    CControlUI* Build(const pugi::xml_node& node) {
        std::wstring tag = Wide(node.name());
        // The callback is asked first, so it can replace a built-in tag as well as add new ones.
        CControlUI* control = callback ? callback->CreateControl(tag.c_str()) : nullptr;
        if (!control) control = MakeBuiltin(tag);
        // An unknown tag drops its whole subtree, since the children are not looked at.
        if (!control) return nullptr;
        // Attributes are applied in document order, before the children are built and before the
        // control joins its parent.
        for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            control->SetAttribute(Wide(attribute.name()).c_str(), Wide(attribute.value()).c_str());
        }
        auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"));
        if (!container) return control;
        auto* list = static_cast<CListUI*>(control->GetInterface(L"List"));
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            // A template is not built here: the list receives its inner markup as text. Outside a
            // list the element is skipped.
            if (std::strcmp(child.name(), "ListContainerTemplate") == 0) {
                if (list) list->SetListContainerTemplate(InnerMarkup(child).c_str());
                continue;
            }
            if (CControlUI* built = Build(child)) {
                // A refused control still belongs to this code and would leak without the delete.
                if (!container->Add(built)) delete built;
            }
        }
        return control;
    }
};

CDialogBuilder::CDialogBuilder() = default;
CDialogBuilder::~CDialogBuilder() = default;

CControlUI* CDialogBuilder::Create(LPCTSTR xml, LPCTSTR type, IDialogBuilderCallback* pCallback,
                                   CPaintManagerUI* pManager, CControlUI* pParent) {
    m_sError.clear();
    if (!xml || !*xml) {
        m_sError = L"no layout given";
        return nullptr;
    }
    m_state = std::make_unique<State>();
    m_state->callback = pCallback;
    const wchar_t* start = xml;
    while (*start == L' ' || *start == L'\t' || *start == L'\r' || *start == L'\n' || *start == 0xFEFF) ++start;
    pugi::xml_parse_result parsed;
    // After blanks and a byte order mark, a '<' means the argument is the markup itself; anything
    // else is taken as a file name.
    if (*start == L'<') {
        parsed = m_state->document.load_buffer(start, std::wcslen(start) * sizeof(wchar_t), pugi::parse_default,
                                               pugi::encoding_wchar);
    } else {
        std::string bytes;
        if (!CPaintManagerUI::LoadResourceFile(xml, bytes)) {
            m_sError = CDuiString(L"layout file not found: ") + xml;
            m_state.reset();
            return nullptr;
        }
        // The document keeps its own copy of the data, so bytes may go out of scope before the
        // nodes are used.
        parsed = m_state->document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    }
    if (!parsed) {
        m_sError = CDuiString(L"layout does not parse: ") + Wide(parsed.description());
        m_state.reset();
        return nullptr;
    }

    pugi::xml_node root = m_state->document.document_element();
    // A parent that is not a container counts as no parent at all.
    auto* container = pParent ? static_cast<CContainerUI*>(pParent->GetInterface(L"Container")) : nullptr;
    CControlUI* first = nullptr;
    // Returns whether the loop over the Window children should go on. An unknown tag or a refused
    // control returns true, so the next sibling still gets its turn.
    auto buildOne = [&](const pugi::xml_node& node) -> bool {
        CControlUI* control = m_state->Build(node);
        if (!control) return true;
        if (container && !container->Add(control)) {
            delete control;
            return true;
        }
        if (!first) first = control;
        return container != nullptr;  // without a parent only the first is built
    };
    if (std::strcmp(root.name(), "Window") == 0) {
        // Settings such as fonts and default colours go in before the first control is built.
        if (pManager) ApplyWindow(root, pManager);
        for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element || IsWindowSetting(child.name())) continue;
            if (!buildOne(child)) break;
        }
    } else {
        buildOne(root);
    }
    m_state.reset();
    if (!first) m_sError = L"the layout holds no control";
    // With a container this is the first control added, and the container already holds it.
    // Without one the caller takes it over.
    return first;
}

}  // namespace DuiLib
