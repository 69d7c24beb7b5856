/*
 * Balances each successful OleInitialize, S_FALSE included, with one OleUninitialize.
 */
#include "shellext/OleSession.h"

#include <ole2.h>

TOleSession::TOleSession() : FInitialized(SUCCEEDED(OleInitialize(nullptr))) {}

TOleSession::~TOleSession()
{
    if (FInitialized) OleUninitialize();
}
