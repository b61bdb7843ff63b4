#include "HelperSettings.h"

#include <json/reader.h>
#include <json/writer.h>

#include <memory>
#include <vector>

CHelperSettings::CHelperSettings() { InitializeSRWLock(&m_lock); }

HelperValues CHelperSettings::Get() const {
    AcquireSRWLockShared(&m_lock);
    HelperValues copy = m_values;
    ReleaseSRWLockShared(&m_lock);
    return copy;
}

void CHelperSettings::Set(const HelperValues& values) {
    HelperValues copy = values;
    AcquireSRWLockExclusive(&m_lock);
    m_values.tavrelId.swap(copy.tavrelId);
    m_values.videoId.swap(copy.videoId);
    m_values.apiBase.swap(copy.apiBase);
    m_values.pluginConfig.swap(copy.pluginConfig);
    m_values.timeouts = copy.timeouts;
    ReleaseSRWLockExclusive(&m_lock);
}

namespace {

bool ReadFileBytes(const std::wstring& path, std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < (16 << 20);
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = bytes.empty() ||
             (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size());
    }
    CloseHandle(file);
    return ok;
}

// A text setting: texts as they stand, numbers in decimal (ids are often
// written as numbers); false for anything else.
bool ReadText(const Json::Value& root, const char* key, std::string& out) {
    const Json::Value& value = root[key];
    if (value.isNull()) return true;
    if (value.isString() || value.isIntegral()) {
        out = value.asString();
        return true;
    }
    return false;
}

bool ReadTimeout(const Json::Value& timeouts, const char* key, int& out) {
    const Json::Value& value = timeouts[key];
    if (value.isNull()) return true;
    if (!value.isInt() || value.asInt() <= 0) return false;
    out = value.asInt();
    return true;
}

}  // namespace

bool LoadHelperValues(const std::wstring& path, HelperValues& values, std::wstring& problem) {
    values = HelperValues();
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        problem = L"cannot be read";
        return false;
    }
    try {
        Json::CharReaderBuilder builder;
        builder.settings_["stackLimit"] = 64;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        if (!reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, nullptr) || !root.isObject()) {
            problem = L"is not a JSON object";
            return false;
        }
        bool ok = ReadText(root, "tavrel_id", values.tavrelId) && ReadText(root, "video_id", values.videoId) &&
                  ReadText(root, "api_base", values.apiBase);

        const Json::Value& config = root["plugin_config"];
        if (config.isObject()) {
            Json::StreamWriterBuilder writer;
            writer["indentation"] = "";
            for (const std::string& key : config.getMemberNames()) {
                const Json::Value& item = config[key];
                values.pluginConfig[key] = item.isString() ? item.asString() : Json::writeString(writer, item);
            }
        } else if (!config.isNull()) {
            ok = false;
        }

        const Json::Value& timeouts = root["timeouts_ms"];
        if (timeouts.isObject()) {
            ok = ReadTimeout(timeouts, "resolve", values.timeouts.resolveMs) &&
                 ReadTimeout(timeouts, "connect", values.timeouts.connectMs) &&
                 ReadTimeout(timeouts, "send", values.timeouts.sendMs) &&
                 ReadTimeout(timeouts, "receive", values.timeouts.receiveMs) &&
                 ReadTimeout(timeouts, "total", values.timeouts.totalMs) && ok;
        } else if (!timeouts.isNull()) {
            ok = false;
        }
        if (!ok) {
            values = HelperValues();
            problem = L"has a value of the wrong kind";
            return false;
        }
        return true;
    } catch (...) {
        values = HelperValues();
        problem = L"cannot be parsed";
        return false;
    }
}

std::wstring DefaultSettingsPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return L"TavrelHelp.json";
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            const size_t slash = path.find_last_of(L"\\/");
            path.erase(slash == std::wstring::npos ? 0 : slash + 1);
            return path + L"TavrelHelp.json";
        }
        buffer.resize(buffer.size() * 2);
    }
}
