#pragma once
// The state manager: the current screen and, while a dialog is open over it, the suspended
// screen below. Change switches screens, Push opens one dialog level, Pop closes it.
//
// Screens change themselves from inside their own handlers (a button's command ends in Change,
// a dialog pops itself and then posts its result). A screen that leaves while any screen code
// runs is exited at once but deleted only when the outermost call into screens has returned,
// so no screen's code ever runs on a deleted object. Every call into a screen, by the manager
// or by the application, goes through a ScreenCall.
#include <functional>
#include <memory>
#include <vector>

#include "app/GameState.h"

class CStateMgr {
public:
    using CreateCallback = std::function<CStateBase*(int id, int p1, int p2, int flags)>;

    // Marks code of screens running; the last one to end deletes the screens that left.
    class ScreenCall {
    public:
        explicit ScreenCall(CStateMgr& mgr) : m_Mgr(mgr) { ++m_Mgr.m_nCallDepth; }
        ~ScreenCall()
        {
            if (--m_Mgr.m_nCallDepth == 0)
                m_Mgr.m_Departed.clear();
        }
        ScreenCall(const ScreenCall&) = delete;
        ScreenCall& operator=(const ScreenCall&) = delete;

    private:
        CStateMgr& m_Mgr;
    };

    CStateMgr() = default;
    virtual ~CStateMgr();
    CStateMgr(const CStateMgr&) = delete;
    CStateMgr& operator=(const CStateMgr&) = delete;

    virtual bool Init(CreateCallback callback);
    virtual void Term();
    virtual void Reset();
    virtual bool Change(int id, int p1 = 0, int p2 = 0, int flags = 0);
    virtual bool Push(int id, int p1 = 0, int p2 = 0, int flags = 0);
    virtual bool Pop();
    virtual CStateBase* CreateState(int id);
    virtual void DestroyState(CStateBase* state);
    void SetCreateCallback(CreateCallback callback) { m_Create = std::move(callback); }

    CStateBase* Current() const { return m_pCurrent; }
    CStateBase* Suspended() const { return m_pSuspended; }
    int PreviousId() const { return m_nPreviousId; }
    // Screens that have left and wait for the running screen code to return.
    std::size_t DepartedCount() const { return m_Departed.size(); }

protected:
    CreateCallback m_Create;

private:
    CStateBase* m_pCurrent = nullptr;
    CStateBase* m_pSuspended = nullptr;
    int m_nPreviousId = GS_NONE;
    int m_nCallDepth = 0;
    std::vector<std::unique_ptr<CStateBase>> m_Departed;
};

// The program's state manager: the factory makes the screen of each id. A create callback,
// when one is set, takes its place (tests fill the screens with their own objects).
class CGameStateMgr : public CStateMgr {
public:
    CStateBase* CreateState(int id) override;
    // Screens of the current one's class, or null.
    CGameState* CurrentScreen() const { return dynamic_cast<CGameState*>(Current()); }
    CGameState* SuspendedScreen() const { return dynamic_cast<CGameState*>(Suspended()); }
};
