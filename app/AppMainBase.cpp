/*
 * Brings the program up, runs its message loop and takes it down again. Create packs its arguments
 * into a record for CreateEx, which settles names, registers the class, and then makes the window
 * before the application, since the application's Init needs a live window. Run repeats RunOnce
 * until WM_QUIT arrives; Quit merely asks the window to close and stops the frames, so the loop
 * keeps serving messages meanwhile. Exit releases everything in reverse order, and clearing each
 * pointer or flag lets it be called more than once.
 */
#include "app/AppMainBase.h"

#include <cstdio>
#include <cstring>

#include "app/AppBase.h"
#include "app/WindowBase.h"

namespace {
template <std::size_t N>
void CopyText(char (&to)[N], const char* from)
{
    std::snprintf(to, N, "%s", from ? from : "");
}
}  // namespace

CAppMainBase::CAppMainBase() { Reset(); }

// Virtual calls made here reach this class's own versions, which use delete. A derived class that
// overrides the delete functions must therefore call Exit in its own destructor; this call then
// finds nothing left to do.
CAppMainBase::~CAppMainBase() { Exit(); }

bool CAppMainBase::CreateEx(const AppCreateParams* params, const WNDCLASS* windowClass, const CREATESTRUCT* createStruct)
{
    // The caller fills in the size, so a record with a different layout is refused before its
    // other fields are read.
    if (!params || params->size != sizeof(AppCreateParams))
        return false;
    if (windowClass && (!windowClass->lpszClassName || !*windowClass->lpszClassName))
        return false;
    m_bRunning = true;
    m_bQuitting = false;
    m_nExitCode[0] = m_nExitCode[1] = 0;
    m_params = *params;
    // The first source given wins: the record, then the window class, then the creation record.
    // Without an instance the class could not be registered or later unregistered.
    m_hInstance = params->instance ? params->instance
                  : windowClass    ? windowClass->hInstance
                  : createStruct   ? createStruct->hInstance
                                   : nullptr;
    if (!m_hInstance)
        return false;
    m_params.instance = m_hInstance;
    // The cut at 120 characters leaves room for the suffix: 120 + 5 + the terminator = 126 of 128
    // bytes.
    if (!m_params.className[0])
        std::snprintf(m_params.className, sizeof m_params.className, "%.120sClass", m_params.resourceName);
    if (!m_params.title[0])
        CopyText(m_params.title, m_params.resourceName);
    // The fill functions store pointers into m_params, so instance, class name and title must be
    // settled by now. A caller's own class record keeps the caller's pointers, and its class name
    // must stay valid until Exit, which reads it again.
    if (windowClass)
        m_wndClass = *windowClass;
    else
        FillWndClass();
    if (createStruct)
        m_createStruct = *createStruct;
    else
        FillCreateStruct();
    if (!RegisterClass(&m_wndClass))
        return false;
    // From here on a failure leaves the class registered; Exit uses this flag to undo it.
    m_bClassRegistered = true;
    LoadAccelerators(m_params.resourceName);  // a program without a table is fine
    m_pWindow = CreateWindowObject();
    if (!m_pWindow)
        return false;
    m_pApp = CreateAppObject();
    if (!m_pApp)
        return false;
    const int show = (m_params.flags & APPF_HIDDEN) ? SW_HIDE : SW_SHOWNORMAL;
    if (m_pWindow->Create(&m_createStruct, this, show)) {
        if (m_pApp->Init(m_pWindow, m_params.commandLine))
            return true;
        // The application goes before the window because it may hold a pointer to it. Clearing
        // both pointers keeps Exit from deleting them a second time.
        DeleteAppObject();
        m_pApp = nullptr;
    }
    DeleteWindowObject();
    m_pWindow = nullptr;
    return false;
}

bool CAppMainBase::Create(HINSTANCE instance, const char* title, const char* resourceName, const char* commandLine,
                          std::uint32_t flags, int width, int height)
{
    if (!instance)
        return false;
    AppCreateParams params{};
    params.size = sizeof params;
    params.flags = flags;
    params.instance = instance;
    CopyText(params.commandLine, commandLine);
    CopyText(params.resourceName, resourceName);
    CopyText(params.title, title);
    params.width = width;
    params.height = height;
    return CreateEx(&params, nullptr, nullptr);
}

bool CAppMainBase::CreateDefault(HINSTANCE instance, const char* name)
{
    // Flags 0 lack APPF_WINDOWED, so FillCreateStruct covers the screen and does not use the two
    // sizes.
    return Create(instance, name, name, "", 0, CW_USEDEFAULT, CW_USEDEFAULT);
}

void CAppMainBase::Exit()
{
    // Order matters: the application lets go of the window first, and the window must be gone
    // before its class can be unregistered.
    if (m_hAccel) {
        DestroyAcceleratorTable(m_hAccel);
        m_hAccel = nullptr;
    }
    if (m_pApp) {
        DeleteAppObject();
        m_pApp = nullptr;
    }
    if (m_pWindow) {
        DeleteWindowObject();
        m_pWindow = nullptr;
    }
    // The class goes with the window, so a later main object in the same process can register it.
    if (m_bClassRegistered) {
        UnregisterClass(m_wndClass.lpszClassName, m_hInstance);
        m_bClassRegistered = false;
    }
}

void CAppMainBase::Reset()
{
    // Forgets the objects without releasing them, so a live main object needs Exit first.
    m_pWindow = nullptr;
    m_pApp = nullptr;
    m_hInstance = nullptr;
    m_hAccel = nullptr;
    m_bActive = false;
    m_bQuitting = false;
    m_nExitCode[0] = m_nExitCode[1] = 0;
}

int CAppMainBase::Run()
{
    if (!m_pWindow || !m_pWindow->m_hWnd)
        return 0;
    while (RunOnce() != LoopStep::Quit) {
    }
    return 1;
}

CAppMainBase::LoopStep CAppMainBase::RunOnce()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            return LoopStep::Quit;
        // Accelerators apply to messages addressed to the main window itself, so keys typed in
        // another window are left alone. A translated key has already been turned into a command
        // and must not be dispatched as well.
        const bool toMain = m_pWindow && msg.hwnd && msg.hwnd == m_pWindow->m_hWnd;
        if (toMain && m_hAccel && TranslateAccelerator(msg.hwnd, m_hAccel, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // Tested after the queue is empty, because a message just handled may have deactivated the
    // program or started the quit.
    if (!FramesRunning()) {
        // Nothing to draw: wait for the next event instead of polling.
        platform::WaitForMessage(kIdleWaitMs);
        return LoopStep::Waited;
    }
    Idle();
    // Once the limit is reached, Quit stops the frames; later turns wait for messages until the
    // close has gone through.
    if (m_nFrameLimit && m_nFramesRun >= m_nFrameLimit)
        Quit(0, 0);
    return LoopStep::Frame;
}

void CAppMainBase::Quit(int code1, int code2)
{
    // The first call wins: a later one changes neither the exit codes nor posts another close.
    if (m_bQuitting)
        return;
    m_bQuitting = true;
    // Posted so that the close is handled by the loop and not inside the frame or message that
    // asked for it. A window that is already closing gets no second request.
    if (m_pWindow && m_pWindow->m_hWnd && !m_pWindow->m_bClosing)
        PostMessage(m_pWindow->m_hWnd, WM_CLOSE, 0, 0);
    m_bRunning = false;
    m_nExitCode[0] = code1;
    m_nExitCode[1] = code2;
}

void CAppMainBase::Idle()
{
    if (!FramesRunning() || !m_pApp)
        return;
    m_pApp->Update();
    ++m_nFramesRun;
}

void CAppMainBase::DeleteApp()
{
    if (m_pApp)
        DeleteAppObject();
    m_pApp = nullptr;
}

bool CAppMainBase::OnCommandHook(int, int, LPARAM) { return false; }

bool CAppMainBase::LoadAccelerators(const char* name)
{
    if (!name || !*name)
        return false;
    // The leading :: picks the system function over this member of the same name. The old table is
    // destroyed only after the new one has loaded, so a failed load keeps the current keys.
    HACCEL table = ::LoadAccelerators(m_hInstance, name);
    if (!table)
        return false;
    if (m_hAccel)
        DestroyAcceleratorTable(m_hAccel);
    m_hAccel = table;
    return true;
}

void CAppMainBase::OnQuitDestroyed() {}

CWindowBase* CAppMainBase::CreateWindowObject() { return new CWindowBase; }

CAppBase* CAppMainBase::CreateAppObject() { return new CAppBase; }

void CAppMainBase::DeleteWindowObject() { delete m_pWindow; }

void CAppMainBase::DeleteAppObject() { delete m_pApp; }

void CAppMainBase::FillWndClass()
{
    m_wndClass = WNDCLASS{};
    m_wndClass.style = ((m_params.flags & APPF_DBLCLKS) ? CS_DBLCLKS : 0) | ((m_params.flags & APPF_OWNDC) ? CS_OWNDC : 0);
    m_wndClass.lpfnWndProc = &CWindowBase::WindowProc;
    m_wndClass.hInstance = m_hInstance;
    m_wndClass.lpszIconName = m_params.resourceName;
    m_wndClass.lpszClassName = m_params.className;
}

void CAppMainBase::FillCreateStruct()
{
    const std::uint32_t flags = m_params.flags;
    CREATESTRUCT& cs = m_createStruct;
    cs = CREATESTRUCT{};
    cs.hInstance = m_hInstance;
    cs.lpszName = m_params.title;
    cs.lpszClass = m_params.className;
    if (flags & APPF_WINDOWED) {
        cs.cx = m_params.width;
        cs.cy = m_params.height;
        cs.x = cs.y = CW_USEDEFAULT;
        if (flags & APPF_CENTRED) {
            // Centres the outer size: a width of 800 on a 1920 screen gives x = 960 - 400 = 560.
            cs.x = GetSystemMetrics(SM_CXSCREEN) / 2 - cs.cx / 2;
            cs.y = GetSystemMetrics(SM_CYSCREEN) / 2 - cs.cy / 2;
        }
        if (flags & APPF_POPUP) {
            cs.style = WS_POPUP | WS_BORDER;
        } else {
            // With flags 0x115 this is WS_OVERLAPPEDWINDOW less the sizing border set aside below,
            // so the maximise button remains; CGameWindow answers it by switching to full screen.
            cs.style = (flags & APPF_MINIMIZEBOX) ? (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX) : WS_OVERLAPPEDWINDOW;
            cs.dwExStyle = WS_EX_APPWINDOW;
            if (flags & APPF_NOSIZEFRAME)
                cs.style &= ~WS_THICKFRAME;
        }
    } else {
        cs.cx = GetSystemMetrics(SM_CXSCREEN);
        cs.cy = GetSystemMetrics(SM_CYSCREEN);
        cs.x = cs.y = 0;
        cs.style = WS_POPUP | WS_SYSMENU;
        cs.dwExStyle = WS_EX_APPWINDOW | WS_EX_TOPMOST;
    }
}
