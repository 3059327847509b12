// Prints the text a person reads in the visible top-level windows whose caption starts with
// PREFIX (the setup program's pages, its message boxes), read through WM_GETTEXT as a screen
// reader reads it, one window after the other, in UTF-8:
//
//   kestrune-dialog-text-probe PREFIX
//
//   window Kestrune Setup
//   text Welcome to Kestrune Setup
//   text ...
//
// Every visible child with text gives one line, line breaks turned into spaces. Ends with 0,
// or with 1 when no window matched.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring prefix;
bool matched = false;

std::wstring windowText(HWND window) {
    // Through the message, not GetWindowTextW, which reads no control of another process.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length) ||
        length == 0) {
        return std::wstring();
    }
    std::vector<wchar_t> text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 2000, &copied);
    std::wstring result(text.data());
    for (wchar_t& c : result) {
        if (c == L'\r' || c == L'\n') {
            c = L' ';
        }
    }
    return result;
}

void printLine(const char* kind, const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, NULL, 0, NULL, NULL);
    std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &bytes[0], size, NULL, NULL);
    }
    std::printf("%s %s\n", kind, bytes.c_str());
}

BOOL CALLBACK printChild(HWND child, LPARAM) {
    if (IsWindowVisible(child)) {
        const std::wstring text = windowText(child);
        // An icon's or a picture's static holds its resource as 0xFFFF and an ordinal.
        if (!text.empty() && text[0] != 0xFFFF) {
            printLine("text", text);
        }
    }
    return TRUE;
}

BOOL CALLBACK printWindow(HWND window, LPARAM) {
    if (!IsWindowVisible(window)) {
        return TRUE;
    }
    const std::wstring caption = windowText(window);
    if (caption.compare(0, prefix.size(), prefix) != 0) {
        return TRUE;
    }
    matched = true;
    printLine("window", caption);
    EnumChildWindows(window, printChild, 0);
    return TRUE;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == NULL || argc != 2) {
        std::fprintf(stderr, "usage: kestrune-dialog-text-probe PREFIX\n");
        return 1;
    }
    prefix = argv[1];
    LocalFree(argv);
    EnumWindows(printWindow, 0);
    return matched ? 0 : 1;
}
