#include <TavrelHelp.h>

#include "AnswerFields.h"
#include "ApiAnswer.h"
#include "ApiRequests.h"

std::string GetHelpUrl() {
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
        std::string url;
        if (!ReadTextField(root, "helpUrl", "", url)) return std::string();
        return url;
    } catch (...) {
        return std::string();
    }
}
