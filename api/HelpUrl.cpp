#include <TavrelHelp.h>

#include "AnswerFields.h"
#include "ApiAnswer.h"
#include "ApiRequests.h"

std::string GetPluginClassText(const char* name) {
    try {
        CRuvoNTHelp* helper = gm_RuvoNTHelp;
        if (!helper) return std::string();
        static const char kKey[] = "videoPluginClass";
        CRuvoBuff key, json;
        key.SetValue(kKey, sizeof(kKey) - 1);
        helper->GetPluginConfig(key, json);
        const int length = json.GetLen();
        if (length <= 0) return std::string();

        Json::Value root;
        const char* text = json.GetBuff();
        if (!ParseJsonText(text, text + length, root) || root.isNull()) return std::string();
        std::string value;
        if (!ReadTextField(root, name, "", value)) return std::string();
        return value;
    } catch (...) {
        return std::string();
    }
}

std::string GetHelpUrl() { return GetPluginClassText("helpUrl"); }
