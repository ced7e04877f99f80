/*
 * Numbers that tell one command from another when sent as the wParam of WM_COMMAND, so two
 * commands must not share a value. The lParam carries an argument where the command takes one.
 */
#pragma once
// Commands of the running game (handled by the PLAY screen) and the ones its pieces post.
constexpr int CMD_ADDSCORE = 40010;
constexpr int CMD_MENU = 40019;
constexpr int CMD_ENDGAME = 40020;
// The lParam is the wanted PlayPhase, as when the level-up sign sends PHASE_NEXTLEVEL.
constexpr int CMD_GOTOPHASE = 42021;
constexpr int CMD_CHEATMODE = 42039;
constexpr int CMD_MOREPOWERUPS = 42192;
constexpr int CMD_CHEATFINISH = 43019;
constexpr int CMD_CHEATTHEEND = 43020;
constexpr int CMD_SAVEREQUEST = 43039;
constexpr int CMD_SAVEANDQUIT = 43040;
constexpr int CMD_NEXTMUSIC = 43041;
constexpr int CMD_METERFULL = 43045;
constexpr int CMD_CHEATFILLCAR = 43062;
constexpr int CMD_CARCOMPLETE = 43064;
constexpr int CMD_CHEATSINGLES = 43065;
constexpr int CMD_BELTFULL = 43066;
constexpr int CMD_PHASEAFTERSIGN = 43067;
constexpr int CMD_CHEATTOSSCAR = 43074;
constexpr int CMD_TIMEBONUS = 43075;
constexpr int CMD_BELTBOMB = 43077;
constexpr int CMD_MINIMIZE = 43079;
constexpr int CMD_QUITCONFIRM = 43080;
constexpr int CMD_SINGLEAWARDED = 43093;
