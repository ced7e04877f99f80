#pragma once
// The game's sound effects by name: one cue function per sound, the rule by which a cue plays
// (once per the sound's minimum repeat interval, at the effects volume), and the panned and
// faded train sounds. Every cue is silent without a sound system or without that sound.

// Plays a sound effect of the game's sound set.
void PlayCue(const char* name);
// The name formatted "%s%i".
void PlayCueNumbered(const char* name, int n);
// 1 for 1 % or below, the effects volume for 100 % or above, linear between.
int ScaleEffectsVolume(int percent);
// At the full effects volume, panned -80 for side 1 (left track), +80 for side 3, else 0.
void PlayCuePanned(const char* name, int side);
// "GAME_ROWPACK1".."GAME_ROWPACK4" for 1..4 rows and more; nothing for none.
void PlayRowPackCue(int rows);
void PlayTicTocCue(int percent);
// At most once every 3.5 s, however many pieces report a full belt.
void PlayBeltFullWarningCue();
void PlayTrainStartingCue(int side);
// Looped, rising from 10 % to the effects volume over 5.5 s.
void StartTrainArrivingSound(int track);
void StopTrainArrivingSound(int track);
void StopTrainArrivingSounds();
void StartTrainLightsSound(int track);

// The track layout tells the cues whether its trains run across the screen; without a source
// they count as vertical.
void SetHorizontalLayoutSource(bool (*source)());

// The fixed cues.
inline void PlayBadClickCue() { PlayCue("GAME_BADCLICK"); }
inline void PlayDialogPopupCue() { PlayCue("GAME_DIALOGPOPUP"); }
inline void PlayGameplayTipCue() { PlayCue("GAME_GAMEPLAYTIP"); }
inline void PlayCheatCue() { PlayCue("GAME_CHEAT"); }
inline void PlayLevelChangeCue() { PlayCue("GAME_LEVELCHANGE"); }
inline void PlayTrainWhistleCue(int side) { PlayCuePanned("GAME_TRAINWHISTLE", side); }
inline void PlayTrainStoppingCue(int side) { PlayCuePanned("GAME_TRAINSTOPPING", side); }
inline void PlayTrainDepartingCue(int side) { PlayCuePanned("GAME_TRAINDEPARTING", side); }
inline void PlayTrainLoadingDoneWhistleCue(int side) { PlayCuePanned("GAME_TRAINLOADINGDONEWHISTLE", side); }
inline void PlayPiecePickupCue() { PlayCue("GAME_PIECEPICKUP"); }
inline void PlayPiecePickupSingleCue() { PlayCue("GAME_PIECEPICKUPSINGLE"); }
inline void PlayPiecePlaceInGridCue() { PlayCue("GAME_PIECEPLACEINGRID"); }
inline void PlayPieceDropInReturnCue() { PlayCue("GAME_PIECEDROPINRETURN"); }
inline void PlayPieceRotateCue() { PlayCue("GAME_PIECEROTATE"); }
inline void PlayPieceExplodeCue() { PlayCue("GAME_PIECEEXPLODE"); }
inline void PlayPieceBeltStopCue() { PlayCue("GAME_PIECEBELTSTOP"); }
inline void PlayCargoDoorOpenCue() { PlayCue("GAME_CARGODOOROPEN"); }
inline void PlayCargoDoorCloseCue() { PlayCue("GAME_CARGODOORCLOSE"); }
inline void PlayCargoDoorShutCue() { PlayCue("GAME_CARGODOORSHUT"); }
inline void PlayTimerPenaltyCue() { PlayCue("GAME_TIMERPENALTY"); }
inline void PlayMultiplierCue() { PlayCue("GAME_MULTIPLIER"); }
inline void PlaySinglePieceAwardedCue() { PlayCue("GAME_SINGLEPIECEAWARDED"); }
inline void PlayLevelPassCue() { PlayCue("GAME_LEVELPASS"); }
inline void PlayLevelFailCue() { PlayCue("GAME_LEVELFAIL"); }
inline void PlayClickOutCue() { PlayCue("GAME_CLICKOUT"); }
inline void PlaySignDropInCue() { PlayCue("GAME_SIGNDROPIN"); }
inline void PlaySignDropOutCue() { PlayCue("GAME_SIGNDROPOUT"); }
inline void PlaySignDropStopCue() { PlayCue("GAME_SIGNDROPSTOP"); }
inline void PlayNumberCounterTickCue() { PlayCue("GAME_NUMBERCOUNTERTICK"); }
inline void PlayNumberCounterSplashCue() { PlayCue("GAME_NUMBERCOUNTERSPLASH"); }
inline void PlayBonusDidBadCue() { PlayCue("GAME_BONUSDIDBAD"); }
inline void PlayBonusDidGoodCue() { PlayCue("GAME_BONUSDIDGOOD"); }
inline void PlayBonusDidPerfectCue() { PlayCue("GAME_BONUSDIDPERFECT"); }
inline void PlayCityPlateIntroCue() { PlayCue("GAME_CITYPLATEINTRO"); }
inline void PlayCityPlateOutroCue() { PlayCue("GAME_CITYPLATEOUTRO"); }
inline void PlayCityClickToContinueCue() { PlayCue("GAME_CITYCLICKTOCONTINUE"); }
inline void PlayCitySelectOutroCue() { PlayCue("GAME_CITYSELECTOUTRO"); }
inline void PlayScenicModeSelectedCue() { PlayCue("GAME_SCENICMODESELECTED"); }
inline void PlayQuorvikModeSelectedCue() { PlayCue("GAME_QUORVIKMODESELECTED"); }
inline void PlayBonusSignFlyInCue() { PlayCue("GAME_BONUSSIGNFLYIN"); }
inline void PlayBonusSignFlyStopCue() { PlayCue("GAME_BONUSSIGNFLYSTOP"); }
inline void PlayBonusTimerAppearCue() { PlayCue("GAME_BONUSTIMERAPPEAR"); }
inline void PlayBonusTimerCountUpCue() { PlayCue("GAME_BONUSTIMERCOUNTUP"); }
inline void PlayBonusTimerCountUpStopCue() { PlayCue("GAME_BONUSTIMERCOUNTUPSTOP"); }
inline void PlayBonusLevelStartCue() { PlayCue("GAME_BONUSLEVELSTART"); }
inline void PlayBonusTimerExpiredCue() { PlayCue("GAME_BONUSTIMEREXPIRED"); }
inline void PlayGameOverCue() { PlayCue("GAME_GAMEOVER"); }
inline void PlayTimeBonusCue() { PlayCue("GAME_TIMEBONUS"); }
inline void PlayBeltBombCue() { PlayCue("GAME_BELTBOMB"); }
