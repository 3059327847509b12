// debugTrace as a debugger sees it. OutputDebugStringA hands its text to a debugger by raising
// DBG_PRINTEXCEPTION_C; a vectored handler sees that exception first, so the test reads the
// text the program sends, with no debugger attached.
#include <windows.h>

#include "host/host_kit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> traced;
bool terminatedInsideBuffer = false;

LONG CALLBACK catchDebugText(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (record.ExceptionCode != DBG_PRINTEXCEPTION_C || record.NumberParameters < 2) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    // The parameters are the length with its terminator and the text.
    const ULONG_PTR length = record.ExceptionInformation[0];
    const char* text = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
    terminatedInsideBuffer = length >= 1 && length <= 1024 && text[length - 1] == '\0';
    traced.emplace_back(text, std::strlen(text));
    return EXCEPTION_CONTINUE_EXECUTION;
}

class DebugTrace : public ::testing::Test {
  protected:
    void SetUp() override {
        traced.clear();
        handler = AddVectoredExceptionHandler(1, catchDebugText);
    }
    void TearDown() override { RemoveVectoredExceptionHandler(handler); }
    void* handler = nullptr;
};

TEST_F(DebugTrace, SendsTheFormattedPixelFormatLine) {
    debugTrace("PixelFormat Selected: %d\nBPP: %d\n", 7, 32);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0], "PixelFormat Selected: 7\nBPP: 32\n");
}

TEST_F(DebugTrace, CutsALongTextToItsBufferAndTerminatesIt) {
    const std::string longText(3000, 'x');
    debugTrace("%s", longText.c_str());
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0], longText.substr(0, 1023));
    EXPECT_TRUE(terminatedInsideBuffer);
}

} // namespace
