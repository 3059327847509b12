// Reads a shell link (.lnk) through the shell's own IShellLinkW, the interface Explorer and
// the Start menu read it with, and prints what starting it would do, one field a line in
// UTF-8:
//
//   kestrune-shortcut-probe LINK
//
//   target C:\...\kestrune.exe
//   working C:\...
//   arguments ...
//   icon C:\...\kestrune.exe,0
//
// Ends with 0, or with 1 and a line on stderr when the link cannot be read.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

void printField(const char* name, const wchar_t* value) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, value, -1, NULL, 0, NULL, NULL);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, value, -1, &text[0], size, NULL, NULL);
    }
    std::printf("%s %s\n", name, text.c_str());
}

int failWith(const char* what, HRESULT result) {
    std::fprintf(stderr, "%s failed (0x%08lx)\n", what, static_cast<unsigned long>(result));
    return 1;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == NULL || argc != 2) {
        std::fprintf(stderr, "usage: kestrune-shortcut-probe LINK\n");
        return 1;
    }
    HRESULT result = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    if (FAILED(result)) {
        return failWith("CoInitializeEx", result);
    }
    IShellLinkW* link = nullptr;
    result = CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link));
    if (FAILED(result)) {
        return failWith("CoCreateInstance(CLSID_ShellLink)", result);
    }
    IPersistFile* file = nullptr;
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (FAILED(result)) {
        return failWith("QueryInterface(IID_IPersistFile)", result);
    }
    result = file->Load(argv[1], STGM_READ);
    if (FAILED(result)) {
        return failWith("IPersistFile::Load", result);
    }
    // The fields as stored: no resolving, which could search the disk for a moved target.
    wchar_t text[32768];
    result = link->GetPath(text, 32768, NULL, SLGP_RAWPATH);
    if (FAILED(result)) {
        return failWith("IShellLinkW::GetPath", result);
    }
    printField("target", text);
    result = link->GetWorkingDirectory(text, 32768);
    if (FAILED(result)) {
        return failWith("IShellLinkW::GetWorkingDirectory", result);
    }
    printField("working", text);
    result = link->GetArguments(text, 32768);
    if (FAILED(result)) {
        return failWith("IShellLinkW::GetArguments", result);
    }
    printField("arguments", text);
    int index = 0;
    result = link->GetIconLocation(text, 32768, &index);
    if (FAILED(result)) {
        return failWith("IShellLinkW::GetIconLocation", result);
    }
    printField("icon", (std::wstring(text) + L"," + std::to_wstring(index)).c_str());
    file->Release();
    link->Release();
    CoUninitialize();
    LocalFree(argv);
    return 0;
}
