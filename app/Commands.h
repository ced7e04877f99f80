/*
 * Numbers the application's commands. Values must be unique and fit 16 unsigned bits; as signed
 * 16-bit numbers they would turn negative. The accelerator table also uses 40020, 42060, 43039 and
 * 43041, which have no name here.
 */
#pragma once
// Command ids of the application's own commands (low word of WM_COMMAND's wParam).
constexpr int CMD_GOTOTITLE = 40001;
constexpr int CMD_EXIT = 40002;
constexpr int CMD_STARTGAME = 40005;
constexpr int CMD_ABOUT = 40007;
constexpr int CMD_TOGGLESCREEN = 40009;
constexpr int CMD_BACKTOTITLE = 40012;
constexpr int CMD_OPTIONS = 40014;
constexpr int CMD_CHANGESTATE = 42023;
constexpr int CMD_MESSAGEBOXCLOSED = 42045;
constexpr int CMD_OPTIONSCLOSED = 42054;
constexpr int CMD_REDRAW = 42059;
constexpr int CMD_SHOWTEXTBOX = 42063;
constexpr int CMD_SCORENAME = 42069;
constexpr int CMD_SCORES = 42070;
constexpr int CMD_PREPAREGDI = 42076;
constexpr int CMD_LOADGAME = 43042;
constexpr int CMD_DOWNLOADPICTURES = 43081;
constexpr int CMD_PICTURESCLOSED = 43083;
constexpr int CMD_LOADFAILED = 43090;
constexpr int CMD_ADDPICTUREFAILED = 43091;
