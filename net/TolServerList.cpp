/*
 * Chooses the host for each try of a post from the two hosts tried before it and from the marks
 * left by earlier posts. NextHost prefers the good host if those tries have not used it, then a
 * free try number on the same server, then the next server. Mark feeds those choices. The returned
 * pointer refers to a member string, so callers copy it before the next call on the list.
 */
#include "net/TolServerList.h"

#include <cctype>
#include <cstdio>
#include <strings.h>

#include "net/NetTime.h"

namespace {

bool HasText(const char* text) { return text && *text; }

bool SameHost(const char* a, const std::string& b) { return HasText(a) && !b.empty() && strcasecmp(a, b.c_str()) == 0; }

}  // namespace

bool CTolServerList::Init(const char* host)
{
    if (!HasText(host))
        return false;
    m_sBaseHost = host;
    m_Random.seed(static_cast<std::uint32_t>(NowSeconds()));
    m_nCurrentServer = static_cast<int>(m_Random() % kServers) + 1;
    m_sHost.clear();
    m_Good = m_Bad = Marked{};
    m_bInitialised = true;
    return true;
}

void CTolServerList::Destroy()
{
    m_sBaseHost.clear();
    m_sHost.clear();
    m_Good = m_Bad = Marked{};
    m_bInitialised = false;
}

std::string CTolServerList::HostText(int tryNumber, int server) const
{
    if (tryNumber < 1 || tryNumber > kTries || server < 1 || server > kServers)
        return {};
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "try%i.srv%i.", tryNumber, server);
    return prefix + m_sBaseHost;
}

void CTolServerList::ReadNumbers(const char* host, int* tryNumber, int* server)
{
    int found[2] = {0, 0};
    int runs = 0;
    for (const char* p = host ? host : ""; *p && runs < 2;) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        int value = 0;
        // Further digits are skipped once the value has six, so a long run cannot overflow and
        // still counts as one number: 1234567 reads as 123456.
        for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
            value = value < 100000 ? value * 10 + (*p - '0') : value;
        found[runs++] = value;
    }
    *tryNumber = found[0];
    *server = found[1];
}

const char* CTolServerList::Build(int tryNumber, int server)
{
    m_sHost = HostText(tryNumber, server);
    return m_sHost.empty() ? nullptr : m_sHost.c_str();
}

// At most three numbers are barred, so the result is at most 4. On server 5 with tries 1 and 2
// used and try 3 marked bad it is 4, which is above kTries and tells NextHost to leave the server.
int CTolServerList::LowestFreeTry(int server, int usedA, int usedB) const
{
    int t = 1;
    while (t == usedA || t == usedB || (server == m_Bad.server && t == m_Bad.tryNumber))
        ++t;
    return t;
}

const char* CTolServerList::NextHost(const char* lastHost, const char* hostBefore)
{
    if (!m_bInitialised)
        return nullptr;
    const bool haveGood = !m_Good.host.empty();
    if (!HasText(lastHost)) {
        if (haveGood)
            return m_Good.host.c_str();
        // The comparison starts behind the five characters of "try1.", so it sees server and base
        // host alone; this holds while try numbers have one digit.
        Build(1, m_nCurrentServer);
        // The same server as the one that failed last: start on the next one.
        if (m_sHost.size() > 5 && m_Bad.host.size() > 5 && m_sHost.compare(5, std::string::npos, m_Bad.host, 5, std::string::npos) == 0) {
            Advance();
            Build(1, m_nCurrentServer);
        }
        return m_sHost.empty() ? nullptr : m_sHost.c_str();
    }
    int lastTry = 0, lastServer = 0;
    ReadNumbers(lastHost, &lastTry, &lastServer);
    if (!HasText(hostBefore)) {
        if (haveGood && !SameHost(lastHost, m_Good.host))
            return m_Good.host.c_str();
        const int server = lastServer ? lastServer : m_nCurrentServer;
        return Build(LowestFreeTry(server, lastTry, 0), server);
    }
    if (haveGood && !SameHost(lastHost, m_Good.host) && !SameHost(hostBefore, m_Good.host))
        return m_Good.host.c_str();
    int beforeTry = 0, beforeServer = 0;
    ReadNumbers(hostBefore, &beforeTry, &beforeServer);
    // The older host names the server, since the last try may have gone to the good host
    // elsewhere: after try1.srv4 and a good try2.srv9, the next is try3.srv4.
    const int server = beforeServer ? beforeServer : m_nCurrentServer;
    const int tryNumber = LowestFreeTry(server, lastTry, beforeTry);
    if (tryNumber <= kTries)
        return Build(tryNumber, server);
    // Every try of that server is used up.
    if (server == m_nCurrentServer)
        Advance();
    return Build(1, m_nCurrentServer);
}

void CTolServerList::Mark(const char* host, Marked& mark, Marked& other)
{
    if (!host)
        return;
    mark.host = host;
    ReadNumbers(host, &mark.tryNumber, &mark.server);
    // A host cannot be good and bad at once: the older mark goes.
    if (mark.tryNumber == other.tryNumber && mark.server == other.server)
        other = Marked{};
}

bool CTolFixedServerList::Init(const char* host)
{
    if (!HasText(host))
        return false;
    m_sBaseHost = host;
    m_bInitialised = true;
    return true;
}

void CTolFixedServerList::Destroy()
{
    m_sBaseHost.clear();
    m_bInitialised = false;
}
