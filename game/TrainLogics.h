#pragma once
// The six Logic callbacks that draw the trains: the part sprites, the flash over a completed
// row, the track timers and their digits, the advance sign and the track lights. A Logic finds
// its train by the train's slot in the track layout (data word 0) and a part by its index
// (data word 1); it never keeps a pointer.
#include <cstdint>

class CSprite;

// Logic data words.
enum TrainLogicData {
    kTrainLogicSlot = 0,   // the train's slot in the layout
    kTrainLogicPart = 1,   // the part's index in its train
    kRowPackRow = 0,       // the flash's row
    kRowPackKind = 1,      // and car kind
    kLightShownState = 2,  // the train state the light shows, -1 none
    kTimerMinutes = 2,     // the time the timer shows, -1 none
    kTimerSeconds = 3,
    kFlashCount = 4,       // fading phases run
};

// Time words: start, end and period of the timed Logics.
enum TrainLogicTimes { kTimeStart = 0, kTimeEnd = 1, kTimePeriod = 2 };

int TrainCarLogic(CSprite* sprite);
int TrainRowPackLogic(CSprite* sprite);
int TrainTimerLogic(CSprite* sprite);
int TrainTimerDigitLogic(CSprite* sprite);
int TrainClickSignLogic(CSprite* sprite);
int TrainLightLogic(CSprite* sprite);
