/*
 * Forwards time queries to one borrowed process-wide source, kept in a plain pointer that starts
 * out null and is never deleted here.
 */
#include "core/PlayerTime.h"

namespace
{
PlayerTimeSource* g_PlayerTimeSource;
}

PlayerTimeSource* GetPlayerTimeSource()
{
    return g_PlayerTimeSource;
}

void SetPlayerTimeSource(PlayerTimeSource* source)
{
    g_PlayerTimeSource = source;
}

double GetPlayerCurTime()
{
    return g_PlayerTimeSource != nullptr ? g_PlayerTimeSource->GetCurTime() : 0.0;
}

int GetPlayerFrameCount()
{
    return g_PlayerTimeSource != nullptr ? g_PlayerTimeSource->GetFrameCount() : 0;
}
