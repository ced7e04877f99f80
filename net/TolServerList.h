#pragma once
// Where the tries of a server post go. The rotating list spreads the tries of a service over
// the host names "try<1..3>.srv<1..12>.<base host>" and remembers the last host that answered
// well and the last one that failed, so that one post's marks steer the next; the fixed list
// always gives its one host.
#include <cstdint>
#include <random>
#include <string>

class CTolServerListBase {
public:
    virtual ~CTolServerListBase() = default;
    virtual bool Init(const char* host) = 0;
    virtual void Destroy() = 0;
    // The host of the next try of a post, given the hosts of its two tries before (null or
    // empty when none); null when there is none.
    virtual const char* NextHost(const char* lastHost, const char* hostBefore) = 0;
    virtual void MarkGood(const char* host) = 0;
    virtual void MarkBad(const char* host) = 0;
    virtual bool IsFixed() const = 0;
    const std::string& BaseHost() const { return m_sBaseHost; }

protected:
    std::string m_sBaseHost;
    bool m_bInitialised = false;
};

class CTolServerList : public CTolServerListBase {
public:
    static constexpr int kServers = 12;
    static constexpr int kTries = 3;

    bool Init(const char* host) override;
    void Destroy() override;
    const char* NextHost(const char* lastHost, const char* hostBefore) override;
    void MarkGood(const char* host) override { Mark(host, m_Good, m_Bad); }
    void MarkBad(const char* host) override { Mark(host, m_Bad, m_Good); }
    bool IsFixed() const override { return false; }

    int CurrentServer() const { return m_nCurrentServer; }
    void SetCurrentServer(int server) { m_nCurrentServer = server; }

    // "try%i.srv%i.%s", or "" outside tries 1..3 and servers 1..12.
    std::string HostText(int tryNumber, int server) const;
    // The first run of digits is the try, the second the server (0 when absent).
    static void ReadNumbers(const char* host, int* tryNumber, int* server);

private:
    struct Marked {
        std::string host;
        int tryNumber = 0, server = 0;
    };

    void Mark(const char* host, Marked& mark, Marked& other);
    void Advance() { m_nCurrentServer = m_nCurrentServer % kServers + 1; }
    const char* Build(int tryNumber, int server);
    // The lowest try from 1 that is none of the given ones (and not the bad try on `server`).
    int LowestFreeTry(int server, int usedA, int usedB) const;

    // The list's own generator: picking a server must not move the game's seeded sequence.
    std::minstd_rand m_Random;
    int m_nCurrentServer = 1;
    std::string m_sHost;
    Marked m_Good, m_Bad;
};

class CTolFixedServerList : public CTolServerListBase {
public:
    bool Init(const char* host) override;
    void Destroy() override;
    const char* NextHost(const char*, const char*) override { return m_bInitialised ? m_sBaseHost.c_str() : nullptr; }
    void MarkGood(const char*) override {}
    void MarkBad(const char*) override {}
    bool IsFixed() const override { return true; }
};
