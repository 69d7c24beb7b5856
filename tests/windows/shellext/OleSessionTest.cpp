// OLE for the program's thread: a session leaves OLE as it found it.
#include <gtest/gtest.h>

#include <ole2.h>

#include <thread>

#include "shellext/OleSession.h"

namespace {

// CoInitializeEx answers S_FALSE on a thread already initialised, S_OK on
// one that is not (each answer counted and undone at once).
HRESULT ProbeApartment()
{
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(result)) CoUninitialize();
    return result;
}

TEST(OleSessionTest, InitialisesTheThreadForItsLifetime)
{
    HRESULT during = E_FAIL, after = E_FAIL;
    std::thread([&] {
        {
            const TOleSession session;
            during = ProbeApartment();
        }
        after = ProbeApartment();
    }).join();
    EXPECT_EQ(during, S_FALSE);
    EXPECT_EQ(after, S_OK);
}

TEST(OleSessionTest, FailedInitialisationIsNotUndone)
{
    HRESULT afterSession = E_FAIL;
    std::thread([&] {
        // A thread in the multithreaded apartment cannot take OLE.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        { const TOleSession session; }
        // Still initialised once, by the thread's own call: S_FALSE.
        afterSession = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CoUninitialize();
        CoUninitialize();
    }).join();
    EXPECT_EQ(afterSession, S_FALSE);
}

}  // namespace
