#pragma once

// What the object model needs of the player's time manager: its current time (seconds, advanced
// once per frame and per fixed step) and its frame count (increased once per frame). The delayed
// calls read both. The player installs a source backed by its time manager at start-up; tests
// install their own clock. Until one is installed the time is 0 and the frame count 0.
class PlayerTimeSource
{
public:
    virtual ~PlayerTimeSource() {}

    virtual double GetCurTime() const = 0;
    virtual int GetFrameCount() const = 0;
};

// Null when none is installed. The source stays its installer's; null removes it.
PlayerTimeSource* GetPlayerTimeSource();
void SetPlayerTimeSource(PlayerTimeSource* source);

// The installed source's readings, or 0.
double GetPlayerCurTime();
int GetPlayerFrameCount();
