// The resources of kestrune.exe, of kestrune.scr or of the setup program (KESTRUNE_EXE), as
// Windows reads them: the icon group Explorer takes for the file (every size of
// docs/icon/kestrune.ico, byte for byte, and one the shell can make an icon of), the version
// information of the file's Properties page, and for the two programs the application manifest
// as the loader reads it into an activation context; for the screensaver also the name Windows
// lists it by and its settings box.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// The programs' icon group is 1, from their resource script; NSIS gives a setup program's
// icon the id of its own, 103. Either is the file's only group, the one Explorer shows.
#ifndef KESTRUNE_ICON_GROUP
#define KESTRUNE_ICON_GROUP 1
#endif
#ifndef KESTRUNE_INTERNAL_NAME
#define KESTRUNE_INTERNAL_NAME "kestrune"
#endif
// The code page the version information names with its US English: Unicode (1200) in the
// programs' resource script; NSIS names its English language's, Windows-1252 ("040904E4").
#ifndef KESTRUNE_VERSION_CODEPAGE
#define KESTRUNE_VERSION_CODEPAGE 1200
#endif

namespace {

#pragma pack(push, 2)
// The icon group resource: the .ico's directory with each image's file offset replaced by the
// id of the RT_ICON resource holding it.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
struct GroupIconHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

struct Resource {
    const unsigned char* data = nullptr;
    DWORD size = 0;
};

Resource findResource(HMODULE module, int id, LPCSTR type) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (found == nullptr) {
        return {};
    }
    HGLOBAL loaded = LoadResource(module, found);
    return {static_cast<const unsigned char*>(LockResource(loaded)), SizeofResource(module, found)};
}

std::vector<unsigned char> readFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::uint32_t littleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int k = count - 1; k >= 0; --k) {
        value = value << 8 | bytes.at(at + k);
    }
    return value;
}

class ExeResources : public ::testing::Test {
  protected:
    void SetUp() override {
        module = LoadLibraryExA(KESTRUNE_EXE, nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << KESTRUNE_EXE << ": error " << GetLastError();
    }
    void TearDown() override {
        if (module != nullptr) {
            FreeLibrary(module);
        }
    }
    HMODULE module = nullptr;
};

} // namespace

TEST_F(ExeResources, CarriesEveryImageOfTheIconFile) {
    const std::vector<unsigned char> ico = readFile(KESTRUNE_ICO);
    ASSERT_GE(ico.size(), 6u) << KESTRUNE_ICO;
    const std::uint32_t count = littleEndian(ico, 4, 2);

    const Resource group =
        findResource(module, KESTRUNE_ICON_GROUP, MAKEINTRESOURCEA(14)); // RT_GROUP_ICON
    ASSERT_NE(group.data, nullptr) << "no icon group " << KESTRUNE_ICON_GROUP;
    ASSERT_GE(group.size, sizeof(GroupIconHeader));
    GroupIconHeader header;
    std::memcpy(&header, group.data, sizeof header);
    EXPECT_EQ(header.type, 1);
    ASSERT_EQ(header.count, count) << "the group has another number of images than the .ico";
    ASSERT_EQ(group.size, sizeof header + count * sizeof(GroupIconEntry));

    for (std::uint32_t i = 0; i < count; ++i) {
        GroupIconEntry entry;
        std::memcpy(&entry, group.data + sizeof header + i * sizeof entry, sizeof entry);
        const std::size_t file = 6 + 16 * i;
        EXPECT_EQ(entry.width, ico.at(file)) << "image " << i;
        EXPECT_EQ(entry.height, ico.at(file + 1)) << "image " << i;
        EXPECT_EQ(entry.bitCount, littleEndian(ico, file + 6, 2)) << "image " << i;
        const Resource image = findResource(module, entry.id, MAKEINTRESOURCEA(3)); // RT_ICON
        ASSERT_NE(image.data, nullptr) << "no icon " << entry.id;
        const std::uint32_t size = littleEndian(ico, file + 8, 4);
        const std::uint32_t offset = littleEndian(ico, file + 12, 4);
        ASSERT_EQ(image.size, size) << "image " << i;
        ASSERT_LE(offset + size, ico.size());
        EXPECT_EQ(std::memcmp(image.data, ico.data() + offset, size), 0)
            << "image " << i << " differs from the .ico's";
    }
}

TEST_F(ExeResources, GivesTheShellAnIconOfEachSizeItAsksFor) {
    const Resource group = findResource(module, KESTRUNE_ICON_GROUP, MAKEINTRESOURCEA(14));
    ASSERT_NE(group.data, nullptr);
    for (const int side : {16, 32, 48, 256}) {
        // What the shell does: pick the group's best image for the size, then make an icon.
        const int id = LookupIconIdFromDirectoryEx(const_cast<PBYTE>(group.data), TRUE, side, side,
                                                   LR_DEFAULTCOLOR);
        ASSERT_NE(id, 0) << side;
        const Resource image = findResource(module, id, MAKEINTRESOURCEA(3));
        ASSERT_NE(image.data, nullptr) << side;
        HICON icon = CreateIconFromResourceEx(const_cast<PBYTE>(image.data), image.size, TRUE,
                                              0x00030000, side, side, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr) << side << ": error " << GetLastError();
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, side);
        EXPECT_EQ(bitmap.bmHeight, side);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    EXPECT_EQ(ExtractIconExA(KESTRUNE_EXE, -1, nullptr, nullptr, 0), 1u)
        << "the shell finds another number of icons in the file";
}

TEST(ExeVersion, NamesTheProjectsVersionAndLicence) {
    const DWORD size = GetFileVersionInfoSizeA(KESTRUNE_EXE, nullptr);
    ASSERT_NE(size, 0u) << "no version information: error " << GetLastError();
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(KESTRUNE_EXE, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof *fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD high = MAKELONG(KESTRUNE_VERSION_MINOR, KESTRUNE_VERSION_MAJOR);
    const DWORD low = MAKELONG(0, KESTRUNE_VERSION_PATCH);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "flagged debug or pre-release";

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], KESTRUNE_VERSION_CODEPAGE);

    const struct {
        const char* name;
        std::string value;
    } strings[] = {
        {"ProductName", "Kestrune"},
        {"FileVersion", KESTRUNE_VERSION},
        {"ProductVersion", KESTRUNE_VERSION},
        {"OriginalFilename", KESTRUNE_FILE_NAME},
        {"InternalName", KESTRUNE_INTERNAL_NAME},
        {"LegalCopyright", "Copyright (c) " KESTRUNE_COPYRIGHT ", MIT licence"},
    };
    for (const auto& s : strings) {
        char* value = nullptr;
        char block[16];
        std::snprintf(block, sizeof block, "0409%04X", KESTRUNE_VERSION_CODEPAGE);
        const std::string path = std::string("\\StringFileInfo\\") + block + "\\" + s.name;
        ASSERT_TRUE(
            VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length))
            << s.name;
        EXPECT_EQ(std::string(value), s.value) << s.name;
    }
}

#ifdef KESTRUNE_SCREENSAVER
TEST_F(ExeResources, NamesTheScreensaverAndHoldsItsSettingsBox) {
    char name[64] = "";
    ASSERT_GT(LoadStringA(module, 1, name, sizeof name), 0) << "no string 1, the listed name";
    EXPECT_STREQ(name, "Kestrune");
    EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(100), MAKEINTRESOURCEA(5)), nullptr)
        << "no settings box (dialog 100)";
}
#endif

// The two programs' own manifest; the setup program carries the one its maker gives every
// installer, which is not ours to check.
#ifndef KESTRUNE_MAKER_MANIFEST
// The manifest is resource 1 of RT_MANIFEST, the one the loader reads for an executable.
TEST_F(ExeResources, HoldsOneApplicationManifest) {
    const Resource manifest = findResource(module, 1, MAKEINTRESOURCEA(24));
    ASSERT_NE(manifest.data, nullptr) << "no resource 1 of type 24";
    const std::string text(reinterpret_cast<const char*>(manifest.data), manifest.size);
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text.substr(0, 40);
    EXPECT_NE(text.find("</assembly>"), std::string::npos);
}

namespace {

// The activation context Windows makes from the program's manifest as it starts it.
class ProgramManifest : public ::testing::Test {
  protected:
    void SetUp() override {
        ACTCTXA request = {};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = KESTRUNE_EXE;
        request.lpResourceName = MAKEINTRESOURCEA(1);
        context = CreateActCtxA(&request);
        ASSERT_NE(context, INVALID_HANDLE_VALUE)
            << "the manifest does not parse: error " << GetLastError();
    }
    void TearDown() override {
        if (context != INVALID_HANDLE_VALUE) {
            ReleaseActCtx(context);
        }
    }
    std::wstring setting(const wchar_t* space, const wchar_t* name) {
        wchar_t value[128] = L"";
        SIZE_T written = 0;
        if (!QueryActCtxSettingsW(0, context, space, name, value, 128, &written)) {
            return L"(none)";
        }
        return value;
    }
    HANDLE context = INVALID_HANDLE_VALUE;
};

std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

} // namespace

TEST_F(ProgramManifest, AsksForPerMonitorDpiAwarenessWithTheOlderFallback) {
    EXPECT_EQ(
        narrow(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness")),
        "PerMonitorV2, PerMonitor");
    EXPECT_EQ(
        narrow(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware")),
        "true/pm");
}

TEST_F(ProgramManifest, RunsAsInvoker) {
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level = {};
    ASSERT_TRUE(QueryActCtxW(0, context, NULL, RunlevelInformationInActivationContext, &level,
                             sizeof level, NULL))
        << GetLastError();
    EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(level.UiAccess, 0u);
}

// What QueryActCtxW gives for the compatibility section since Windows 10 1903 (and in Wine): the
// elements carry the maxversiontested value, which this toolchain's headers do not have yet.
struct CompatibilityElement {
    GUID id;
    ACTCTX_COMPATIBILITY_ELEMENT_TYPE type;
    ULONGLONG maxVersionTested;
};
struct CompatibilityInformation {
    DWORD count;
    CompatibilityElement elements[16];
};

TEST_F(ProgramManifest, NamesWindows7To11AsSupported) {
    CompatibilityInformation info = {};
    ASSERT_TRUE(QueryActCtxW(0, context, NULL, CompatibilityInformationInActivationContext, &info,
                             sizeof info, NULL))
        << GetLastError();
    ASSERT_LE(info.count, 16u);
    std::set<std::string> systems;
    for (DWORD k = 0; k < info.count; ++k) {
        if (info.elements[k].type != ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) {
            continue;
        }
        wchar_t text[40] = L"";
        StringFromGUID2(info.elements[k].id, text, 40);
        systems.insert(narrow(text));
    }
    EXPECT_EQ(systems, (std::set<std::string>{
                           "{35138B9A-5D96-4FBD-8E2D-A2440225F93A}", // Windows 7
                           "{4A2F28E3-53B9-4441-BA9C-D69D4A4A6E38}", // Windows 8
                           "{1F676C76-80E1-4239-95BB-83D0F6D0DA78}", // Windows 8.1
                           "{8E0F7A12-BFB3-4FE8-B9A5-48FD50A15A9A}", // Windows 10 and 11
                       }));
}

// The context holds the common controls' assembly of version 6, found on the system: a process
// started with it loads the themed controls (the screensaver's settings box is drawn with
// them). Loading comctl32 here would not show it: this test's own process has the older one
// loaded already, through shell32.
TEST_F(ProgramManifest, BringsTheCommonControls6) {
    // The details are followed by the strings they point to.
    alignas(ACTIVATION_CONTEXT_DETAILED_INFORMATION) unsigned char detailBuffer[4096] = {};
    ASSERT_TRUE(QueryActCtxW(0, context, NULL, ActivationContextDetailedInformation, detailBuffer,
                             sizeof detailBuffer, NULL))
        << GetLastError();
    const auto& details = *reinterpret_cast<ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(detailBuffer);
    std::vector<std::string> identities;
    bool found = false;
    for (DWORD index = 1; index <= details.ulAssemblyCount; ++index) {
        alignas(ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION) unsigned char buffer[4096] = {};
        if (!QueryActCtxW(0, context, &index, AssemblyDetailedInformationInActivationContext,
                          buffer, sizeof buffer, NULL)) {
            continue;
        }
        const auto* assembly =
            reinterpret_cast<ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer);
        const std::string identity = assembly->lpAssemblyEncodedAssemblyIdentity == nullptr
                                         ? ""
                                         : narrow(assembly->lpAssemblyEncodedAssemblyIdentity);
        identities.push_back(identity);
        if (identity.rfind("Microsoft.Windows.Common-Controls,", 0) == 0 &&
            identity.find("version=\"6.") != std::string::npos &&
            identity.find("publicKeyToken=\"6595b64144ccf1df\"") != std::string::npos &&
            assembly->lpAssemblyManifestPath != nullptr && assembly->ulManifestPathLength > 0) {
            found = true;
        }
    }
    EXPECT_TRUE(found) << "assemblies: " << ::testing::PrintToString(identities);
}
#endif
