#include "HostScene.h"

namespace {
const wchar_t kSceneElement[] = L"scene";
const wchar_t kItemElement[] = L"item";
}  // namespace

bool CHostScene::Open(const std::wstring& path, std::wstring& error) {
    m_path = path;
    m_config.Close();
    if (!m_config.Open(path.c_str())) {
        error = L"cannot read the scene file " + path;
        return false;
    }
    return true;
}

bool CHostScene::Save() { return m_config.Save(); }

XElement* CHostScene::SceneElement() {
    XElement* root = m_config.GetRootElement();
    if (!root) return nullptr;
    XElement* scene = root->GetElement(kSceneElement);
    return scene ? scene : root->CreateElement(kSceneElement);
}

std::vector<XElement*> CHostScene::ItemsOfClass(const std::wstring& className) {
    std::vector<XElement*> items;
    XElement* scene = SceneElement();
    if (!scene) return items;
    for (unsigned i = 0; i < scene->NumElements(); ++i) {
        XElement* item = scene->GetElementByID(i);
        if (!item || std::wstring(item->GetName()) != kItemElement) continue;
        CTSTR itemClass = item->GetString(L"class", L"");
        if (itemClass && className == itemClass) items.push_back(item);
    }
    return items;
}

XElement* CHostScene::AddItem(const std::wstring& className, const std::wstring& name) {
    XElement* scene = SceneElement();
    if (!scene) return nullptr;
    XElement* item = scene->CreateElement(kItemElement);
    item->SetString(L"class", className.c_str());
    item->SetString(L"name", name.c_str());
    return item;
}

ItemPlacement ReadPlacement(XElement* data) {
    ItemPlacement p;
    if (!data) return p;
    p.nativeWidth = static_cast<float>(static_cast<unsigned>(data->GetInt(L"width", 0)));
    p.nativeHeight = static_cast<float>(static_cast<unsigned>(data->GetInt(L"height", 0)));
    p.x = data->GetFloat(L"x", 0.0f);
    p.y = data->GetFloat(L"y", 0.0f);
    p.cx = data->GetFloat(L"cx", 480.0f);
    p.cy = data->GetFloat(L"cy", 320.0f);
    p.cropLeft = data->GetFloat(L"crop.left", 0.0f);
    p.cropTop = data->GetFloat(L"crop.top", 0.0f);
    p.cropRight = data->GetFloat(L"crop.right", 0.0f);
    p.cropBottom = data->GetFloat(L"crop.bottom", 0.0f);
    return p;
}

void WritePlacement(XElement* data, const ItemPlacement& p) {
    if (!data) return;
    data->SetFloat(L"x", p.x);
    data->SetFloat(L"y", p.y);
    data->SetFloat(L"cx", p.cx);
    data->SetFloat(L"cy", p.cy);
    data->SetFloat(L"crop.left", p.cropLeft);
    data->SetFloat(L"crop.top", p.cropTop);
    data->SetFloat(L"crop.right", p.cropRight);
    data->SetFloat(L"crop.bottom", p.cropBottom);
}
