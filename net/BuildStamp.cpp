// The build's time stamp in the version text: the one file that changes with every build.
#include <cstdio>
#include <ctime>
#include <string>

#include "app/Settings.h"
#include "net/HighScoreMgr.h"

std::string BuildVersionText()
{
    std::tm when{};
    char stamp[64] = __DATE__ " " __TIME__;
    if (strptime(__DATE__ " " __TIME__, "%b %d %Y %H:%M:%S", &when)) {
        when.tm_isdst = -1;
        std::time_t t = timegm(&when);
        gmtime_r(&t, &when);  // fills in the weekday
        std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y", &when);
    }
    char text[128];
    std::snprintf(text, sizeof text, "%s (%s)", kGameVersion, stamp);
    return text;
}
