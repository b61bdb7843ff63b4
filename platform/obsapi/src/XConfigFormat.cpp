#include "XConfigFormat.h"

#include "XElementData.h"
#include "win32/Utf.h"

#include <windows.h>

namespace {

const wchar_t kHeader[] = L"#velaro-settings 1";

bool IsHigh(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendCode(std::wstring& out, wchar_t c) {
    wchar_t code[8];
    _snwprintf(code, 8, L"\\u%04X", static_cast<unsigned>(c));
    out += code;
}

std::wstring Escape(const std::wstring& text, bool isName) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\\') {
            out += L"\\\\";
        } else if (c == L'\n') {
            out += L"\\n";
        } else if (c == L'\r') {
            out += L"\\r";
        } else if (c == L'\t') {
            out += L"\\t";
        } else if (c < 0x20 || c == 0x7F) {
            AppendCode(out, c);
        } else if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
            out += c;
            out += text[++i];
        } else if (IsHigh(c) || IsLow(c)) {
            AppendCode(out, c);  // UTF-8 cannot carry it
        } else if (isName && (c == L'=' || (i == 0 && (c == L' ' || c == L'[' || c == L']' || c == L'#')))) {
            AppendCode(out, c);
        } else {
            out += c;
        }
    }
    return out;
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// A broken escape is kept as it stands and reported.
std::wstring Unescape(const std::wstring& text, size_t from, size_t to, bool& broken) {
    std::wstring out;
    out.reserve(to - from);
    for (size_t i = from; i < to; ++i) {
        wchar_t c = text[i];
        if (c != L'\\') {
            out += c;
            continue;
        }
        wchar_t next = i + 1 < to ? text[i + 1] : 0;
        if (next == L'\\') {
            out += L'\\';
            ++i;
            continue;
        }
        if (next == L'n') {
            out += L'\n';
            ++i;
            continue;
        }
        if (next == L'r') {
            out += L'\r';
            ++i;
            continue;
        }
        if (next == L't') {
            out += L'\t';
            ++i;
            continue;
        }
        if (next == L'u' && i + 6 <= to) {
            int value = 0;
            bool ok = true;
            for (size_t k = 2; ok && k < 6; ++k) {
                int digit = HexValue(text[i + k]);
                ok = digit >= 0;
                value = value * 16 + digit;
            }
            if (ok) {
                out += static_cast<wchar_t>(value);
                i += 5;
                continue;
            }
        }
        broken = true;
        out += c;
    }
    return out;
}

void WriteElement(const XElement* element, int depth, std::wstring& out) {
    const XElementAccess::Data& data = XElementAccess::DataOf(element);
    std::wstring indent(static_cast<size_t>(depth) * 2, L' ');
    for (const auto& item : data.items)
        out += indent + Escape(item->name, true) + L"=" + Escape(item->value, false) + L"\n";
    for (const XElement* child : data.children) {
        out += indent + L"[" + Escape(XElementAccess::DataOf(child).name, false) + L"\n";
        WriteElement(child, depth + 1, out);
        out += indent + L"]\n";
    }
}

}  // namespace

std::string WriteSettingsText(const XElement* root) {
    CLockGuard guard(XElementAccess::TreeLock());
    std::wstring text = std::wstring(kHeader) + L"\n";
    WriteElement(root, 0, text);
    return win32::WideToUtf8(text);
}

bool ReadSettingsText(const char* data, size_t size, XElement* root) {
    bool broken = false;
    if (size >= 3 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB &&
        static_cast<unsigned char>(data[2]) == 0xBF) {
        data += 3;
        size -= 3;
    }
    if (size > 0 && size <= 0x7FFFFFFF &&
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, data, static_cast<int>(size), nullptr, 0) == 0)
        broken = true;  // read on with the bad bytes replaced
    std::wstring text = win32::Utf8ToWide(data, size);
    if (size > 0 && text.empty()) return false;

    XElement* current = root;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(L'\n', pos);
        if (end == std::wstring::npos) end = text.size();
        size_t lineEnd = end;
        if (lineEnd > pos && text[lineEnd - 1] == L'\r') --lineEnd;
        size_t start = pos;
        while (start < lineEnd && (text[start] == L' ' || text[start] == L'\t')) ++start;
        pos = end + 1;

        if (start == lineEnd || text[start] == L'#') continue;
        if (text[start] == L'[') {
            current = current->CreateElement(Unescape(text, start + 1, lineEnd, broken).c_str());
        } else if (text[start] == L']') {
            if (start + 1 != lineEnd || current == root) broken = true;
            if (current != root) current = current->GetParent();
        } else {
            size_t equals = text.find(L'=', start);
            if (equals == std::wstring::npos || equals >= lineEnd) {
                broken = true;
                continue;
            }
            std::wstring name = Unescape(text, start, equals, broken);
            std::wstring value = Unescape(text, equals + 1, lineEnd, broken);
            current->SetString(name.c_str(), value.c_str());
        }
    }
    if (current != root) broken = true;  // the text ended inside an element
    return !broken;
}
